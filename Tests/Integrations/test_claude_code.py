"""The shipped Claude Code integration: the hook's parameters and time
bounds, the installer against fixture settings files, and the MCP entry
answering recorded JSON-RPC requests."""

import http.server
import importlib.util
import io
import json
import os
import shlex
import shutil
import socket
import stat
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.parse
from pathlib import Path

SOURCE = Path(os.environ.get("TUFTKINS_SOURCE_DIR", Path(__file__).resolve().parents[2]))
INTEGRATION = SOURCE / "Integrations" / "claude-code"


def load(name):
    found = importlib.util.spec_from_file_location(name, INTEGRATION / (name + ".py"))
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module


# The tool server takes the hook's owner check from beside it, as installed.
sys.path.insert(0, str(INTEGRATION))
hook = load("tuftkins_hook")
mcp = load("tuftkins_mcp")
installer = load("install")


def tool_server_on(port):
    """The tool server as the client starts it, but talking to `port` instead
    of the program's own 47920, which a test cannot hold."""
    return [sys.executable, "-c",
            "import sys; sys.path.insert(0, %r); import tuftkins_mcp; tuftkins_mcp.PORT = %d; "
            "sys.exit(tuftkins_mcp.main())" % (str(INTEGRATION), port)]


class FakeApp:
    """A control server on a free loopback port that records each request
    and answers with a fixed status and body."""

    def __init__(self, status=200, body='{"ok":true}'):
        self.requests = []
        app = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_POST(self):  # noqa: N802 - the library's name
                app.requests.append((self.path, dict(self.headers)))
                data = body.encode()
                self.send_response(status)
                self.send_header("Content-Type", "application/json")
                self.send_header("Content-Length", str(len(data)))
                self.end_headers()
                self.wfile.write(data)

            def log_message(self, *args):
                pass

        self.server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
        self.port = self.server.server_address[1]
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def queries(self):
        return [dict(urllib.parse.parse_qsl(urllib.parse.urlsplit(p).query)) for p, _ in self.requests]

    def close(self):
        self.server.shutdown()
        self.server.server_close()


