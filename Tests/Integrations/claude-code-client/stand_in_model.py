"""A stand-in for the model's Messages API that scripts a coding session.

The real client talks to it as to the model: each reply is chosen from the
conversation the client sends, not from the order of requests, so the
client's side requests (titles, summaries) never move the script on. The
main conversation is known by MAIN_MARK in its first message, a helper's by
HELPER_MARK; anything else gets a short text.

The main script: write a file, run the tests, start a test run in the
background that fails, run a failing command, start a helper in the
background, load the tool server's tools and call `plan`, then end the turn.
Both background tasks outlive the main turn, and the client reports each
one's end in a turn of its own. The script brings about the order that is
hardest for the hooks: the test run ends once the main turn's Stop has come
(it waits for a file, `test_run_after`, that the test's own Stop handler
makes), and the helper ends while the test run's report has its turn, before
that turn's Stop. The helper's report then comes in the last turn, which
ends with the summary.
"""

import http.server
import json
import shlex
import threading

MAIN_MARK = "TUFTKINS-E2E-MAIN"
HELPER_MARK = "TUFTKINS-E2E-HELPER"
SUMMARY = "Wrote hello.py and its tests; they pass."
PLAN = {"total": 3, "done": 2, "current": "Tidy up"}


def main_script(project, test_run_after=None):
    """The main conversation's tool calls, one reply each, in order; the test
    run in the background starts its tests once `test_run_after` exists (for
    a minute at most), when given."""
    waits = ""
    if test_run_after:
        waits = "for i in $(seq 600); do [ -e %s ] && break; sleep 0.1; done; " % shlex.quote(test_run_after)
    return [
        ("Write", {"file_path": f"{project}/hello.py", "content": "def hello():\n    return 'hi'\n"}),
        ("Write", {"file_path": f"{project}/test_hello.py",
                   "content": "import unittest\nimport hello\n\n\nclass T(unittest.TestCase):\n"
                              "    def test_hello(self):\n        self.assertEqual(hello.hello(), 'hi')\n"}),
        ("Bash", {"command": "python3 -m unittest discover -s . -p 'test_*.py'", "description": "Run the tests"}),
        ("Bash", {"command": waits + "python3 -m unittest test_missing", "description": "Run the slow tests",
                  "run_in_background": True}),
        ("Bash", {"command": "ls no-such-file", "description": "List a missing file"}),
        ("Agent", {"description": "Look around", "prompt": HELPER_MARK + " look at the project",
                   "subagent_type": "general-purpose", "run_in_background": True}),
        ("ToolSearch", {"query": "select:mcp__tuftkins__plan"}),
        ("mcp__tuftkins__plan", PLAN),
    ]


def texts(content):
    if isinstance(content, str):
        return [content]
    return [b.get("text", "") for b in content if isinstance(b, dict) and b.get("type") == "text"]


def tool_results(messages):
    """Each tool result of the conversation, by its tool use's id."""
    found = {}
    for message in messages:
        content = message.get("content")
        if message.get("role") != "user" or not isinstance(content, list):
            continue
        for block in content:
            if isinstance(block, dict) and block.get("type") == "tool_result":
                value = block.get("content")
                found[block.get("tool_use_id")] = "".join(texts(value)) if isinstance(value, list) else str(value)
    return found


class Script:
    """What the stand-in has served, for the test to check."""

    def __init__(self, project, test_run_after=None):
        self.project = project
        self.calls = main_script(project, test_run_after)
        self.lock = threading.Condition()
        self.test_reported = False
        self.results = {}
        self.notified = False
        self.requests = 0
        # Called before the helper's report back is answered.
        self.before_notification = lambda: None
        # Called when the test run's report has its turn, once the helper
        # has been let end, before that turn is answered: the helper's end
        # must come before the turn's Stop.
        self.before_test_report_answered = lambda: None
        # The calls of the turn that a background task's report starts, one
        # reply each, once the main calls are answered (the agent fixing
        # what a failed test run in the background reported).
        self.report_calls = []
        # The id of the `plan` call, whose result the test reads.
        self.plan_call = "toolu_main_%d" % next(i for i, c in enumerate(self.calls) if c[0].endswith("__plan"))
        # The client reports each background task's end with the id of the
        # call that started it: only the helper's report ends the script.
        self.helper_report = "<tool-use-id>toolu_main_%d</tool-use-id>" % next(
            i for i, c in enumerate(self.calls) if c[0] == "Agent")
        self.test_report = "<tool-use-id>toolu_main_%d</tool-use-id>" % next(
            i for i, c in enumerate(self.calls) if c[0] == "Bash" and c[1].get("run_in_background"))

    def reply(self, body):
        messages = body.get("messages") or []
        first = " ".join(texts(messages[0].get("content", ""))) if messages else ""
        with self.lock:
            self.requests += 1
            self.results.update(tool_results(messages))
        if HELPER_MARK in first:
            return self.helper(messages)
        if MAIN_MARK not in first:
            return [("text", "Noted.")]
        said = [t for m in messages if m.get("role") == "user" for t in texts(m.get("content", ""))]
        if any(self.helper_report in t for t in said):
            self.before_notification()
            with self.lock:
                self.notified = True
            return [("text", SUMMARY + "\n\nThe helper found nothing more to do.")]
        # The client may trim earlier turns: what was answered is kept here.
        with self.lock:
            step = next((i for i in range(len(self.calls)) if "toolu_main_%d" % i not in self.results), None)
        if step is not None:
            name, arguments = self.calls[step]
            return [("tool_use", "toolu_main_%d" % step, name, arguments)]
        if self.report_calls and any("<task-notification>" in t for t in said):
            with self.lock:
                step = next((i for i in range(len(self.report_calls)) if "toolu_fix_%d" % i not in self.results),
                            None)
            if step is not None:
                name, arguments = self.report_calls[step]
                return [("tool_use", "toolu_fix_%d" % step, name, arguments)]
        reported = any(self.test_report in t for t in said)
        with self.lock:
            self.test_reported = self.test_reported or reported
            self.lock.notify_all()
        if reported:
            self.before_test_report_answered()
        return [("text", "A helper still looks around; I will report when it is back.")]

    def helper(self, messages):
        if "toolu_helper_0" not in self.results:
            return [("tool_use", "toolu_helper_0", "Bash", {"command": "ls", "description": "List the files"})]
        # The helper outlives the main turn: it answers once the test run's
        # report has its turn.
        with self.lock:
            self.lock.wait_for(lambda: self.test_reported, timeout=60)
        return [("text", "The project holds hello.py.")]


