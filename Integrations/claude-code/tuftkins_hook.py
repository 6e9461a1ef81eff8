#!/usr/bin/env python3
"""Posts one Claude Code hook event to Tuftkins on 127.0.0.1:47920/claude.

The agent runs this for each hook with the event's JSON on standard input.
Everything taken from that JSON travels only as URL-encoded query
parameters; nothing is handed to a shell. The hook never blocks the agent
for long (every step shares one time budget, well inside the hook's own
time-out), prints nothing (output of some hooks would be added to the
agent's context) and always exits 0. It waits only until its request is
sent: a process of its own, left in the background, keeps the connection
open until the app has taken the request, so a stopped or hung app costs
the agent nothing.

The agent's task list (TaskCreate/TaskUpdate and the TaskCreated and
TaskCompleted events of newer versions) arrives one task at a time, so the
hook keeps each session's tasks in a small file under the user's cache
folder to send the whole plan's counts. A task's creation and completion
each arrive twice, as a tool call and as a task event, in either order:
only the first of the two is sent, so the app counts one tool use.

One request of the user is one "start" and one "done", also when a helper
working in the background outlives the turn: the request goes on until the
turn in which the agent hears back from the helper, and that turn's Stop
sends the "done" with its summary. A Stop that comes while the helper works,
or after it has ended but before its report's turn (another background
task's report may take a turn of its own in between), is not sent. A shell
left running in the background does not hold the request open. A
background task whose report comes after the request's end starts a turn of
its own, in which the agent may work on for minutes (a failed test run's
report, say): that turn is sent as a "start" and a "done" marked
"turn=report", and the app shows it without counting a second request.

The project is named by the repository's main worktree: a session in a
worktree of its own (`git worktree add`, or the agent's `-w`) grows the
repository's tree. The session's start learns it from its one git call, and
keeps it for the session's other events.

A test run started in the background counts when the agent hears its
result (passed or failed), never when it starts.
"""

# The agent waits for the hooks of a session's start, its requests and its
# end: only what every hook needs is imported up front, the rest where used.
import os
import sys
import time

PORT = 47920
URL = "http://127.0.0.1:%d/claude" % PORT
# The most a hook waits for its connection: one to a socket listening on this
# machine is made at once, also while the app is stopped (the kernel queues
# it for the app), so only a full queue makes it wait.
CONNECT_TIMEOUT = 0.05
# How long a request sent stays open in the background, the agent long gone,
# for the app to take it: the app hears a client only while the client's
# socket is open (a closed one no longer shows whose it was), so a request
# made while the app is stopped for longer than this is lost.
HOLD = 10.0
# The whole hook's budget: the agent gives a synchronous hook 3 s, and the
# interpreter's own start-up comes before any of this.
BUDGET = 2.0
# The most the session's start waits for git: nothing, since even a small
# repository's answers cost the agent a few hundredths of a second. The start
# sends the facts kept from an earlier count; the background reads git's
# answers, keeps them, and the session's next request sends them.
GIT_WAIT = 0.0
# The most the session's start waits for git to name the repository's main
# worktree: git answers that at once, at any size of history.
NAME_WAIT = 0.2
# The most the background waits for git to count a repository's history.
GIT_TIMEOUT = 60.0
# How long the background looks for the note of a background task's launch
# once its result has come: the launch's hook, run in the background too,
# notes it a moment after the launch, and most tasks are no test runs (nor
# noted at all).
LAUNCH_WAIT = 0.5
# Helpers are counted when they start; their tool call returns only after
# they have ended.
HELPER_TOOLS = ("Task", "Agent")
TASK_TOOLS = ("TaskCreate", "TaskUpdate")
MAX_TASKS = 200
MAX_HELPERS = 200

# Commands that run a test suite, at the start of a command (after ;, &&, ||,
# | or a parenthesis, and variable settings); a Bash call running one is a
# test run.
TEST_COMMAND = (
    r"(?:^|[;&|(])\s*(?:\w+=\S*\s+)*(?:time\s+)?("
    r"pytest|py\.test|ctest|jest|vitest|mocha|rspec|phpunit|tox|nox|"
    r"(python3?|uv run|poetry run) -m (pytest|unittest)|"
    r"(npm|pnpm|yarn|bun|deno) (run )?test|"
    r"(go|cargo|dotnet|mix|swift|zig) test|"
    r"make( -\S+)* (test|check)|ninja( -\S+)* test|"
    r"(\./)?gradlew? test|mvn( -\S+)* test"
    r")(\s|$|;)"
)

EVENTS = {
    "SessionStart": "start",
    "UserPromptSubmit": "start",
    "PostToolUse": "tool",
    "PostToolUseFailure": "toolfail",
    "Stop": "done",
    "Notification": "attention",
    "PreCompact": "compact",
    "SubagentStart": "tool",
    "SubagentStop": "helperdone",
    "TaskCreated": "tool",
    "TaskCompleted": "tool",
    "SessionEnd": "end",
}