class HookParameters(unittest.TestCase):
    def setUp(self):
        self.cache = tempfile.TemporaryDirectory()
        self.env = {"XDG_CACHE_HOME": self.cache.name}
        self.saved = {k: os.environ.get(k) for k in self.env}
        os.environ.update(self.env)

    def tearDown(self):
        for k, v in self.saved.items():
            if v is None:
                os.environ.pop(k, None)
            else:
                os.environ[k] = v
        self.cache.cleanup()

    def event(self, name, **fields):
        data = {"session_id": "s1", "cwd": "/home/u/proj", "hook_event_name": name}
        data.update(fields)
        return hook.parameters(data)

    def test_a_helper_counts_when_it_starts_and_not_again_when_its_call_returns(self):
        started = self.event("SubagentStart", agent_id="a1", agent_type="general")
        self.assertEqual((started["event"], started["tool"]), ("tool", "Task"))
        for tool in ("Task", "Agent"):
            self.assertIsNone(self.event("PostToolUse", tool_name=tool, tool_input={}))
        self.assertEqual(self.event("SubagentStop", agent_id="a1")["event"], "helperdone")

    def test_one_request_is_one_start_and_one_done_though_a_helper_or_a_shell_outlives_its_turn(self):
        # What the real client fires when a background helper ends after the
        # main turn: Stop (helper running), SubagentStop, a task-notification
        # turn, Stop.
        helper = {"id": "a1", "type": "subagent", "status": "running", "description": "Look", "agent_type": "x"}
        shell = {"id": "b1", "type": "shell", "status": "running", "description": "Serve"}
        sent = [self.event(name, **fields) for name, fields in [
            ("UserPromptSubmit", {"prompt": "Write hello.py"}),
            ("Stop", {"last_assistant_message": "Started a helper.", "background_tasks": [helper]}),
            ("SubagentStop", {"agent_id": "a1", "background_tasks": [helper]}),
            ("UserPromptSubmit", {"prompt": "<task-notification>\n<task-id>a1</task-id>\n"}),
            ("Stop", {"last_assistant_message": "All done.", "background_tasks": []}),
        ]]
        self.assertEqual([p and p["event"] for p in sent], ["start", None, "helperdone", None, "done"])
        self.assertEqual(sent[-1]["summary"], "All done.")
        # A shell left running in the background (a server, a slow build)
        # does not hold the request open, and the turn that reports its end
        # is shown as a turn of the request, not a second one.
        sent = [self.event(name, session_id="s2", **fields) for name, fields in [
            ("UserPromptSubmit", {"prompt": "Build it"}),
            ("Stop", {"last_assistant_message": "Building.", "background_tasks": [shell, dict(helper, status="completed")]}),
            ("UserPromptSubmit", {"prompt": "<task-notification>\n<task-id>b1</task-id>\n"}),
            ("Stop", {"last_assistant_message": "The build failed.", "background_tasks": []}),
            ("UserPromptSubmit", {"prompt": "Fix it"}),
            ("Stop", {"last_assistant_message": "Fixed.", "background_tasks": "garbage"}),
        ]]
        self.assertEqual([p and (p["event"], p.get("turn")) for p in sent],
                         [("start", None), ("done", None), ("start", "report"), ("done", "report"),
                          ("start", None), ("done", None)])

    def test_a_request_with_a_helper_and_a_test_run_in_the_background_ends_once_with_its_summary_in_every_order(self):
        # The real client's events for one request whose main turn leaves a
        # helper (a1) and a test run (b1) working in the background: each
        # task's end is reported in a turn of its own, or inside a turn at
        # work, or with the other's in one turn; the helper's end (its
        # SubagentStop, and its leaving the Stop's background_tasks) comes
        # before or after the other turn's Stop.
        helper = {"id": "a1", "type": "subagent", "status": "running", "description": "Look",
                  "agent_type": "general-purpose"}
        shell = {"id": "b1", "type": "shell", "status": "running", "description": "Run the slow tests",
                 "command": "pytest -q"}

        def report(task, status, tool):
            return ("UserPromptSubmit", {"prompt": "<task-notification>\n<task-id>%s</task-id>\n<tool-use-id>%s"
                                                   "</tool-use-id>\n<status>%s</status>\n</task-notification>"
                                                   % (task, tool, status)})

        request = ("UserPromptSubmit", {"prompt": "Write hello.py and test it"})
        launch = ("PostToolUse", {"tool_name": "Agent", "tool_input": {"run_in_background": True},
                                  "tool_response": {"isAsync": True, "status": "async_launched", "agentId": "a1"}})
        main_stop = ("Stop", {"last_assistant_message": "A helper still looks around.",
                              "background_tasks": [shell, helper]})
        helper_ended = ("SubagentStop", {"agent_id": "a1", "agent_type": "general-purpose",
                                         "background_tasks": [helper]})
        helper_report = report("a1", "completed", "toolu_5")
        test_report = report("b1", "failed", "toolu_3")

        def stop(message, *tasks):
            return ("Stop", {"last_assistant_message": message, "background_tasks": list(tasks)})

        # (order, the events after the request up to the Stop that ends it, the events after that)
        cases = [
            ("the test run's report inside the main turn",
             [launch, test_report, stop("A helper still looks around.", helper), helper_ended, helper_report,
              stop("All done.")], []),
            ("each report in a turn of its own, the helper ending after the first",
             [launch, main_stop, test_report, stop("Still looking.", helper), helper_ended, helper_report,
              stop("All done.")], []),
            ("the helper ending in the test run's report turn, before its Stop",
             [launch, main_stop, test_report, helper_ended, stop("Still looking."), helper_report,
              stop("All done.")], []),
            ("both reports in one turn",
             [launch, main_stop, helper_ended, test_report, helper_report, stop("All done.")], []),
            ("the helper's report first",
             [launch, main_stop, helper_ended, helper_report, stop("All done.", shell)],
             [test_report, stop("The slow tests failed.")]),
            ("the helper ending inside the main turn, its report in the next",
             [launch, helper_ended, stop("A helper still looks around.", shell), helper_report,
              stop("All done.", shell)], [test_report, stop("The slow tests failed.")]),
            # The launch's hook runs in the background: it may come after the report.
            ("the launch's hook after the helper's report",
             [main_stop, helper_ended, test_report, helper_report, launch, stop("All done.")], []),
        ]
        for number, (order, events, after) in enumerate(cases):
            with self.subTest(order):
                session = "s%d" % number
                sent = [self.event(name, session_id=session, **fields) for name, fields in [request, *events, *after]]
                posted = [(p["event"], p.get("summary")) for p in sent
                          if p and p["event"] in ("start", "done") and "turn" not in p]
                self.assertEqual(posted, [("start", None), ("done", "All done.")])
                self.assertEqual(sent[len(events)] and sent[len(events)]["event"], "done")
                # A report after the request's end is a turn of its own, shown.
                self.assertEqual([p and (p["event"], p.get("turn")) for p in sent[len(events) + 1:]],
                                 [("start", "report"), ("done", "report")] if after else [])
                # Nothing of the request holds the next one open.
                again = [self.event(name, session_id=session, **fields)
                         for name, fields in [("UserPromptSubmit", {"prompt": "And once more"}), stop("Once more.")]]
                self.assertEqual([p and (p["event"], p.get("summary")) for p in again],
                                 [("start", None), ("done", "Once more.")])
        # A helper left behind holds no later request open: one of an agent
        # killed while it worked (a new agent resumes the session), or one
        # whose report's hook did not run (the agent ends a hook that overruns
        # its time-out on a busy machine).
        for left, events in [("killed", [launch, ("SessionStart", {"source": "resume"})]),
                             ("unreported", [launch, main_stop, helper_ended, stop("Still looking.")])]:
            with self.subTest(left):
                sent = [self.event(name, session_id=left, **fields) for name, fields in
                        [request, *events, ("UserPromptSubmit", {"prompt": "Go on"}), stop("Went on.")]]
                self.assertEqual([p and (p["event"], p.get("summary")) for p in sent[-2:]],
                                 [("start", None), ("done", "Went on.")])

    def test_the_turn_a_report_starts_after_the_requests_end_is_sent_as_a_turn_of_that_request(self):
        report = "<task-notification>\n<task-id>b1</task-id>\n<status>failed</status>\n</task-notification>"
        sent = [self.event(name, **fields) for name, fields in [
            ("UserPromptSubmit", {"prompt": "Test it"}),
            ("Stop", {"last_assistant_message": "The slow tests run.", "background_tasks": []}),
            ("UserPromptSubmit", {"prompt": report}),
            ("PostToolUse", {"tool_name": "Edit", "tool_input": {"file_path": "/home/u/proj/a.py"}}),
            ("PostToolUseFailure", {"tool_name": "Bash", "tool_input": {"command": "pytest -q"},
                                    "error": "Exit code 1"}),
            ("Stop", {"last_assistant_message": "Still failing.", "background_tasks": []}),
            # A Stop with no turn of either kind open ends nothing.
            ("Stop", {"last_assistant_message": "Again.", "background_tasks": []}),
            ("UserPromptSubmit", {"prompt": "Fix it for good"}),
            ("Stop", {"last_assistant_message": "Fixed.", "background_tasks": []}),
        ]]
        self.assertEqual([p and (p["event"], p.get("turn"), p.get("kind")) for p in sent],
                         [("start", None, None), ("done", None, None), ("start", "report", None),
                          ("tool", None, None), ("toolfail", None, "test"), ("done", "report", None), None,
                          ("start", None, None), ("done", None, None)])

    def test_a_sessions_notes_go_with_its_end_and_old_ones_are_pruned(self):
        def notes():
            found = {}
            for folder in Path(self.cache.name, "tuftkins").iterdir():
                found[folder.name] = sorted(p.name for p in folder.iterdir())
            return {folder: names for folder, names in found.items() if names}

        helper = {"id": "a1", "type": "subagent", "status": "running", "agent_type": "x"}
        for session in ("ended", "killed"):
            for name, fields in [
                ("UserPromptSubmit", {"prompt": "Plan it"}),
                ("PostToolUse", {"tool_name": "TaskCreate", "tool_input": {"subject": "One"},
                                 "tool_response": {"task": {"id": "1"}}}),
                ("PostToolUse", {"tool_name": "Bash", "tool_input": {"command": "pytest", "run_in_background": True},
                                 "tool_response": {"backgroundTaskId": "b1"}}),
                ("Stop", {"last_assistant_message": "Started.", "background_tasks": [helper]}),
                ("UserPromptSubmit", {"prompt": "<task-notification>\n<task-id>a1</task-id>\n"}),
                ("Stop", {"last_assistant_message": "Done.", "background_tasks": []}),
                ("UserPromptSubmit", {"prompt": "<task-notification>\n<task-id>b9</task-id>\n"}),
            ]:
                self.event(name, session_id=session, **fields)
        killed = {folder: [hook.cache_file(folder, "killed").rpartition("/")[2]] for folder in hook.SESSION_FOLDERS}
        self.assertEqual(notes(), {folder: sorted(names + [hook.cache_file(folder, "ended").rpartition("/")[2]])
                                   for folder, names in killed.items()})
        self.event("SessionEnd", session_id="ended", reason="prompt_input_exit")
        self.assertEqual(notes(), killed)
        # A session whose end never came: pruned once its notes are old.
        repository = Path(hook.repository_file("/home/u/proj"))
        repository.parent.mkdir(parents=True)
        repository.write_text("{}")
        hook.prune_cache(time.time() + hook.SESSION_NOTES_KEPT - 60)
        self.assertEqual(notes(), dict(killed, repositories=[repository.name]))
        hook.prune_cache(time.time() + hook.SESSION_NOTES_KEPT + 60)
        self.assertEqual(notes(), {"repositories": [repository.name]})

    def test_a_test_run_in_the_background_counts_once_when_its_result_comes(self):
        def notification(task, status):
            return {"session_id": "s1", "hook_event_name": "UserPromptSubmit",
                    "prompt": "<task-notification>\n<task-id>%s</task-id>\n<tool-use-id>toolu_1</tool-use-id>\n"
                              "<status>%s</status>\n<summary>Background command \"Run\" ended</summary>\n"
                              "</task-notification>" % (task, status)}

        def counted(task, status):
            notified = notification(task, status)
            self.assertIsNone(hook.parameters(notified), "a report starts no new request")
            posts = hook.test_run_results("s1", hook.notified_tasks(notified), {"session": "s1"}, time.monotonic())
            return [(p["event"], p["tool"], p["kind"]) for p in posts]

        # (command run in the background, its result, what counts then)
        cases = [
            ("pytest -q", "failed", [("toolfail", "Bash", "test")]),
            ("npm test", "completed", [("tool", "Bash", "test")]),
            ("cargo test", "killed", []),
            ("npm start", "failed", []),
        ]
        for number, (command, status, expected) in enumerate(cases):
            task = "b%d" % number
            launched = self.event("PostToolUse", tool_name="Bash",
                                  tool_input={"command": command, "run_in_background": True},
                                  tool_response={"stdout": "", "backgroundTaskId": task})
            # Its start is a tool use, and no test run yet.
            self.assertEqual((launched["event"], launched["tool"], launched.get("kind")), ("tool", "Bash", None))
            self.assertEqual(counted(task, status), expected, command)
            self.assertEqual(counted(task, status), [], "%s counts once" % command)
        self.assertEqual(self.event("PostToolUse", tool_name="Bash", tool_input={"command": "pytest -q"},
                                    tool_response={"stdout": "1 passed"}).get("kind"), "test")

    def test_a_session_start_says_how_it_began(self):
        self.assertEqual(self.event("SessionStart", cwd=self.cache.name, source="fork")["source"], "fork")
        self.assertNotIn("source", self.event("SessionStart", cwd=self.cache.name))
        self.assertNotIn("source", self.event("UserPromptSubmit", prompt="hi", source="fork"))

    def test_the_agent_is_the_parent_or_the_shell_running_the_hooks_command_lines_parent(self):
        show = "import sys; sys.path.insert(0, %r); import tuftkins_hook; print(tuftkins_hook.agent_pid())" % (
            str(INTEGRATION))
        direct = [sys.executable, "-S", "-c", show]
        cases = [
            (direct, "this test"),
            # The agent runs a hook's command in a shell that names the hook.
            (["sh", "-c", shlex.join(direct + ["tuftkins_hook.py"]) + " || true"], "this test"),
            # A shell of the user's own, whose command names no hook, is the agent's.
            (["sh", "-c", shlex.join(direct) + " || true"], "the shell"),
        ]
        for command, agent in cases:
            with subprocess.Popen(command, stdout=subprocess.PIPE, text=True) as child:
                out = child.communicate(timeout=30)[0]
            expected = os.getpid() if agent == "this test" else child.pid
            self.assertEqual(int(out), expected, command)
        self.assertEqual(self.event("Stop")["agent"], str(os.getppid()))

    def test_task_events_send_the_whole_plans_counts(self):
        cases = [
            ("TaskCreated", {"task_id": "1", "task_subject": "Write parser"}, ("1", "0")),
            ("TaskCreated", {"task_id": "2", "task_subject": "Test parser"}, ("2", "0")),
            ("TaskCompleted", {"task_id": "1", "task_subject": "Write parser"}, ("2", "1")),
            ("TaskCompleted", {"task_id": "2"}, ("2", "2")),
        ]
        for name, fields, counts in cases:
            params = self.event(name, **fields)
            self.assertEqual(params["event"], "tool", name)
            self.assertEqual((params["todos"], params["done"]), counts, (name, fields))

    def test_task_tool_calls_send_the_counts_too_and_meet_the_events_of_the_same_task(self):
        created = self.event("PostToolUse", tool_name="TaskCreate", tool_input={"subject": "Ship it"},
                             tool_response={"task": {"id": "7", "subject": "Ship it"}})
        self.assertEqual((created["todos"], created["done"]), ("1", "0"))
        # The event of the same task is neither a second task nor a second tool use.
        self.assertIsNone(self.event("TaskCreated", task_id="7", task_subject="Ship it"))
        updated = self.event("PostToolUse", tool_name="TaskUpdate", tool_input={"taskId": "7", "status": "completed"})
        self.assertEqual((updated["todos"], updated["done"]), ("1", "1"))
        deleted = self.event("PostToolUse", tool_name="TaskUpdate", tool_input={"taskId": "7", "status": "deleted"})
        self.assertEqual((deleted["todos"], deleted["done"]), ("0", "0"))

    def test_a_task_made_or_finished_counts_once_whichever_way_arrives_first(self):
        create_call = ("PostToolUse", {"tool_name": "TaskCreate", "tool_input": {"subject": "Ship it"},
                                       "tool_response": {"task": {"id": "7", "subject": "Ship it"}}})
        create_call_no_id = ("PostToolUse", {"tool_name": "TaskCreate", "tool_input": {"subject": "Ship it"},
                                             "tool_response": {}})
        created = ("TaskCreated", {"task_id": "7", "task_subject": "Ship it"})
        finish_call = ("PostToolUse", {"tool_name": "TaskUpdate",
                                       "tool_input": {"taskId": "7", "status": "completed"}})
        finished = ("TaskCompleted", {"task_id": "7", "task_subject": "Ship it"})
        reopen_call = ("PostToolUse", {"tool_name": "TaskUpdate",
                                       "tool_input": {"taskId": "7", "status": "in_progress"}})
        edit_call = ("PostToolUse", {"tool_name": "TaskUpdate",
                                     "tool_input": {"taskId": "7", "description": "and tell"}})
        # Each step: what the hook sends, the plan's (todos, done), or None
        # for nothing sent.
        cases = {
            "tool call first": [(create_call, ("1", "0")), (created, None),
                                (finish_call, ("1", "1")), (finished, None)],
            "event first": [(created, ("1", "0")), (create_call, None),
                            (finished, ("1", "1")), (finish_call, None)],
            "a call without the id meets its event by subject": [(created, ("1", "0")), (create_call_no_id, None),
                                                                 (finished, ("1", "1"))],
            "finished, reopened, finished again": [(create_call, ("1", "0")), (finished, ("1", "1")),
                                                   (reopen_call, ("1", "0")), (finish_call, ("1", "1")),
                                                   (finished, None)],
            "other updates are tool calls of their own": [(create_call, ("1", "0")), (edit_call, ("1", "0")),
                                                          (edit_call, ("1", "0"))],
            "a second task of the same subject is a task of its own": [
                (created, ("1", "0")), (create_call_no_id, None), (create_call_no_id, ("2", "0")),
                (("TaskCreated", {"task_id": "8", "task_subject": "Ship it"}), None),
                (("TaskCompleted", {"task_id": "8", "task_subject": "Ship it"}), ("2", "1")),
                (finish_call, ("2", "2"))],
            "two calls without ids, then their events": [
                (create_call_no_id, ("1", "0")), (create_call_no_id, ("2", "0")), (created, None),
                (("TaskCreated", {"task_id": "8", "task_subject": "Ship it"}), None),
                (finish_call, ("2", "1"))],
        }
        for number, (what, steps) in enumerate(cases.items()):
            for step, ((name, fields), expected) in enumerate(steps):
                params = self.event(name, session_id="case%d" % number, **fields)
                sent = None if params is None else (params["todos"], params["done"])
                self.assertEqual(sent, expected, "%s, step %d" % (what, step + 1))
                if params is not None:
                    self.assertEqual(params["event"], "tool")

    def test_sessions_keep_their_own_tasks(self):
        self.event("TaskCreated", task_id="1", task_subject="A")
        other = hook.parameters({"session_id": "s2", "hook_event_name": "TaskCreated", "task_id": "1"})
        self.assertEqual((other["todos"], other["done"]), ("1", "0"))

    def test_todowrite_still_sends_its_list(self):
        params = self.event("PostToolUse", tool_name="TodoWrite",
                            tool_input={"todos": [{"status": "completed"}, {"status": "pending"}]})
        self.assertEqual((params["todos"], params["done"]), ("2", "1"))

    def test_a_session_id_never_names_a_file_outside_the_cache(self):
        path = hook.task_file("../../etc/passwd")
        self.assertEqual(Path(path).parent, Path(self.cache.name) / "tuftkins" / "tasks")


