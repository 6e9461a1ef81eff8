#!/usr/bin/env python3
"""Posts one Claude Code hook event to Tuftkins on 127.0.0.1:47920/claude.

The agent runs this for each hook with the event's JSON on standard input.
Everything taken from that JSON travels only as URL-encoded query
parameters; nothing is handed to a shell. The hook never blocks the agent
for long (one-second network time-out), prints nothing (output of some hooks
would be added to the agent's context) and always exits 0.
"""

import json
import os
import re
import subprocess
import sys
import urllib.parse
import urllib.request

URL = "http://127.0.0.1:47920/claude"
TIMEOUT = 1.0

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
    "SubagentStop": "helperdone",
    "SessionEnd": "end",
}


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


def plan_counts(data):
    tool_input = data.get("tool_input")
    todos = tool_input.get("todos") if isinstance(tool_input, dict) else None
    if not isinstance(todos, list):
        return None
    done = sum(1 for t in todos if isinstance(t, dict) and t.get("status") == "completed")
    return len(todos), done


def summary_of(message, limit=100):
    for line in text(message).splitlines():
        line = line.replace("**", "").replace("`", "").strip().lstrip("#*-> ").strip()
        if line:
            return line if len(line) <= limit else line[: limit - 1].rstrip() + "…"
    return ""


def git(cwd, *args):
    try:
        out = subprocess.run(["git", "-C", cwd, *args], capture_output=True, text=True, timeout=TIMEOUT,
                             check=False)
        return out.stdout.strip() if out.returncode == 0 else ""
    except (OSError, subprocess.SubprocessError):
        return ""


def parameters(data):
    name = text(data.get("hook_event_name"))
    event = EVENTS.get(name)
    if event is None:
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
        commits = git(root, "rev-list", "--count", "HEAD")
        if commits.isdigit():
            params["commits"] = commits
        first = git(root, "log", "--reverse", "--format=%ct", "--max-parents=0", "HEAD").split("\n")[0]
        if first.isdigit():
            params["since"] = first
    if event in ("tool", "toolfail"):
        params["tool"] = text(data.get("tool_name"))
        if runs_tests(data):
            params["kind"] = "test"
        counts = plan_counts(data) if event == "tool" else None
        if counts is not None:
            params["todos"], params["done"] = str(counts[0]), str(counts[1])
    if event == "attention" and text(data.get("notification_type")) == "permission_prompt":
        params["kind"] = "permission"
    if event == "done":
        summary = summary_of(data.get("last_assistant_message"))
        if summary:
            params["summary"] = summary
    return params


def post(params):
    url = URL + "?" + urllib.parse.urlencode(params, quote_via=urllib.parse.quote)
    request = urllib.request.Request(url, data=b"", method="POST", headers={"X-Tuftkins": "1"})
    # The app is on this machine: a configured HTTP proxy must not see the request.
    opener = urllib.request.build_opener(urllib.request.ProxyHandler({}))
    with opener.open(request, timeout=TIMEOUT) as reply:
        reply.read()


def main():
    try:
        data = json.load(sys.stdin)
        params = parameters(data) if isinstance(data, dict) else None
        if params:
            post(params)
    except Exception:  # noqa: BLE001 - a hook must never fail the agent
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