class Deadline:
    """One time budget shared by every slow step of a hook run."""

    def __init__(self, seconds):
        self.end = time.monotonic() + seconds

    def left(self, most):
        return max(0.0, min(most, self.end - time.monotonic()))


def text(value):
    return value if isinstance(value, str) else ""


def agent_pid(script=__file__):
    """The coding agent's own process: this program's parent, or the
    parent's parent when the parent is the shell running the command line
    that names this script (a hook's command runs in a shell). The app ends
    a session whose agent has gone without a word, and the tool server's
    requests reach the worker of the session whose agent runs it."""
    parent = os.getppid()
    try:
        with open("/proc/%d/cmdline" % parent, "rb") as f:
            args = f.read().split(b"\0")
        if (len(args) > 2 and os.path.basename(args[0]).endswith(b"sh") and args[1] == b"-c"
                and os.path.basename(script).encode() in args[2]):
            with open("/proc/%d/stat" % parent, "rb") as f:
                stat = f.read()
            # "pid (name) state ppid ...": the name may hold anything but the last ")".
            return int(stat[stat.rindex(b")") + 1:].split()[1])
    except (OSError, ValueError, IndexError):
        pass
    return parent


def project_root(data):
    return os.environ.get("CLAUDE_PROJECT_DIR") or text(data.get("cwd")) or os.getcwd()


def folder_name(root):
    return os.path.basename(os.path.normpath(root)) or root


def project_file(root):
    return cache_file("projects", os.path.normpath(root))


def project_name(data):
    """The project: its main worktree's folder as the session's start kept
    it, else the folder the agent works in."""
    root = project_root(data)
    kept = read_kept(project_file(root)).get("name")
    return kept if isinstance(kept, str) and kept else folder_name(root)


def keep_project_name(root, name):
    """Keeps the project's name for the session's other events; replaced
    whole, as they read it unlocked."""
    import json

    path = project_file(root)
    if read_kept(path).get("name") == name:
        return
    try:
        os.makedirs(os.path.dirname(path), mode=0o700, exist_ok=True)
        fresh = "%s.%d" % (path, os.getpid())
        with open(os.open(fresh, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600), "w", encoding="utf-8") as f:
            json.dump({"name": name}, f)
        os.replace(fresh, path)
    except OSError:
        pass


def main_worktree(root, common_dir):
    """The folder of the main worktree of the repository whose git folder
    (`git rev-parse --git-common-dir`, relative to `root`) is `common_dir`;
    None when it has none (a bare repository, a submodule's folder)."""
    common = os.path.normpath(os.path.join(root, common_dir))
    if os.path.basename(common) != ".git":
        return None
    return os.path.dirname(common)


def runs_tests(data):
    if text(data.get("tool_name")) != "Bash":
        return False
    tool_input = data.get("tool_input")
    command = text(tool_input.get("command")) if isinstance(tool_input, dict) else ""
    import re

    return bool(re.search(TEST_COMMAND, command))


def todo_counts(data):
    """The counts of a TodoWrite call, which carries the whole list."""
    tool_input = data.get("tool_input")
    todos = tool_input.get("todos") if isinstance(tool_input, dict) else None
    if not isinstance(todos, list):
        return None
    done = sum(1 for t in todos if isinstance(t, dict) and t.get("status") == "completed")
    return len(todos), done


def first_text(*values):
    for value in values:
        if isinstance(value, (str, int)) and not isinstance(value, bool) and str(value):
            return str(value)
    return ""


def task_change(data):
    """What one task event or task tool call says: (key, subject, status),
    status None when it only names the task, "deleted" when it is gone."""
    name = text(data.get("hook_event_name"))
    if name in ("TaskCreated", "TaskCompleted"):
        task = data.get("task") if isinstance(data.get("task"), dict) else {}
        key = first_text(data.get("task_id"), data.get("taskId"), task.get("id"), task.get("task_id"))
        subject = first_text(data.get("task_subject"), data.get("subject"), task.get("subject"))
        if not key and not subject:
            return None
        return key or "subject:" + subject, subject, "completed" if name == "TaskCompleted" else None
    tool = text(data.get("tool_name"))
    tool_input = data.get("tool_input") if isinstance(data.get("tool_input"), dict) else {}
    response = data.get("tool_response") if isinstance(data.get("tool_response"), dict) else {}
    if tool == "TaskCreate":
        task = response.get("task") if isinstance(response.get("task"), dict) else {}
        subject = first_text(tool_input.get("subject"), task.get("subject"))
        key = first_text(task.get("id"), response.get("taskId"), response.get("id"))
        if not key and not subject:
            return None
        return key or "subject:" + subject, subject, None
    if tool == "TaskUpdate":
        key = first_text(tool_input.get("taskId"), tool_input.get("task_id"), tool_input.get("id"))
        status = text(tool_input.get("status")) or None
        return (key, "", status) if key else None
    return None


