#!/usr/bin/env python3
"""Posts one Claude Code hook event to Tuftkins on 127.0.0.1:47920/claude.

The agent runs this for each hook with the event's JSON on standard input.
Everything taken from that JSON travels only as URL-encoded query
parameters; nothing is handed to a shell. The hook never blocks the agent
for long (every step shares one time budget, well inside the hook's own
time-out), prints nothing (output of some hooks would be added to the
agent's context) and always exits 0.

The agent's task list (TaskCreate/TaskUpdate and the TaskCreated and
TaskCompleted events of newer versions) arrives one task at a time, so the
hook keeps each session's tasks in a small file under the user's cache
folder to send the whole plan's counts. A task's creation and completion
each arrive twice, as a tool call and as a task event, in either order:
only the first of the two is sent, so the app counts one tool use.

One request of the user is one "start" and one "done", also when a helper
working in the background outlives the turn: the Stop that leaves it running
is not sent, nor is the turn in which the agent hears back from it.
"""

# The agent waits for the hooks of a session's start, its requests and its
# end: only what every hook needs is imported up front, the rest where used.
import os
import sys
import time

PORT = 47920
URL = "http://127.0.0.1:%d/claude" % PORT
# The most one request may wait for the app.
TIMEOUT = 1.0
# The whole hook's budget: the agent gives a synchronous hook 3 s, and the
# interpreter's own start-up comes before any of this.
BUDGET = 2.0
# The most the session's start waits for git.
GIT_TIMEOUT = 0.5
# Helpers are counted when they start; their tool call returns only after
# they have ended.
HELPER_TOOLS = ("Task", "Agent")
TASK_TOOLS = ("TaskCreate", "TaskUpdate")
MAX_TASKS = 200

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


def project_name(data):
    root = os.environ.get("CLAUDE_PROJECT_DIR") or text(data.get("cwd")) or os.getcwd()
    return os.path.basename(os.path.normpath(root)) or root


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


def task_file(session):
    cache = os.environ.get("XDG_CACHE_HOME") or ""
    from pathlib import Path

    base = Path(cache) if os.path.isabs(cache) else Path.home() / ".cache"
    # The session id comes from outside: only its digest names the file.
    import hashlib

    digest = hashlib.sha256(session.encode("utf-8", "replace")).hexdigest()[:32]
    return base / "tuftkins" / "tasks" / (digest + ".json")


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
    import fcntl
    import json

    path = task_file(session)
    path.parent.mkdir(parents=True, exist_ok=True, mode=0o700)
    # Tool hooks run in the background and may overlap: one writer at a time.
    fd = os.open(path, os.O_RDWR | os.O_CREAT, 0o600)
    with os.fdopen(fd, "r+", encoding="utf-8") as f:
        fcntl.flock(f, fcntl.LOCK_EX)
        try:
            tasks = json.loads(f.read() or "{}")
        except ValueError:
            tasks = {}
        if not isinstance(tasks, dict):
            tasks = {}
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
        f.seek(0)
        f.truncate()
        json.dump(tasks, f)
    done = sum(1 for t in tasks.values() if isinstance(t, dict) and t.get("status") == "completed")
    return len(tasks), done, news


def plan_counts(data):
    """(total, done, news) of the plan an event tells of, or None."""
    counts = todo_counts(data)
    return (*counts, True) if counts is not None else task_counts(data)


def helpers_running(data):
    """Whether a Stop leaves a helper working in the background. A shell
    left running (a server, say) may never end, so only helpers count."""
    tasks = data.get("background_tasks")
    return isinstance(tasks, list) and any(
        isinstance(t, dict) and t.get("status") == "running" and (t.get("type") == "subagent" or "agent_type" in t)
        for t in tasks)


def summary_of(message, limit=100):
    for line in text(message).splitlines():
        line = line.replace("**", "").replace("`", "").strip().lstrip("#*-> ").strip()
        if line:
            return line if len(line) <= limit else line[: limit - 1].rstrip() + "…"
    return ""


def ask_git(root):
    """Starts git's two questions about the repository at `root`, its commit
    count and its first commit's time, side by side: {key: (pid, pipe)}.
    Spawned directly, since loading the subprocess module takes longer than
    git's answer."""
    asks = {"commits": ("rev-list", "--count", "HEAD"),
            "since": ("log", "--reverse", "--format=%ct", "--max-parents=0", "HEAD")}
    running = {}
    for key, args in asks.items():
        answer, into = os.pipe()
        try:
            pid = os.posix_spawnp("git", ["git", "-C", root, *args], os.environ,
                                  file_actions=[(os.POSIX_SPAWN_OPEN, 0, os.devnull, os.O_RDONLY, 0),
                                                (os.POSIX_SPAWN_DUP2, into, 1),
                                                (os.POSIX_SPAWN_OPEN, 2, os.devnull, os.O_WRONLY, 0)])
        except OSError:
            os.close(answer)
            continue
        finally:
            os.close(into)
        running[key] = (pid, answer)
    return running