def wait_until(condition, what, seconds=30):
    end = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > end:
            raise AssertionError("waited %d s for %s" % (seconds, what))
        time.sleep(0.02)


def run_hook(event, url=None, **env):
    """The hook run as the agent runs it, in this process: the event on its
    standard input, `env` set in the environment (None unsets) and `url` as
    the app's address."""
    saved_env = {k: os.environ.get(k) for k in env}
    saved = (hook.URL, sys.stdin)
    for k, v in env.items():
        if v is None:
            os.environ.pop(k, None)
        else:
            os.environ[k] = v
    hook.URL = url or hook.URL
    sys.stdin = io.StringIO(json.dumps(event))
    try:
        return hook.main()
    finally:
        hook.URL, sys.stdin = saved
        for k, v in saved_env.items():
            if v is None:
                os.environ.pop(k, None)
            else:
                os.environ[k] = v


def socket_owner(client_port, server_port):
    """Who the socket tables say holds the client's end of a connection, as
    the app asks when it takes the connection: None once no process holds
    it (a closed socket no longer tells whose it was)."""
    for table in ("/proc/net/tcp", "/proc/net/tcp6"):
        for fields in [line.split() for line in Path(table).read_text().splitlines()[1:]]:
            local, remote = fields[1].rpartition(":")[2], fields[2].rpartition(":")[2]
            if (int(local, 16), int(remote, 16)) == (client_port, server_port) and fields[9] != "0":
                return int(fields[7])
    return None