def sha256(data):
    # The agent waits for some hooks: the digest's own module loads in a
    # fraction of the time hashlib takes (it loads OpenSSL).
    try:
        from _sha2 import sha256 as digest
    except ImportError:
        try:
            from _sha256 import sha256 as digest
        except ImportError:
            from hashlib import sha256 as digest
    return digest(data).hexdigest()


def cache_folder():
    cache = os.environ.get("XDG_CACHE_HOME") or ""
    base = cache if os.path.isabs(cache) else os.path.join(os.path.expanduser("~"), ".cache")
    return os.path.join(base, "tuftkins")


def cache_file(folder, key):
    """The file under the user's cache folder that keeps what the hooks know
    of `key` (a session, a repository) between runs. The key comes from
    outside: only its digest names the file."""
    return os.path.join(cache_folder(), folder, sha256(key.encode("utf-8", "replace"))[:32] + ".json")


# The folders that keep one file per session.
SESSION_FOLDERS = ("tasks", "helpers", "requests", "test-runs", "report-turns")
# How long a session's notes outlive their last change when its end was
# never heard (the agent was killed): a conversation taken up within it
# finds them.
SESSION_NOTES_KEPT = 14 * 24 * 3600


def forget_session(session):
    """Removes what the hooks kept of a session that has ended."""
    for folder in SESSION_FOLDERS:
        try:
            os.unlink(cache_file(folder, session))
        except OSError:
            pass


def prune_cache(now=None, kept=SESSION_NOTES_KEPT):
    """Removes the notes of sessions unchanged for longer than `kept`
    seconds; the repositories' facts stay (one file per repository)."""
    now = time.time() if now is None else now
    for folder in SESSION_FOLDERS:
        try:
            entries = list(os.scandir(os.path.join(cache_folder(), folder)))
        except OSError:
            continue
        for entry in entries:
            try:
                if entry.is_file(follow_symlinks=False) and entry.stat(follow_symlinks=False).st_mtime < now - kept:
                    os.unlink(entry.path)
            except OSError:
                pass


def task_file(session):
    return cache_file("tasks", session)


def read_kept(path):
    """The dictionary a file keeps, or an empty one."""
    import json

    try:
        with open(path, encoding="utf-8") as f:
            kept = json.load(f)
    except (OSError, ValueError):
        return {}
    return kept if isinstance(kept, dict) else {}


class Kept:
    """A dictionary kept in a file, read and written back under a lock:
    hooks running in the background may overlap. `with Kept(path) as d:`"""

    def __init__(self, path):
        self.path = path

    def __enter__(self):
        import fcntl
        import json

        os.makedirs(os.path.dirname(self.path), mode=0o700, exist_ok=True)
        self.file = os.fdopen(os.open(self.path, os.O_RDWR | os.O_CREAT, 0o600), "r+", encoding="utf-8")
        fcntl.flock(self.file, fcntl.LOCK_EX)
        try:
            self.value = json.loads(self.file.read() or "{}")
        except ValueError:
            self.value = {}
        if not isinstance(self.value, dict):
            self.value = {}
        return self.value

    def __exit__(self, *failure):
        import json

        with self.file:
            if failure[0] is None:
                self.file.seek(0)
                self.file.truncate()
                json.dump(self.value, self.file)
        return False


def match_task(tasks, key, subject, status, arrival, creating):
    """Finds the kept task a change is about: (key, its entry or None, news).

    A task's creation arrives twice, as a tool call and as a task event, and
    either may lack the id: an arrival without one is the twin of a task of
    the same subject that has not yet been seen this way. Only when no such
    task waits is it a new task, so two distinct tasks may share a subject."""
    def entry(k):
        return tasks.get(k) if isinstance(tasks.get(k), dict) else None

    def waiting(k):
        t = entry(k)
        return t is not None and t.get("subject") == subject and arrival not in t.get("via", [])

    by_subject = "subject:" + subject if subject else ""
    if creating:
        if not key.startswith("subject:"):
            if entry(key) is not None:
                return key, entry(key), False
            # Its twin came first without the id: it takes the id now.
            twin = next((k for k in tasks if k.startswith("subject:") and waiting(k)), None)
            if twin is not None:
                tasks[key] = tasks.pop(twin)
                return key, tasks[key], False
            return key, None, True
        twin = next((k for k in tasks if waiting(k)), None)
        if twin is not None:
            return twin, entry(twin), False
        fresh, n = by_subject, 1
        while fresh in tasks:
            n += 1
            fresh = "%s#%d" % (by_subject, n)
        return fresh, None, True
    if not key.startswith("subject:") and entry(key) is None and by_subject:
        # A task first known by its subject takes its id once one is seen.
        known = next((k for k in tasks if k == by_subject or k.startswith(by_subject + "#")), None)
        if known is not None:
            tasks[key] = tasks.pop(known)
    if key.startswith("subject:"):
        # A change known only by its subject: the first such task not yet
        # in that state.
        same = [k for k in tasks if entry(k) is not None and entry(k).get("subject") == subject]
        key = next((k for k in same if entry(k).get("status") != status), same[0] if same else key)
    known = entry(key)
    if status == "completed":
        return key, known, known is None or known.get("status") != "completed"
    return key, known, True  # other updates come as tool calls only


