#!/usr/bin/env python3
"""The Tuftkins tools for Claude Code: a small MCP server on standard input
and output (one JSON-RPC message a line) that forwards the agent's tool
calls to the running app's control path "mcp" on 127.0.0.1:47920.

Add it once with:

    claude mcp add --scope user tuftkins -- python3 ~/.claude/hooks/tuftkins_mcp.py

(for every project: without `--scope user` the agent offers the tools only
in the folder it was added from).

Tools: say, celebrate, plan, request_review and status. Every argument
travels only as a URL-encoded query parameter; the project is named as the
hooks name it (by the repository's main worktree), and the agent's process tells its session from another
in the same folder. Nothing is sent to a listener on the port that belongs
to another user. Needs nothing beyond Python's standard library and
tuftkins_hook.py beside it.
"""

import json
import sys
import urllib.error
import urllib.parse
import urllib.request

# Installed beside the hook, whose owner check of the app's port and whose
# finding of the agent's process it shares.
from tuftkins_hook import agent_pid, listener_is_ours
from tuftkins_hook import project_name as hook_project_name

PORT = 47920
# The agent waits for the tool's reply, which is the app's own: a busy app
# (or a test build on a loaded machine) may take over a second to give it.
TIMEOUT = 2.0
PROTOCOL = "2025-06-18"
VERSION = "1.0"

TEXT = {"type": "string", "description": "What the Tuftkin says (at most 80 characters show)."}

TOOLS = [
    {
        "name": "say",
        "description": "Show a short message in a speech bubble over the Tuftkin working on this project.",
        "inputSchema": {"type": "object", "properties": {"text": TEXT}, "required": ["text"]},
    },
    {
        "name": "celebrate",
        "description": "Celebrate a milestone (tests green, feature done) with the Tuftkins on the desktop.",
        "inputSchema": {"type": "object", "properties": {"text": TEXT}},
    },
    {
        "name": "plan",
        "description": "Show the plan's progress at this project's Tuftkin: how many steps, how many are done, "
                       "and the step in progress.",
        "inputSchema": {
            "type": "object",
            "properties": {
                "total": {"type": "integer", "minimum": 0},
                "done": {"type": "integer", "minimum": 0},
                "current": TEXT,
            },
            "required": ["total", "done"],
        },
    },
    {
        "name": "request_review",
        "description": "Ask the user to come and look at something; the Tuftkin waves until they do.",
        "inputSchema": {"type": "object", "properties": {"reason": TEXT}},
    },
    {
        "name": "status",
        "description": "What each Tuftkin on the desktop is doing right now.",
        "inputSchema": {"type": "object", "properties": {}},
    },
]
TOOL_NAMES = {tool["name"] for tool in TOOLS}


def project_name():
    # Named as the hooks name it: by the repository's main worktree.
    return hook_project_name({})


def query_of(name, arguments):
    # The agent runs this server: its process tells the app which of the
    # project's sessions asks.
    params = {"action": name, "project": project_name(), "agent": str(agent_pid(__file__))}
    for key in ("text", "reason", "current"):
        value = arguments.get(key)
        if isinstance(value, str) and value:
            params[key] = value
    for key in ("total", "done"):
        value = arguments.get(key)
        if isinstance(value, int) and not isinstance(value, bool):
            params[key] = str(value)
    return params


def forward(params):
    """The app's status and reply text; (0, message) when it cannot be reached."""
    if not listener_is_ours(PORT):
        return 0, "Tuftkins is not running (nothing of yours listens on 127.0.0.1:%d); nothing was sent" % PORT
    url = "http://127.0.0.1:%d/mcp?%s" % (PORT, urllib.parse.urlencode(params, quote_via=urllib.parse.quote))
    request = urllib.request.Request(url, data=b"", method="POST", headers={"X-Tuftkins": "1"})
    opener = urllib.request.build_opener(urllib.request.ProxyHandler({}))
    try:
        with opener.open(request, timeout=TIMEOUT) as reply:
            return reply.status, reply.read().decode("utf-8", "replace")
    except urllib.error.HTTPError as error:
        return error.code, error.read().decode("utf-8", "replace")
    except (OSError, ValueError) as error:
        if isinstance(getattr(error, "reason", error), ConnectionRefusedError):
            return 0, "Tuftkins is not running (nothing answers on 127.0.0.1:%d)" % PORT
        # It listens but does not answer: stopped (Ctrl-Z in its terminal) or busy.
        return 0, "Tuftkins does not answer on 127.0.0.1:%d (it may be stopped or busy); try again later" % PORT


def call_tool(params):
    name = params.get("name")
    arguments = params.get("arguments") or {}
    if name not in TOOL_NAMES or not isinstance(arguments, dict):
        return None
    status, text = forward(query_of(name, arguments))
    return {"content": [{"type": "text", "text": text}], "isError": not 200 <= status < 300}


def answer(message):
    """The reply to one message, or None for a notification."""
    if not isinstance(message, dict) or message.get("jsonrpc") != "2.0" or not isinstance(message.get("method"), str):
        return {"jsonrpc": "2.0", "id": None, "error": {"code": -32600, "message": "Invalid Request"}}
    if "id" not in message:
        return None
    ident = message["id"]
    method = message["method"]
    params = message.get("params") if isinstance(message.get("params"), dict) else {}
    if method == "initialize":
        asked = params.get("protocolVersion")
        result = {
            "protocolVersion": asked if isinstance(asked, str) and asked else PROTOCOL,
            "capabilities": {"tools": {}},
            "serverInfo": {"name": "tuftkins", "version": VERSION},
        }
    elif method == "ping":
        result = {}
    elif method == "tools/list":
        result = {"tools": TOOLS}
    elif method == "tools/call":
        result = call_tool(params)
        if result is None:
            return {"jsonrpc": "2.0", "id": ident,
                    "error": {"code": -32602, "message": "unknown tool or arguments"}}
    else:
        return {"jsonrpc": "2.0", "id": ident, "error": {"code": -32601, "message": "Method not found"}}
    return {"jsonrpc": "2.0", "id": ident, "result": result}


def serve(lines, out):
    for line in lines:
        line = line.strip()
        if not line:
            continue
        try:
            message = json.loads(line)
        except ValueError:
            reply = {"jsonrpc": "2.0", "id": None, "error": {"code": -32700, "message": "Parse error"}}
        else:
            reply = answer(message)
        if reply is not None:
            out.write(json.dumps(reply, ensure_ascii=False) + "\n")
            out.flush()


def main():
    serve(sys.stdin, sys.stdout)
    return 0


if __name__ == "__main__":
    sys.exit(main())