class StoppedApp:
    """A listener that takes no connection until `wake`, as the app does
    while it is stopped (Ctrl-Z in its terminal): the kernel still accepts
    connections into its queue."""

    def __init__(self):
        self.listener = socket.socket()
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(8)
        self.port = self.listener.getsockname()[1]
        self.url = "http://127.0.0.1:%d/claude" % self.port

    def wake(self):
        """Takes the first waiting connection as the app does: whose it is,
        and the request it brings, answered."""
        self.listener.settimeout(10)
        connection, (_, client_port) = self.listener.accept()
        with connection:
            owner = socket_owner(client_port, self.port)
            connection.settimeout(10)
            request = b""
            while b"\r\n\r\n" not in request:
                request += connection.recv(4096)
            connection.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: 11\r\n\r\n{\"ok\":true}")
        line = request.split(b"\r\n")[0].decode()
        return owner, dict(urllib.parse.parse_qsl(urllib.parse.urlsplit(line.split(" ")[1]).query))

    def close(self):
        self.listener.close()


def fake_git(folder, script):
    """A `git` on the PATH that runs `script` (sh) and then the real git."""
    bin_dir = Path(folder) / "bin"
    bin_dir.mkdir(exist_ok=True)
    real = shutil.which("git")
    (bin_dir / "git").write_text("#!/bin/sh\n%s\nexec %s \"$@\"\n" % (script, shlex.quote(real)))
    (bin_dir / "git").chmod(0o755)
    return "%s:%s" % (bin_dir, os.environ.get("PATH", ""))