def task_counts(data):
    """Applies one task change to the session's kept list; the plan's
    (total, done, news), or None when the event says nothing about tasks.
    news is False for the second arrival of a creation or a completion the
    list already holds."""
    change = task_change(data)
    session = text(data.get("session_id"))
    if change is None or not session:
        return None
    key, subject, status = change
    event = text(data.get("hook_event_name")) in ("TaskCreated", "TaskCompleted")
    creating = text(data.get("hook_event_name")) == "TaskCreated" or text(data.get("tool_name")) == "TaskCreate"
    # Tool hooks run in the background and may overlap: one writer at a time.
    with Kept(task_file(session)) as tasks:
        key, known, news = match_task(tasks, key, subject[:200], status, "event" if event else "call", creating)
        if status == "deleted":
            tasks.pop(key, None)
        elif known is not None or len(tasks) < MAX_TASKS:
            entry = known if known is not None else {}
            if subject:
                entry["subject"] = subject[:200]
            if status:
                entry["status"] = status[:40]
            entry.setdefault("status", "pending")
            if creating:
                entry["via"] = sorted(set(entry.get("via", [])) | {"event" if event else "call"})
            tasks[key] = entry
    done = sum(1 for t in tasks.values() if isinstance(t, dict) and t.get("status") == "completed")
    return len(tasks), done, news


def plan_counts(data):
    """(total, done, news) of the plan an event tells of, or None."""
    counts = todo_counts(data)
    return (*counts, True) if counts is not None else task_counts(data)


def running_helpers(data):
    """The helpers a Stop leaves working in the background, as a list of
    their ids ("" for one without). A shell left running (a server, say) may
    never end, so only helpers count."""
    tasks = data.get("background_tasks")
    if not isinstance(tasks, list):
        return []
    return [first_text(t.get("id"))[:200] for t in tasks
            if isinstance(t, dict) and t.get("status") == "running"
            and (t.get("type") == "subagent" or "agent_type" in t)]


def helpers_file(session):
    return cache_file("helpers", session)


def helper_launch(data):
    """The id of the helper a tool call left working in the background, or ""."""
    response = data.get("tool_response")
    if text(data.get("tool_name")) not in HELPER_TOOLS or not isinstance(response, dict):
        return ""
    if response.get("isAsync") is not True and response.get("status") != "async_launched":
        return ""  # a helper in the foreground has ended when its call returns
    return first_text(response.get("agentId"), response.get("agent_id"))[:200]


# What the hooks know of a session's helpers in the background, by id: one is
# "running" from its launch, "ended" once a Stop no longer lists it, and
# "reported" once the turn that tells the agent of its end has come. Only the
# report ends what the helper held open: when a helper ends while another
# task's report has its turn, that turn's Stop comes first, and its message is
# no summary of the request.
RUNNING, ENDED, REPORTED = "running", "ended", "reported"


def note_helper_launch(session, helper):
    # The launch's hook runs in the background and may come after the report.
    with Kept(helpers_file(session)) as helpers:
        if helper not in helpers and len(helpers) < MAX_HELPERS:
            helpers[helper] = RUNNING


def note_reports(session, tasks):
    """Notes the background tasks a <task-notification> turn reports (helpers
    among them; a shell's id is noted too, as nothing tells them apart)."""
    with Kept(helpers_file(session)) as helpers:
        for task, _ in tasks:
            if task in helpers or len(helpers) < MAX_HELPERS:
                helpers[task] = REPORTED


def note_new_request(session):
    """A new request of the user: helpers still running go on holding it
    open; one that ended and was never reported holds nothing any more (the
    agent heard of it before the user could ask anew)."""
    path = helpers_file(session)
    if not os.path.exists(path):
        return
    with Kept(path) as helpers:
        for helper in [h for h, state in helpers.items() if state != RUNNING]:
            del helpers[helper]


def helpers_pending(data, session):
    """Whether a Stop leaves the request open: a helper works in the
    background, or has ended and the turn with its report is still to come."""
    running = running_helpers(data)
    path = helpers_file(session) if session else ""
    if not path or (not running and not os.path.exists(path)):
        return bool(running)
    with Kept(path) as helpers:
        for helper in running:
            if helper:
                helpers[helper] = RUNNING  # also one resumed after its report
        if isinstance(data.get("background_tasks"), list):
            for helper, state in helpers.items():
                if state == RUNNING and helper not in running:
                    helpers[helper] = ENDED
        return bool(running) or any(state in (RUNNING, ENDED) for state in helpers.values())


def forget_helpers(session):
    try:
        os.unlink(helpers_file(session))
    except OSError:
        pass


def request_ended_file(session):
    return cache_file("requests", session)