def events(model, blocks):
    """The stream of server-sent events of one assistant message."""
    stop = "tool_use" if any(b[0] == "tool_use" for b in blocks) else "end_turn"
    message = {"id": "msg_standin", "type": "message", "role": "assistant", "model": model, "content": [],
               "stop_reason": None, "stop_sequence": None, "usage": {"input_tokens": 10, "output_tokens": 1}}
    yield "message_start", {"type": "message_start", "message": message}
    for index, block in enumerate(blocks):
        if block[0] == "text":
            yield "content_block_start", {"type": "content_block_start", "index": index,
                                          "content_block": {"type": "text", "text": ""}}
            yield "content_block_delta", {"type": "content_block_delta", "index": index,
                                          "delta": {"type": "text_delta", "text": block[1]}}
        else:
            _, ident, name, arguments = block
            yield "content_block_start", {"type": "content_block_start", "index": index,
                                          "content_block": {"type": "tool_use", "id": ident, "name": name,
                                                            "input": {}}}
            yield "content_block_delta", {"type": "content_block_delta", "index": index,
                                          "delta": {"type": "input_json_delta",
                                                    "partial_json": json.dumps(arguments)}}
        yield "content_block_stop", {"type": "content_block_stop", "index": index}
    yield "message_delta", {"type": "message_delta", "delta": {"stop_reason": stop, "stop_sequence": None},
                            "usage": {"output_tokens": 20}}
    yield "message_stop", {"type": "message_stop"}


def whole_message(model, blocks):
    content = []
    for block in blocks:
        if block[0] == "text":
            content.append({"type": "text", "text": block[1]})
        else:
            content.append({"type": "tool_use", "id": block[1], "name": block[2], "input": block[3]})
    stop = "tool_use" if any(b[0] == "tool_use" for b in blocks) else "end_turn"
    return {"id": "msg_standin", "type": "message", "role": "assistant", "model": model, "content": content,
            "stop_reason": stop, "stop_sequence": None, "usage": {"input_tokens": 10, "output_tokens": 20}}


def answer_json(handler, status, document):
    """Answers a request of an http.server handler with a JSON document."""
    data = json.dumps(document, separators=(",", ":")).encode()
    handler.send_response(status)
    handler.send_header("Content-Type", "application/json")
    handler.send_header("Content-Length", str(len(data)))
    handler.end_headers()
    handler.wfile.write(data)


def serve(script):
    """Starts the stand-in on a free loopback port; the server and its port."""

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def do_POST(self):  # noqa: N802 - the library's name
            length = int(self.headers.get("Content-Length") or 0)
            try:
                body = json.loads(self.rfile.read(length) or b"{}")
            except ValueError:
                body = {}
            if not self.path.startswith("/v1/messages") or self.path.startswith("/v1/messages/count_tokens"):
                self.answer(200, {"input_tokens": 10} if "count_tokens" in self.path else {})
                return
            blocks = script.reply(body)
            model = str(body.get("model") or "stand-in")
            if not body.get("stream"):
                self.answer(200, whole_message(model, blocks))
                return
            self.send_response(200)
            self.send_header("Content-Type", "text/event-stream")
            self.send_header("Cache-Control", "no-cache")
            self.send_header("Connection", "close")
            self.end_headers()
            for name, data in events(model, blocks):
                self.wfile.write(("event: %s\ndata: %s\n\n" % (name, json.dumps(data))).encode())
            self.wfile.flush()
            self.close_connection = True

        def do_GET(self):  # noqa: N802
            self.answer(404, {"type": "error", "error": {"type": "not_found_error", "message": "stand-in"}})

        def answer(self, status, document):
            answer_json(self, status, document)

        def log_message(self, *args):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, server.server_address[1]