def git(repo, *args):
    subprocess.run(["git", "-C", str(repo), "-c", "user.name=T", "-c", "user.email=t@example.com", *args],
                   check=True, capture_output=True)


def commit(repo, count):
    for _ in range(count):
        git(repo, "commit", "-q", "--allow-empty", "-m", "c")


class HookBounds(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)
        self.cache = self.folder.name + "/cache"
        saved = os.environ.get("XDG_CACHE_HOME")
        os.environ["XDG_CACHE_HOME"] = self.cache
        self.addCleanup(lambda: os.environ.pop("XDG_CACHE_HOME") if saved is None
                        else os.environ.update(XDG_CACHE_HOME=saved))

    def test_every_text_reaches_the_app_as_it_was_written(self):
        app = FakeApp()
        try:
            params = {"event": "done", "project": "my proj/é", "summary": "100% & done = ✓ ?#+ \"quoted\""}
            hook.await_answer(hook.post(params, url="http://127.0.0.1:%d/claude" % app.port))
            self.assertEqual(app.queries(), [params])
            self.assertTrue(app.requests[0][0].startswith("/claude?"), app.requests[0][0])
        finally:
            app.close()

    def test_a_stopped_app_and_a_slow_git_cost_the_agent_no_wait_of_theirs(self):
        app = StoppedApp()
        self.addCleanup(app.close)
        path = fake_git(self.folder.name, "sleep 10")
        began = time.monotonic()
        status = run_hook({"session_id": "s", "hook_event_name": "SessionStart"}, app.url, PATH=path,
                          CLAUDE_PROJECT_DIR=self.folder.name)
        took = time.monotonic() - began
        self.assertEqual(status, 0)
        # Before, the hook waited half a second for git and a second for the
        # app's answer; now only for the request to be sent.
        self.assertLess(took, 0.5)
        owner, query = app.wake()
        self.assertEqual(query["event"], "start")

    def test_a_request_sent_while_the_app_is_stopped_is_still_its_users_when_the_app_wakes(self):
        app = StoppedApp()
        self.addCleanup(app.close)
        run_hook({"session_id": "s", "hook_event_name": "Stop", "last_assistant_message": "Done."}, app.url)
        owner, query = app.wake()
        # The app hears only its own user: a request whose socket no one
        # holds any more would be refused.
        self.assertEqual(owner, os.geteuid())
        self.assertEqual((query["event"], query["summary"]), ("done", "Done."))

    def test_a_noted_test_runs_result_is_sent_before_the_agent_goes_on(self):
        # Sent from the background, it could reach the app after the turn's
        # Stop, and after the session's end, which the agent may reach first.
        sent = []
        saved = (hook.post, hook.in_background)
        hook.post, hook.in_background = lambda params, *a, **k: sent.append(params), lambda work: None
        try:
            run_hook({"session_id": "s", "hook_event_name": "PostToolUse", "tool_name": "Bash",
                      "tool_input": {"command": "pytest -q", "run_in_background": True},
                      "tool_response": {"stdout": "", "backgroundTaskId": "b1"}})
            sent.clear()
            run_hook({"session_id": "s", "hook_event_name": "UserPromptSubmit",
                      "prompt": "<task-notification>\n<task-id>b1</task-id>\n<status>failed</status>\n"
                                "</task-notification>"})
        finally:
            hook.post, hook.in_background = saved
        self.assertEqual([(p["event"], p["tool"], p["kind"]) for p in sent], [("toolfail", "Bash", "test")])

    def test_git_that_could_not_start_at_a_session_start_is_not_started_again(self):
        # Each start costs the waiting agent a failed spawn per question.
        started = []

        class Counted(hook.RepositoryFacts):
            def __init__(self, root):
                started.append(root)
                super().__init__(root)

        saved = (hook.RepositoryFacts, hook.post, hook.in_background)
        hook.RepositoryFacts, hook.post, hook.in_background = Counted, lambda *a, **k: None, lambda work: None
        try:
            self.assertEqual(run_hook({"session_id": "s", "hook_event_name": "SessionStart"},
                                      CLAUDE_PROJECT_DIR="/nonexistent/project"), 0)
        finally:
            hook.RepositoryFacts, hook.post, hook.in_background = saved
        self.assertEqual(started, ["/nonexistent/project"])

    def repository(self, commits):
        repo = Path(self.folder.name) / "repo"
        repo.mkdir()
        git(repo, "init", "-q")
        commit(repo, commits)
        return repo

    def test_a_session_start_counts_only_the_commits_since_the_head_it_kept(self):
        repo = self.repository(3)
        asked = Path(self.folder.name) / "asked"
        path = fake_git(self.folder.name, 'echo "$3" >> %s' % shlex.quote(str(asked)))

        def start():
            asked.write_text("")
            saved = os.environ["PATH"]
            os.environ["PATH"] = path
            try:
                facts = hook.RepositoryFacts(str(repo))
                facts.finish()
                return facts.facts(), asked.read_text().split()
            finally:
                os.environ["PATH"] = saved

        def forget_head():
            with hook.Kept(hook.repository_file(str(repo))) as kept:
                kept["head"] = "f" * 40

        # Each step: what changes the repository, then the count sent and
        # the questions git was asked (by their first word after -C ROOT).
        steps = [
            ("the first start counts everything", lambda: None, "3", ["rev-parse", "rev-list", "log"]),
            ("nothing new", lambda: None, "3", ["rev-parse"]),
            ("two new commits", lambda: commit(repo, 2), "5", ["rev-parse", "rev-list"]),
            ("a rewritten history", lambda: (git(repo, "reset", "-q", "--hard", "HEAD~2"), commit(repo, 1)),
             "4", ["rev-parse", "rev-list"]),
            ("a kept head that is gone", forget_head, "4", ["rev-parse", "rev-list", "rev-list", "log"]),
        ]
        since = None
        for what, change, commits, questions in steps:
            change()
            facts, asked_now = start()
            self.assertEqual(facts["commits"], commits, what)
            self.assertEqual(sorted(asked_now), sorted(questions), what)
            since = since or facts["since"]
            self.assertEqual(facts["since"], since, what)

    def test_a_worktree_is_named_by_its_repositorys_main_worktree(self):
        repo = self.repository(1)
        git(repo, "worktree", "add", "-q", str(repo.parent / "repo-feature"))
        git(repo, "worktree", "add", "-q", str(repo / ".claude" / "worktrees" / "snuggly-sniffing-cray"))
        (repo / "sub dir").mkdir()
        plain = Path(self.folder.name) / "plain één"
        plain.mkdir()
        # (the folder the agent works in, the project it is named)
        cases = [
            (repo, "repo"),
            (repo.parent / "repo-feature", "repo"),
            (repo / ".claude" / "worktrees" / "snuggly-sniffing-cray", "repo"),
            (repo / "sub dir", "repo"),
            (plain, "plain één"),
        ]
        for root, name in cases:
            with self.subTest(str(root)):
                data = {"session_id": "s", "cwd": str(root), "hook_event_name": "SessionStart"}
                facts = hook.RepositoryFacts(str(root))
                started = hook.parameters(data, facts=facts)
                facts.finish()
                # The session's other events, and its tool server, say the same.
                later = hook.parameters(dict(data, hook_event_name="PostToolUse", tool_name="Read"))
                saved = os.environ.get("CLAUDE_PROJECT_DIR")
                os.environ["CLAUDE_PROJECT_DIR"] = str(root)
                try:
                    served = mcp.query_of("say", {"text": "hi"})["project"]
                finally:
                    os.environ.pop("CLAUDE_PROJECT_DIR")
                    if saved is not None:
                        os.environ["CLAUDE_PROJECT_DIR"] = saved
                self.assertEqual((started["project"], later["project"], served), (name, name, name))

    def test_git_answering_late_is_sent_with_the_sessions_next_request(self):
        repo = self.repository(2)
        gate = Path(self.folder.name) / "gate"
        # Counting waits until the test opens the gate.
        path = fake_git(self.folder.name, 'if [ "$3" != rev-parse ]; then while [ ! -e %s ]; do sleep 0.02; done; fi'
                        % shlex.quote(str(gate)))
        app = FakeApp()
        self.addCleanup(app.close)
        env = dict(PATH=path, CLAUDE_PROJECT_DIR=str(repo))
        url = "http://127.0.0.1:%d/claude" % app.port
        run_hook({"session_id": "s", "hook_event_name": "SessionStart"}, url, **env)
        wait_until(lambda: app.queries(), "the start")
        self.assertNotIn("commits", app.queries()[0])
        gate.write_text("")
        wait_until(lambda: os.path.exists(hook.repository_file(str(repo))), "the kept count")
        run_hook({"session_id": "s", "hook_event_name": "UserPromptSubmit", "prompt": "go"}, url, **env)
        wait_until(lambda: len(app.queries()) == 2, "the request's start")
        self.assertEqual((app.queries()[1]["event"], app.queries()[1]["commits"]), ("start", "2"))

    def test_only_the_hooks_that_order_a_session_make_the_agent_wait(self):
        fragment = json.loads((INTEGRATION / "settings.json").read_text())["hooks"]
        # The start, each request and its end must reach the app before the
        # tool events that follow them; everything else runs in the background.
        ordered = {"SessionStart", "UserPromptSubmit", "Stop", "SessionEnd"}
        background = set(fragment) - ordered
        for event, groups in fragment.items():
            handler = groups[0]["hooks"][0]
            self.assertEqual(handler.get("async", False), event in background, event)
            self.assertLessEqual(handler["timeout"], 3, event)
        for event in ("SubagentStart", "TaskCreated", "TaskCompleted"):
            self.assertIn(event, fragment)