def first_stop_of_request(session):
    """Whether a Stop is the first since the user's last request, noting
    that it is. A shell the agent left running in the background reports
    its end in a turn of its own, whose Stop ends no new request."""
    marker = request_ended_file(session)
    for _ in range(2):
        try:
            os.close(os.open(marker, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600))
            return True
        except FileExistsError:
            return False
        except OSError:
            try:
                os.makedirs(os.path.dirname(marker), mode=0o700, exist_ok=True)
            except OSError:
                break
    return True  # better a second end than none


def report_turn_file(session):
    return cache_file("report-turns", session)


def begin_report_turn(session):
    """Notes that a background task's report began a turn after the
    request's end; True."""
    try:
        os.makedirs(os.path.dirname(report_turn_file(session)), mode=0o700, exist_ok=True)
        os.close(os.open(report_turn_file(session), os.O_WRONLY | os.O_CREAT, 0o600))
    except OSError:
        pass
    return True


def end_report_turn(session):
    """Whether a Stop after the request's end ends a turn that a report
    began, noting that it does."""
    try:
        os.unlink(report_turn_file(session))
        return True
    except OSError:
        return False


def summary_of(message, limit=100):
    for line in text(message).splitlines():
        line = line.replace("**", "").replace("`", "").strip().lstrip("#*-> ").strip()
        if line:
            return line if len(line) <= limit else line[: limit - 1].rstrip() + "…"
    return ""


def is_commit_id(value):
    return isinstance(value, str) and 40 <= len(value) <= 64 and all(c in "0123456789abcdef" for c in value)


def repository_file(root):
    return cache_file("repositories", os.path.normpath(root))


def facts_of(record):
    """The start's parameters for a repository's kept facts."""
    facts = {}
    for key in ("commits", "since"):
        value = record.get(key)
        if isinstance(value, int) and not isinstance(value, bool) and value >= 0:
            facts[key] = str(value)
    return facts


class RepositoryFacts:
    """The commit count and the first commit's time of the repository at
    `root`, for a session's start. Counting a long history takes git longer
    than the agent should wait, so the facts are kept per repository with the
    HEAD they were counted at, and a later start asks git only for the
    commits between that HEAD and the new one. What git has not answered
    within GIT_WAIT is kept by the hook's background part, and the session's
    next request sends it."""

    def __init__(self, root):
        self.root = root
        self.file = repository_file(root)
        self.kept = read_kept(self.file)
        self.head = None
        self.main = None
        self.fresh = None
        self.whole = {}
        self.asking = {}
        # One call tells the repository's git folder (its main worktree is
        # the folder above it) and its HEAD.
        self.ask("head", "rev-parse", "--git-common-dir", "--verify", "--quiet", "HEAD")

    def ask(self, key, *args):
        """Starts git on one question. Spawned directly, since loading the
        subprocess module takes longer than git's answer."""
        answer, into = os.pipe()
        try:
            pid = os.posix_spawnp("git", ["git", "-C", self.root, *args], os.environ,
                                  file_actions=[(os.POSIX_SPAWN_OPEN, 0, os.devnull, os.O_RDONLY, 0),
                                                (os.POSIX_SPAWN_DUP2, into, 1),
                                                (os.POSIX_SPAWN_OPEN, 2, os.devnull, os.O_WRONLY, 0)])
        except OSError:
            os.close(answer)
            return
        finally:
            os.close(into)
        self.asking[key] = (pid, answer, b"")

    def answered(self, key, lines):
        line = lines[0]
        kept, kept_head = self.kept, self.kept.get("head")
        known = is_commit_id(kept_head) and isinstance(kept.get("commits"), int)
        if key == "head":
            # The git folder, then HEAD when there is a commit.
            if line:
                self.main = main_worktree(self.root, line)
            line = lines[1] if len(lines) > 1 else ""
            if not is_commit_id(line):
                return  # no repository, or no commit yet
            self.head = line
            if known and kept_head == line:
                self.fresh = kept
            elif known:
                self.ask("between", "rev-list", "--left-right", "--count", "%s...%s" % (kept_head, line))
            else:
                self.count_all()
        elif key == "between":
            # Commits only the kept HEAD has (a rewritten history), and new ones.
            counts = line.split()
            if len(counts) == 2 and all(c.isdigit() for c in counts):
                commits = kept["commits"] - int(counts[0]) + int(counts[1])
                self.fresh = {"head": self.head, "commits": commits, "since": kept.get("since")}
            else:
                self.count_all()  # the kept HEAD is gone
        else:
            self.whole[key] = int(line) if line.isdigit() else None
            if len(self.whole) == 2 and self.whole["commits"] is not None:
                self.fresh = {"head": self.head, **self.whole}

    def count_all(self):
        self.ask("commits", "rev-list", "--count", self.head)
        self.ask("since", "log", "--reverse", "--format=%ct", "--max-parents=0", self.head)

    def settle(self, seconds, only=None):
        """Reads git's answers for up to `seconds`, asking the next question
        as each comes; whether git has answered everything (or the question
        `only`)."""
        import select

        until = time.monotonic() + seconds
        while self.asking and (only is None or only in self.asking):
            wait = until - time.monotonic()
            if wait <= 0:
                return False
            ready = select.select([fd for _, fd, _ in self.asking.values()], [], [], wait)[0]
            for key, (pid, fd, out) in list(self.asking.items()):
                if fd not in ready:
                    continue
                chunk = os.read(fd, 4096)
                if chunk:
                    self.asking[key] = (pid, fd, out + chunk)
                    continue
                os.close(fd)
                reap(pid)
                del self.asking[key]
                self.answered(key, out.decode("utf-8", "replace").strip().split("\n"))
        return True

    def facts(self):
        """The start's parameters: the facts of the HEAD now when git has
        told them, else the ones kept (the app keeps the larger count)."""
        return facts_of(self.fresh or self.kept)

    def finish(self, seconds=GIT_TIMEOUT):
        """Waits for git's answers and keeps them; a question unanswered
        after `seconds` is ended."""
        self.settle(seconds)
        for pid, fd, _ in self.asking.values():
            os.close(fd)
            try:
                os.kill(pid, 9)
            except OSError:
                pass
            reap(pid)
        self.asking = {}
        if self.fresh is not None and self.fresh is not self.kept:
            # Replaced whole, as the start of a request reads it unlocked.
            import json

            os.makedirs(os.path.dirname(self.file), mode=0o700, exist_ok=True)
            fresh = "%s.%d" % (self.file, os.getpid())
            with open(os.open(fresh, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600), "w", encoding="utf-8") as f:
                json.dump(self.fresh, f)
            os.replace(fresh, self.file)