def git_answers(running, deadline):
    """What the questions `ask_git` started answer within GIT_TIMEOUT (and
    the hook's budget); a question that takes longer is ended unanswered."""
    import select

    until = time.monotonic() + deadline.left(GIT_TIMEOUT)
    facts = {}
    for key, (pid, answer) in running.items():
        out, finished = b"", False
        while True:
            wait = until - time.monotonic()
            if wait <= 0 or not select.select([answer], [], [], wait)[0]:
                break
            chunk = os.read(answer, 4096)
            if not chunk:
                finished = True
                break
            out += chunk
        os.close(answer)
        if not finished:
            os.kill(pid, 9)
        _, status = os.waitpid(pid, 0)
        first = out.decode("ascii", "replace").strip().split("\n")[0]
        if finished and os.waitstatus_to_exitcode(status) == 0 and first.isdigit():
            facts[key] = first
    return facts


def parameters(data, deadline=None, asked=None):
    """The query an event posts, or None when it posts nothing. `asked` is
    git's questions already started for the session's start (empty when git
    could not start), or None to start them here; only the session's start
    reads them, and then they are read and closed."""
    deadline = deadline or Deadline(BUDGET)
    name = text(data.get("hook_event_name"))
    event = EVENTS.get(name)
    if event is None:
        return None
    tool_name = text(data.get("tool_name"))
    # A helper was already counted when it started.
    if name == "PostToolUse" and tool_name in HELPER_TOOLS:
        return None
    # A helper's report back starts a turn of its own, but no new request.
    if name == "UserPromptSubmit" and text(data.get("prompt")).lstrip().startswith("<task-notification>"):
        return None
    # While a helper still works in the background the request goes on; the
    # turn its report starts ends it.
    if name == "Stop" and helpers_running(data):
        return None
    params = {
        "event": event,
        "session": text(data.get("session_id")),
        "project": project_name(data),
        # The hook runs below the agent, which runs below its terminal: the
        # app walks up from here to the terminal's window.
        "pid": str(os.getppid()),
        "agent": str(agent_pid()),
    }
    if not params["session"]:
        del params["session"]
    if name == "SessionStart":
        # A fork is the agent's background copy of a session (or a forked
        # conversation): the app tells them apart.
        if text(data.get("source")):
            params["source"] = text(data.get("source"))
        if asked is None:
            root = os.environ.get("CLAUDE_PROJECT_DIR") or text(data.get("cwd")) or os.getcwd()
            asked = ask_git(root)
        params.update(git_answers(asked, deadline))
    if event in ("tool", "toolfail"):
        if name == "SubagentStart":
            params["tool"] = "Task"
        elif name in ("TaskCreated", "TaskCompleted"):
            params["tool"] = "TaskCreate" if name == "TaskCreated" else "TaskUpdate"
        else:
            params["tool"] = tool_name
        if runs_tests(data):
            params["kind"] = "test"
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
    """Sends one event and waits for the app's answer, so that the events
    of a session reach the app in the order the agent fired them. Plain
    HTTP over the socket module's core: the HTTP, URL and socket libraries
    take longer to load than the whole exchange (and the app is on this
    machine, so no proxy applies). `url` is "http://host:port/path"."""
    import _socket

    deadline = deadline or Deadline(BUDGET)
    seconds = deadline.left(TIMEOUT)
    netloc, _, path = (url or URL).partition("://")[2].partition("/")
    host, _, port = netloc.rpartition(":")
    port = int(port) if port.isdigit() else PORT
    if seconds <= 0 or not listener_is_ours(port):
        return
    request = ("POST /%s?%s HTTP/1.1\r\nHost: %s\r\nX-Tuftkins: 1\r\nContent-Length: 0\r\n"
               "Connection: close\r\n\r\n" % (path, query_of(params), netloc))
    # A plain connect to the address: resolving a name would load the IDNA codec first.
    connection = _socket.socket(_socket.AF_INET, _socket.SOCK_STREAM)
    try:
        connection.settimeout(seconds)
        connection.connect((host, port))
        connection.sendall(request.encode("ascii"))
        answer = b""
        while True:
            head, separator, body = answer.partition(b"\r\n\r\n")
            if separator and len(body) >= content_length(head):
                return
            connection.settimeout(max(deadline.left(TIMEOUT), 0.001))
            chunk = connection.recv(4096)
            if not chunk:
                return
            answer += chunk
    finally:
        connection.close()


def content_length(head):
    for line in head.split(b"\r\n")[1:]:
        name, _, value = line.partition(b":")
        if name.strip().lower() == b"content-length" and value.strip().isdigit():
            return int(value.strip())
    return 0


def main():
    asked = None
    try:
        deadline = Deadline(BUDGET)
        event = sys.stdin.read()
        # The agent waits for the session's start: git answers while the JSON
        # reader loads.
        root = os.environ.get("CLAUDE_PROJECT_DIR")
        if root and '"SessionStart"' in event:
            asked = ask_git(root)
        import json

        data = json.loads(event)
        params = None
        if isinstance(data, dict):
            params = parameters(data, deadline, asked)
            if text(data.get("hook_event_name")) == "SessionStart":
                asked = None  # read and closed by parameters
        if params:
            post(params, deadline)
    except Exception:  # noqa: BLE001 - a hook must never fail the agent
        pass
    finally:
        # Asked for an event that turned out to be another (its text named
        # the session's start): nothing waits for the answer.
        if asked:
            try:
                git_answers(asked, Deadline(0))
            except OSError:
                pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