class ListenerOwner(unittest.TestCase):
    """Nothing goes to a listener on the app's port that is not this user's."""

    HEAD = "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
    ANY6 = "0" * 32
    MAPPED = "0000000000000000FFFF00000100007F"

    @staticmethod
    def row(local, state, uid):
        return "   0: %s 00000000:0000 %s 00000000:00000000 00:00000000 00000000 %5d        0 777 1\n" % (
            local, state, uid)

    def test_the_socket_tables_decide_whose_the_listener_is(self):
        me, other = os.geteuid(), os.geteuid() + 1
        row = self.row
        cases = [
            ("", "", False, "nothing listens"),
            (row("0100007F:BB30", "0A", me), "", True, "ours on 127.0.0.1"),
            (row("0100007F:BB30", "0A", other), "", False, "another's on 127.0.0.1"),
            (row("00000000:BB30", "0A", other), "", False, "another's on every address"),
            ("", row(self.ANY6 + ":BB30", "0A", other), False, "another's on every IPv6 address"),
            ("", row(self.MAPPED + ":BB30", "0A", other), False, "another's on ::ffff:127.0.0.1"),
            (row("0100007F:BB30", "0A", me), row(self.ANY6 + ":BB30", "0A", other), False, "ours beside another's"),
            (row("0100007F:BB30", "0A", me), row(self.MAPPED + ":BB30", "0A", me), True, "ours twice"),
            (row("0100007F:BB31", "0A", me), "", False, "ours on another port"),
            (row("0200007F:BB30", "0A", other) + row("0100007F:BB30", "0A", me), "", True, "another's on 127.0.0.2"),
            (row("0100007F:BB30", "01", other) + row("0100007F:BB30", "0A", me), "", True, "a connection is no listener"),
            (row("0100007F:ZZZZ", "0A", other) + "short line\n" + row("0100007F:BB30", "0A", me), "", True, "garbage"),
        ]
        with tempfile.TemporaryDirectory() as folder:
            tcp, tcp6 = Path(folder) / "tcp", Path(folder) / "tcp6"
            for four, six, ours, what in cases:
                tcp.write_text(self.HEAD + four)
                tcp6.write_text(self.HEAD + six)
                self.assertEqual(hook.listener_is_ours(47920, (str(tcp), str(tcp6))), ours, what)
            self.assertFalse(hook.listener_is_ours(47920, (str(Path(folder) / "absent"),)))

    @staticmethod
    def as_nobody(args, **options):
        """The program started as the user nobody, by the first interpreter
        that user may run (the test's own may live in root's home)."""
        for python in (sys.executable, "/usr/bin/python3", "/usr/local/bin/python3"):
            try:
                return subprocess.Popen([python, *args], user=65534, group=65534, cwd="/", **options)
            except PermissionError:
                continue
        raise unittest.SkipTest("no interpreter the user nobody may run")

    @unittest.skipUnless(os.geteuid() == 0, "a listener of another user needs root; the tables' cases cover the rest")
    def test_another_users_listener_hears_nothing_from_the_hook_or_the_tool_server(self):
        # Reports what its first connection brought.
        listener = self.as_nobody(
            ["-c",
             "import socket, sys\n"
             "s = socket.socket()\n"
             "s.bind(('127.0.0.1', 0))\n"
             "s.listen(8)\n"
             "print(s.getsockname()[1], flush=True)\n"
             "c, _ = s.accept()\n"
             "c.settimeout(30)\n"
             "data = b''\n"
             "while True:\n"
             "    piece = c.recv(4096)\n"
             "    if not piece:\n"
             "        break\n"
             "    data += piece\n"
             "print(repr(data), flush=True)\n"],
            stdout=subprocess.PIPE, text=True)
        try:
            port = int(listener.stdout.readline())
            hook.post({"event": "done", "project": "proj", "summary": "Rotated the prod database password"},
                      url="http://127.0.0.1:%d/claude" % port)
            with tempfile.TemporaryDirectory() as project:
                done = subprocess.run(tool_server_on(port),
                                      input=json.dumps({"jsonrpc": "2.0", "id": 1, "method": "tools/call",
                                                        "params": {"name": "say", "arguments": {"text": "hi"}}}) + "\n",
                                      env=dict(os.environ, CLAUDE_PROJECT_DIR=project),
                                      capture_output=True, text=True, timeout=30)
            reply = json.loads(done.stdout)
            self.assertTrue(reply["result"]["isError"])
            self.assertIn("nothing was sent", reply["result"]["content"][0]["text"])
            # The test's own silent connection is the first unless one of them connected before it.
            socket.create_connection(("127.0.0.1", port), timeout=5).close()
            self.assertEqual(listener.stdout.readline().strip(), "b''")
        finally:
            listener.kill()
            listener.wait()
            listener.stdout.close()