def reap(pid):
    try:
        os.waitpid(pid, 0)
    except ChildProcessError:
        pass  # started by the hook before it went to the background


def background_launch(data):
    """The id of the background task a tool call started, or ""."""
    response = data.get("tool_response")
    return first_text(response.get("backgroundTaskId")) if isinstance(response, dict) else ""


def test_runs_file(session):
    return cache_file("test-runs", session)


def notified_tasks(data):
    """(task id, status) of each background task whose end a
    <task-notification> prompt reports; the status is "" when it is not told."""
    import re

    found = []
    for note in re.findall(r"<task-notification>(.*?)(?:</task-notification>|$)", text(data.get("prompt")), re.S):
        task = re.search(r"<task-id>\s*([^<\s]{1,200})\s*</task-id>", note)
        status = re.search(r"<status>\s*([a-z_]{1,40})\s*</status>", note)
        if task:
            found.append((task.group(1), status.group(1) if status else ""))
    return found


def take_test_runs(session, tasks, base):
    """The posts for the background test runs among `tasks` (from
    `notified_tasks`) whose launches are noted, and the tasks not noted: a
    run that passed is a test run's tool use, one that failed a failed test
    run. Each counts once."""
    posts, rest = [], []
    with Kept(test_runs_file(session)) as runs:
        for task, status in tasks:
            if runs.pop(task, None) is None:
                rest.append((task, status))
            elif status in ("completed", "failed"):
                posts.append({**base, "event": "tool" if status == "completed" else "toolfail", "tool": "Bash",
                              "kind": "test"})
    return posts, rest


def test_run_results(session, tasks, base, until):
    """The posts of `take_test_runs`, also for launches noted before
    `until`: the launches' hooks run in the background and may still be
    running."""
    posts = []
    while True:
        found, tasks = take_test_runs(session, tasks, base)
        posts += found
        if not tasks or time.monotonic() >= until:
            return posts
        time.sleep(0.05)


def session_params(data, event):
    """What every post of an event says: which event, whose session and project."""
    params = {
        "event": event,
        "session": text(data.get("session_id")),
        "project": project_name(data),
        # When it happened: an app stopped for a while takes the requests
        # made meanwhile all at once when it wakes.
        "at": "%.3f" % time.time(),
    }
    # The agent runs below its terminal: the app walks up from it to the
    # terminal's window. The shell running the hook's command line may be gone
    # by then (the hook leaves once its request is sent), the agent is not.
    agent = str(agent_pid())
    params["pid"] = params["agent"] = agent
    if not params["session"]:
        del params["session"]
    return params


