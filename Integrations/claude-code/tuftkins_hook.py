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
"""

import fcntl
import hashlib
import json
import os
import re
import socket
import struct
import subprocess
import sys
import time
import urllib.parse
import urllib.request
from pathlib import Path

PORT = 47920
URL = "http://127.0.0.1:%d/claude" % PORT
# The most one request may wait for the app.
TIMEOUT = 1.0
# The whole hook's budget: the agent gives a synchronous hook 3 s, and the
# interpreter's own start-up comes before any of this.
BUDGET = 2.0
# Helpers are counted when they start; their tool call returns only after
# they have ended.
HELPER_TOOLS = ("Task", "Agent")
TASK_TOOLS = ("TaskCreate", "TaskUpdate")
MAX_TASKS = 200

# Commands that run a test suite, at the start of a command (after ;, &&, ||,
# | or a parenthesis, and variable settings); a Bash call running one is a
# test run.
TEST_COMMAND = re.compile(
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


def project_name(data):
    root = os.environ.get("CLAUDE_PROJECT_DIR") or text(data.get("cwd")) or os.getcwd()
    return os.path.basename(os.path.normpath(root)) or root


def runs_tests(data):
    if text(data.get("tool_name")) != "Bash":
        return False
    tool_input = data.get("tool_input")
    command = text(tool_input.get("command")) if isinstance(tool_input, dict) else ""
    return bool(TEST_COMMAND.search(command))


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
    base = Path(cache) if os.path.isabs(cache) else Path.home() / ".cache"
    # The session id comes from outside: only its digest names the file.
    digest = hashlib.sha256(session.encode("utf-8", "replace")).hexdigest()[:32]
    return base / "tuftkins" / "tasks" / (digest + ".json")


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
    creating = text(data.get("hook_event_name")) == "TaskCreated" or text(data.get("tool_name")) == "TaskCreate"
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
        # A task first known by its subject takes its id once one is seen;
        # one known by its id is found by its subject when no id comes.
        by_subject = "subject:" + subject if subject else ""
        if by_subject and by_subject != key and by_subject in tasks:
            tasks[key] = tasks.pop(by_subject)
        if key == by_subject and key not in tasks:
            same = [k for k, t in tasks.items() if isinstance(t, dict) and t.get("subject") == subject[:200]]
            key = same[0] if same else key
        known = tasks.get(key) if isinstance(tasks.get(key), dict) else None
        if creating:
            news = known is None
        elif status == "completed":
            news = known is None or known.get("status") != "completed"
        else:
            news = True  # other updates come as tool calls only
        if status == "deleted":
            tasks.pop(key, None)
        elif key in tasks or len(tasks) < MAX_TASKS:
            entry = tasks.get(key) if isinstance(tasks.get(key), dict) else {}
            if subject:
                entry["subject"] = subject[:200]
            if status:
                entry["status"] = status[:40]
            entry.setdefault("status", "pending")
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


def summary_of(message, limit=100):
    for line in text(message).splitlines():
        line = line.replace("**", "").replace("`", "").strip().lstrip("#*-> ").strip()
        if line:
            return line if len(line) <= limit else line[: limit - 1].rstrip() + "…"
    return ""


def git(cwd, deadline, *args):
    seconds = deadline.left(0.5)
    if seconds <= 0:
        return ""
    try:
        out = subprocess.run(["git", "-C", cwd, *args], capture_output=True, text=True, timeout=seconds,
                             check=False, stdin=subprocess.DEVNULL)
        return out.stdout.strip() if out.returncode == 0 else ""
    except (OSError, subprocess.SubprocessError):
        return ""


def parameters(data, deadline=None):
    deadline = deadline or Deadline(BUDGET)
    name = text(data.get("hook_event_name"))
    event = EVENTS.get(name)
    if event is None:
        return None
    tool_name = text(data.get("tool_name"))
    # A helper was already counted when it started.
    if name == "PostToolUse" and tool_name in HELPER_TOOLS:
        return None
    params = {
        "event": event,
        "session": text(data.get("session_id")),
        "project": project_name(data),
        # The hook runs below the agent, which runs below its terminal: the
        # app walks up from here to the terminal's window.
        "pid": str(os.getppid()),
    }
    if not params["session"]:
        del params["session"]
    if name == "SessionStart":
        root = os.environ.get("CLAUDE_PROJECT_DIR") or text(data.get("cwd")) or os.getcwd()
        commits = git(root, deadline, "rev-list", "--count", "HEAD")
        if commits.isdigit():
            params["commits"] = commits
        first = git(root, deadline, "log", "--reverse", "--format=%ct", "--max-parents=0", "HEAD").split("\n")[0]
        if first.isdigit():
            params["since"] = first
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


def post(params, deadline=None, url=None):
    deadline = deadline or Deadline(BUDGET)
    url = url or URL
    seconds = deadline.left(TIMEOUT)
    if seconds <= 0 or not listener_is_ours(urllib.parse.urlsplit(url).port or PORT):
        return
    url = url + "?" + urllib.parse.urlencode(params, quote_via=urllib.parse.quote)
    request = urllib.request.Request(url, data=b"", method="POST", headers={"X-Tuftkins": "1"})
    # The app is on this machine: a configured HTTP proxy must not see the request.
    opener = urllib.request.build_opener(urllib.request.ProxyHandler({}))
    with opener.open(request, timeout=seconds) as reply:
        reply.read()


def main():
    try:
        deadline = Deadline(BUDGET)
        data = json.load(sys.stdin)
        params = parameters(data, deadline) if isinstance(data, dict) else None
        if params:
            post(params, deadline)
    except Exception:  # noqa: BLE001 - a hook must never fail the agent
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