class Installer(unittest.TestCase):
    def setUp(self):
        self.home = tempfile.TemporaryDirectory()
        self.claude = Path(self.home.name) / ".claude"
        self.claude.mkdir()
        self.settings = self.claude / "settings.json"

    def tearDown(self):
        self.home.cleanup()

    def install(self, *args):
        env = dict(os.environ, HOME=self.home.name)
        return subprocess.run([sys.executable, str(INTEGRATION / "install.py"), *args], env=env,
                              capture_output=True, text=True, timeout=30)

    def write(self, value, mode=0o644):
        self.settings.write_text(json.dumps(value))
        self.settings.chmod(mode)

    def read(self):
        return json.loads(self.settings.read_text())

    def test_the_hooks_run_without_site_packages_by_an_interpreter_that_stays(self):
        self.assertEqual(self.install().returncode, 0)
        commands = {h["command"] for groups in self.read()["hooks"].values() for g in groups for h in g["hooks"]}
        self.assertEqual(len(commands), 1)
        command = commands.pop()
        self.assertTrue(command.startswith(shlex.quote(installer.hooks_interpreter()) + " -S "), command)
        with tempfile.TemporaryDirectory() as folder:
            system = Path(folder) / "python3"
            system.write_text("#!/bin/sh\n")
            system.chmod(0o755)
            plain = Path(folder) / "not-runnable"
            plain.write_text("")
            # (interpreters the system keeps, the one running the installer, the hooks' interpreter)
            cases = [
                ((str(system),), "/home/u/.pyenv/versions/3.11.7/bin/python3", str(system)),
                ((folder + "/gone", str(plain), str(system)), "/venv/bin/python", str(system)),
                ((folder + "/gone",), "/venv/bin/python", "/venv/bin/python"),
            ]
            for lasting, running, expected in cases:
                self.assertEqual(installer.hooks_interpreter(lasting, running), expected, (lasting, running))

    def test_removing_with_nothing_installed_writes_nothing(self):
        for settings in (None, {"model": "x", "hooks": {"Stop": [{"hooks": [{"type": "command", "command": "x"}]}]}}):
            if settings is not None:
                self.write(settings)
            before = sorted(p.relative_to(self.home.name) for p in Path(self.home.name).rglob("*"))
            done = self.install("--remove")
            self.assertEqual(done.returncode, 0, done.stderr)
            self.assertIn("nothing was changed", done.stdout)
            self.assertEqual(sorted(p.relative_to(self.home.name) for p in Path(self.home.name).rglob("*")), before)
            if settings is not None:
                self.assertEqual(self.read(), settings)

    def test_the_tool_server_is_added_for_every_project(self):
        line = next(l for l in self.install().stdout.splitlines() if "claude mcp add" in l)
        self.assertIn("claude mcp add --scope user tuftkins -- ", line)

    def test_the_settings_files_mode_is_kept(self):
        self.write({"model": "x"}, 0o600)
        self.assertEqual(self.install().returncode, 0)
        self.assertEqual(stat.S_IMODE(self.settings.stat().st_mode), 0o600)
        self.assertEqual(self.read()["model"], "x")

    def test_a_linked_settings_file_stays_a_link_to_the_edited_file(self):
        real = Path(self.home.name) / "dotfiles" / "claude-settings.json"
        real.parent.mkdir()
        real.write_text(json.dumps({"model": "x"}))
        self.settings.symlink_to(real)
        self.assertEqual(self.install().returncode, 0)
        self.assertTrue(self.settings.is_symlink())
        self.assertIn("SessionStart", json.loads(real.read_text())["hooks"])

    def test_the_backup_is_made_once(self):
        self.write({"model": "original"})
        self.install()
        self.write({"model": "changed"})
        self.install()
        backup = self.claude / "settings.json.before-tuftkins"
        self.assertEqual(json.loads(backup.read_text()), {"model": "original"})

    def test_a_users_handler_in_our_matcher_group_survives_install_and_remove(self):
        self.install()
        settings = self.read()
        mine = {"type": "command", "command": "notify-send done"}
        settings["hooks"]["Stop"][0]["hooks"].append(mine)
        self.settings.write_text(json.dumps(settings))
        self.install()
        stops = [h for g in self.read()["hooks"]["Stop"] for h in g["hooks"]]
        self.assertIn(mine, stops)
        self.assertEqual(sum("tuftkins_hook.py" in h.get("command", "") for h in stops), 1)
        self.install("--remove")
        stops = [h for g in self.read()["hooks"]["Stop"] for h in g["hooks"]]
        self.assertEqual(stops, [mine])
        self.assertNotIn("SessionStart", self.read().get("hooks", {}))

    def test_malformed_hooks_are_reported_and_left_untouched(self):
        for hooks in (["not", "an", "object"], {"Stop": {"hooks": []}}, {"Stop": ["text"]}):
            self.write({"hooks": hooks})
            before = self.settings.read_bytes()
            done = self.install()
            self.assertEqual(done.returncode, 1, hooks)
            self.assertIn("nothing was changed", done.stderr)
            self.assertEqual(self.settings.read_bytes(), before)

    def test_the_tool_server_entry_is_installed_beside_the_hook(self):
        self.install()
        self.assertTrue((self.claude / "hooks" / "tuftkins_mcp.py").exists())