def parameters(data, deadline=None, facts=None):
    """The query an event posts, or None when it posts nothing. `facts` are
    the repository's facts already asked of git for a session's start (see
    `RepositoryFacts`), or None to ask here; the start waits for them only
    as long as GIT_WAIT."""
    deadline = deadline or Deadline(BUDGET)
    name = text(data.get("hook_event_name"))
    event = EVENTS.get(name)
    if event is None:
        return None
    tool_name = text(data.get("tool_name"))
    session = text(data.get("session_id"))
    # A helper was already counted when it started.
    if name == "PostToolUse" and tool_name in HELPER_TOOLS:
        launched = helper_launch(data)
        if launched and session:
            note_helper_launch(session, launched)
        return None
    # A background task's report starts a turn of its own, but no new
    # request; a test run's result is counted from it (see `main`). After
    # the request's end the turn is shown all the same.
    report = False
    if name == "UserPromptSubmit" and text(data.get("prompt")).lstrip().startswith("<task-notification>"):
        if not session:
            return None
        note_reports(session, notified_tasks(data))
        if not os.path.exists(request_ended_file(session)):
            return None  # the request goes on: its worker is at work
        report = begin_report_turn(session)
    # While a helper works in the background, or its report is still to
    # come, the request goes on; the turn of its report ends it.
    if name == "Stop" and helpers_pending(data, session):
        return None
    if name == "Stop" and session and not first_stop_of_request(session):
        if not end_report_turn(session):
            return None
        report = True
    if name == "UserPromptSubmit" and session and not report:
        for marker in (request_ended_file(session), report_turn_file(session)):
            try:
                os.unlink(marker)  # a new request
            except OSError:
                pass
        note_new_request(session)
    # Helpers end with their agent's process: a session resumed after the
    # agent was killed has none of its own left, however many were noted.
    if session and name == "SessionStart" and text(data.get("source")) == "resume":
        forget_helpers(session)
    if session and name == "SessionEnd":
        forget_session(session)
    if name == "SessionStart":
        facts = facts or RepositoryFacts(project_root(data))
        facts.settle(deadline.left(NAME_WAIT), only="head")
        if facts.main is not None:
            keep_project_name(project_root(data), folder_name(facts.main))
    params = session_params(data, event)
    if report:
        params["turn"] = "report"
    if name == "SessionStart":
        # A fork is the agent's background copy of a session (or a forked
        # conversation): the app tells them apart.
        if text(data.get("source")):
            params["source"] = text(data.get("source"))
        facts.settle(deadline.left(GIT_WAIT))
        params.update(facts.facts())
    elif name == "UserPromptSubmit":
        # What git told the background after the session's start.
        params.update(facts_of(read_kept(repository_file(project_root(data)))))
    if event in ("tool", "toolfail"):
        if name == "SubagentStart":
            params["tool"] = "Task"
        elif name in ("TaskCreated", "TaskCompleted"):
            params["tool"] = "TaskCreate" if name == "TaskCreated" else "TaskUpdate"
        else:
            params["tool"] = tool_name
        if runs_tests(data):
            launched = background_launch(data) if name == "PostToolUse" else ""
            if not launched:
                params["kind"] = "test"
            elif params.get("session"):
                # A test run in the background has only started: it counts
                # when its result comes.
                with Kept(test_runs_file(params["session"])) as runs:
                    runs[launched[:200]] = True
        counts = plan_counts(data) if event == "tool" else None
        if counts is not None:
            if not counts[2]:
                return None  # its twin was sent and counted already
            params["todos"], params["done"] = str(counts[0]), str(counts[1])
    if event == "attention" and text(data.get("notification_type")) == "permission_prompt":
        params["kind"] = "permission"
    if event == "done":
        summary = summary_of(data.get("last_assistant_message"))
        if summary:
            params["summary"] = summary
    return params


def listener_is_ours(port=PORT, tables=("/proc/net/tcp", "/proc/net/tcp6")):
    """Whether what listens on 127.0.0.1:port is this user's: something does,
    and every socket listening where a connection to it lands (127.0.0.1 or
    every address, over IPv4 or IPv6) belongs to this user. While the app is
    not running another local user may hold the port, and what a hook sends
    (a session's summary, a project's name) is not theirs to read. The
    owners come from the kernel's socket tables."""
    import _socket as socket
    import struct

    def table_address(family, address):
        # As the tables print it: each 32-bit word in hexadecimal as held in memory.
        packed = socket.inet_pton(family, address)
        return "".join("%08X" % word for word in struct.unpack("=%dI" % (len(packed) // 4), packed))

    lands = {table_address(socket.AF_INET, "127.0.0.1"), table_address(socket.AF_INET, "0.0.0.0"),
             table_address(socket.AF_INET6, "::ffff:127.0.0.1"), table_address(socket.AF_INET6, "::")}
    owners = []
    for table in tables:
        try:
            with open(table, encoding="ascii", errors="replace") as lines:
                rows = [line.split() for line in lines][1:]
        except OSError:
            continue
        for fields in rows:
            # sl local_address rem_address st tx:rx tr:when retrnsmt uid ...; st 0A is listening.
            if len(fields) < 8 or fields[3] != "0A" or not fields[7].isdigit():
                continue
            address, _, hex_port = fields[1].rpartition(":")
            try:
                if address.upper() in lands and int(hex_port, 16) == port:
                    owners.append(int(fields[7]))
            except ValueError:
                continue
    return bool(owners) and all(uid == os.geteuid() for uid in owners)


# What a query leaves as it is; every other byte of the UTF-8 text is
# percent-encoded.
UNRESERVED = frozenset(b"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_.-~")


def percent_encoded(value):
    return "".join(chr(b) if b in UNRESERVED else "%%%02X" % b for b in str(value).encode("utf-8", "replace"))


def query_of(params):
    return "&".join(percent_encoded(k) + "=" + percent_encoded(v) for k, v in params.items())


def post(params, deadline=None, url=None):
    """Sends one event; the open connection, or None when nothing was sent.
    The app takes requests in the order they came, so a session's events
    keep the order the agent fired them in once each is sent: the hook does
    not wait for the answer (`await_answer` reads it in the background).
    Plain HTTP over the socket module's core: the HTTP, URL and socket
    libraries take longer to load than the whole exchange (and the app is on
    this machine, so no proxy applies). `url` is "http://host:port/path"."""
    import _socket

    deadline = deadline or Deadline(BUDGET)
    seconds = deadline.left(CONNECT_TIMEOUT)
    netloc, _, path = (url or URL).partition("://")[2].partition("/")
    host, _, port = netloc.rpartition(":")
    port = int(port) if port.isdigit() else PORT
    if seconds <= 0 or not listener_is_ours(port):
        return None
    request = ("POST /%s?%s HTTP/1.1\r\nHost: %s\r\nX-Tuftkins: 1\r\nContent-Length: 0\r\n"
               "Connection: close\r\n\r\n" % (path, query_of(params), netloc))
    # A plain connect to the address: resolving a name would load the IDNA codec first.
    connection = _socket.socket(_socket.AF_INET, _socket.SOCK_STREAM)
    try:
        connection.settimeout(seconds)
        connection.connect((host, port))
        # A few hundred bytes: the socket's buffer takes them whole, also
        # while the app is stopped.
        connection.sendall(request.encode("ascii"))
    except OSError:
        connection.close()
        return None
    return connection


def await_answer(connection, seconds=HOLD):
    """Keeps the connection open until the app has answered, or for
    `seconds`, then closes it."""
    until = time.monotonic() + seconds
    try:
        answer = b""
        while True:
            head, separator, body = answer.partition(b"\r\n\r\n")
            if separator and len(body) >= content_length(head):
                return
            connection.settimeout(max(until - time.monotonic(), 0.001))
            chunk = connection.recv(4096)
            if not chunk:
                return
            answer += chunk
    except OSError:
        pass
    finally:
        connection.close()


def content_length(head):
    for line in head.split(b"\r\n")[1:]:
        name, _, value = line.partition(b":")
        if name.strip().lower() == b"content-length" and value.strip().isdigit():
            return int(value.strip())
    return 0


def in_background(work):
    """Runs `work` in a process of its own that outlives the hook, away from
    the agent's session and pipes, so that the agent does not wait for it."""
    try:
        if os.fork() != 0:
            return
    except OSError:
        return
    try:
        os.setsid()
        quiet = os.open(os.devnull, os.O_RDWR)
        for fd in (0, 1, 2):
            os.dup2(quiet, fd)
        work()
    finally:
        os._exit(0)


def main():
    facts, connections, results = None, [], None
    try:
        deadline = Deadline(BUDGET)
        event = sys.stdin.read()
        # The agent waits for the session's start: git starts before the JSON
        # reader loads, and the background reads its answers.
        root = os.environ.get("CLAUDE_PROJECT_DIR")
        if root and '"SessionStart"' in event:
            facts = RepositoryFacts(root)
        import json

        data = json.loads(event)
        if isinstance(data, dict):
            name = text(data.get("hook_event_name"))
            if name != "SessionStart" and facts is not None:
                facts.finish(0)  # its text only named the session's start
                facts = None
            elif name == "SessionStart" and facts is None:
                facts = RepositoryFacts(project_root(data))
            params = parameters(data, deadline, facts)
            if params:
                connections.append(post(params, deadline))
            tasks = notified_tasks(data) if name == "UserPromptSubmit" else []
            session = text(data.get("session_id"))
            if tasks and session:
                # The results of test runs whose launch is noted go before the
                # agent goes on to the turn's Stop and the session's end; the
                # others are looked for in the background.
                base = session_params(data, "tool")
                posts, tasks = take_test_runs(session, tasks, base)
                connections += [post(p, deadline) for p in posts]
                if tasks:
                    results = (session, tasks, base)
    except Exception:  # noqa: BLE001 - a hook must never fail the agent
        pass

    connections = [c for c in connections if c is not None]

    def finish():
        if facts is not None:
            facts.finish()
            # Once a session: the notes of sessions whose end never came.
            prune_cache()
        for connection in connections:
            # The app may be stopped, or busy: it takes the request later.
            await_answer(connection)
        if results is not None:
            session, tasks, base = results
            for params in test_run_results(session, tasks, base, time.monotonic() + LAUNCH_WAIT):
                sent = post(params)
                if sent is not None:
                    await_answer(sent)

    if connections or facts is not None or results is not None:
        in_background(finish)
        for connection in connections:
            connection.close()  # the background holds it open
    return 0


if __name__ == "__main__":
    # Leaves without the interpreter's tidy-up: it costs the waiting agent
    # milliseconds, and after handing work to the background it would copy
    # much of the memory the two processes still share.
    os._exit(main())