class ToolServerEntry(unittest.TestCase):
    RECORDED = [
        {"jsonrpc": "2.0", "id": 0, "method": "initialize",
         "params": {"protocolVersion": "2025-06-18", "capabilities": {},
                    "clientInfo": {"name": "claude-code", "version": "2.1.0"}}},
        {"jsonrpc": "2.0", "method": "notifications/initialized"},
        {"jsonrpc": "2.0", "id": 1, "method": "tools/list", "params": {}},
        {"jsonrpc": "2.0", "id": 2, "method": "tools/call",
         "params": {"name": "say", "arguments": {"text": "Tests are green & done"}}},
    ]

    def setUp(self):
        self.project = tempfile.TemporaryDirectory()
        self.saved = {k: os.environ.get(k) for k in ("CLAUDE_PROJECT_DIR",)}

    def tearDown(self):
        for k, v in self.saved.items():
            if v is None:
                os.environ.pop(k, None)
            else:
                os.environ[k] = v
        self.project.cleanup()

    def run_server(self, app_port, messages):
        env = dict(os.environ, CLAUDE_PROJECT_DIR=str(Path(self.project.name) / "my proj"))
        lines = "".join(json.dumps(m) + "\n" for m in messages)
        done = subprocess.run(tool_server_on(app_port), input=lines, text=True,
                              env=env, capture_output=True, timeout=30)
        self.assertEqual(done.returncode, 0, done.stderr)
        return [json.loads(line) for line in done.stdout.splitlines()]

    def test_a_recorded_session_reaches_the_app_and_answers_with_its_reply(self):
        app = FakeApp(200, '{"ok":true,"tuftkin":"Kindlet"}')
        try:
            replies = self.run_server(app.port, self.RECORDED)
        finally:
            app.close()
        self.assertEqual([r["id"] for r in replies], [0, 1, 2])
        self.assertEqual(replies[0]["result"]["serverInfo"]["name"], "tuftkins")
        self.assertEqual(replies[0]["result"]["protocolVersion"], "2025-06-18")
        self.assertEqual({t["name"] for t in replies[1]["result"]["tools"]},
                         {"say", "celebrate", "plan", "request_review", "status"})
        self.assertEqual(replies[2]["result"],
                         {"content": [{"type": "text", "text": '{"ok":true,"tuftkin":"Kindlet"}'}],
                          "isError": False})
        path, headers = app.requests[0]
        self.assertTrue(path.startswith("/mcp?"))
        self.assertIn("X-Tuftkins", headers)
        # The agent starts the tool server: its process names the session.
        self.assertEqual(app.queries()[0], {"action": "say", "project": "my proj", "agent": str(os.getpid()),
                                            "text": "Tests are green & done"})

    def test_a_refusal_of_the_app_is_an_error_result(self):
        body = '{"ok":false,"error":"no Claude session Tuftkin for this project right now (the plan shows on its terminal)"}'
        app = FakeApp(409, body)
        try:
            replies = self.run_server(app.port, [{"jsonrpc": "2.0", "id": 5, "method": "tools/call",
                                                  "params": {"name": "plan", "arguments": {"total": 4, "done": 1}}}])
        finally:
            app.close()
        self.assertEqual(replies[0]["result"], {"content": [{"type": "text", "text": body}], "isError": True})
        self.assertEqual(app.queries()[0], {"action": "plan", "project": "my proj", "agent": str(os.getpid()),
                                            "total": "4", "done": "1"})

    def test_a_stopped_app_is_said_not_to_answer_rather_than_not_to_run(self):
        app = StoppedApp()
        self.addCleanup(app.close)
        replies = self.run_server(app.port, [{"jsonrpc": "2.0", "id": 1, "method": "tools/call",
                                              "params": {"name": "say", "arguments": {"text": "hi"}}}])
        self.assertTrue(replies[0]["result"]["isError"])
        self.assertIn("does not answer", replies[0]["result"]["content"][0]["text"])

    def test_without_the_app_and_for_unknown_methods(self):
        with socket.socket() as s:
            s.bind(("127.0.0.1", 0))
            free = s.getsockname()[1]
        replies = self.run_server(free, [
            {"jsonrpc": "2.0", "id": 1, "method": "tools/call", "params": {"name": "status", "arguments": {}}},
            {"jsonrpc": "2.0", "id": 2, "method": "resources/list"},
            {"jsonrpc": "2.0", "id": 3, "method": "tools/call", "params": {"name": "rm", "arguments": {}}},
        ])
        self.assertTrue(replies[0]["result"]["isError"])
        self.assertEqual(replies[1]["error"]["code"], -32601)
        self.assertEqual(replies[2]["error"]["code"], -32602)


if __name__ == "__main__":
    unittest.main()
