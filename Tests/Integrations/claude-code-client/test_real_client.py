"""Our hooks and tool server under the real coding agent's client.

The client (pinned in package-lock.json beside this file) is installed with
`npm ci` into the build folder, and runs one scripted session with `-p`
against a stand-in for the model's API (stand_in_model.py), with our hooks
and tool server installed into a scratch HOME by our own installer. The
session is run twice: once against a recorder on the app's port, which
shows exactly what the hooks post, and once against the app itself, whose
saved session log shows what it made of them.

The app's port is fixed, so the test runs in a network namespace of its own
when it can make one (as root, or in a user namespace); otherwise the port
must be free. A client that cannot be installed fails the test.

Run by CTest with TUFTKINS_PROGRAM (the app), TUFTKINS_SOURCE_DIR and
TUFTKINS_CLIENT_DIR (where the client is installed) set.
"""

import http.client
import http.server
import json
import os
import shlex
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.parse
import urllib.request
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
import stand_in_model as model  # noqa: E402

SOURCE = Path(os.environ.get("TUFTKINS_SOURCE_DIR", HERE.parents[2]))
CLIENT_DIR = Path(os.environ.get("TUFTKINS_CLIENT_DIR", HERE.parents[2] / "build" / "claude-code-client"))
PROGRAM = os.environ.get("TUFTKINS_PROGRAM", "")
PORT = 47920
PROJECT = "e2eproj"
DEADLINE = 120


def pinned_version():
    lock = json.loads((HERE / "package-lock.json").read_text())
    return lock["packages"]["node_modules/@anthropic-ai/claude-code"]["version"]


def client_program():
    return CLIENT_DIR / "node_modules" / ".bin" / "claude"


def installed_version():
    try:
        out = subprocess.run([str(client_program()), "--version"], capture_output=True, text=True, timeout=60,
                             stdin=subprocess.DEVNULL)
    except (OSError, subprocess.SubprocessError):
        return ""
    return out.stdout.split(" ")[0].strip() if out.returncode == 0 else ""


def install_client():
    """Installs the pinned client from the lock file when it is not there
    yet; the reason it could not be, or None."""
    if installed_version() == pinned_version():
        return None
    CLIENT_DIR.mkdir(parents=True, exist_ok=True)
    for name in ("package.json", "package-lock.json"):
        shutil.copyfile(HERE / name, CLIENT_DIR / name)
    try:
        out = subprocess.run(["npm", "ci", "--no-audit", "--no-fund"], cwd=CLIENT_DIR, capture_output=True,
                             text=True, timeout=600, stdin=subprocess.DEVNULL)
    except (OSError, subprocess.SubprocessError) as error:
        return "npm ci could not run: %s" % error
    if installed_version() != pinned_version():
        return "npm ci did not install the client %s:\n%s%s" % (pinned_version(), out.stdout[-2000:],
                                                                out.stderr[-2000:])
    return None


def port_taken(port):
    with socket.socket() as s:
        return s.connect_ex(("127.0.0.1", port)) == 0


def wait_for(condition, what, seconds=DEADLINE):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        value = condition()
        if value:
            return value
        time.sleep(0.1)
    raise AssertionError("waited %d s for %s" % (seconds, what))


def hooks_running(home):
    """Whether a hook process of this HOME is still at work (the client runs
    tool hooks in the background)."""
    # The shell that starts a hook names it by "$HOME/...", the interpreter
    # by the whole path: both are known by the hook's name and this HOME.
    return command_running(home, b"tuftkins_hook.py")


def processes_of(home, words=b""):
    """The processes of this HOME whose command line holds `words`."""
    ours = b"\0HOME=" + str(home).encode() + b"\0"
    found = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                if (words in Path("/proc", entry, "cmdline").read_bytes() and
                        ours in b"\0" + Path("/proc", entry, "environ").read_bytes()):
                    found.append(int(entry))
            except OSError:
                pass
    return found


def command_running(home, words):
    """Whether a process of this HOME runs a command line holding `words`."""
    return bool(processes_of(home, words))


class Recorder:
    """A stand-in for the app on its port that records each hook post."""

    def __init__(self):
        self.queries = []
        recorder = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_POST(self):  # noqa: N802 - the library's name
                query = dict(urllib.parse.parse_qsl(urllib.parse.urlsplit(self.path).query))
                recorder.queries.append((urllib.parse.urlsplit(self.path).path, query))
                model.answer_json(self, 200, {"ok": True})

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", PORT), Handler)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def close(self):
        self.server.shutdown()
        self.server.server_close()


class Session:
    """A scratch HOME with our hooks and tool server installed, a project
    with one commit, and the stand-in model (the main script's tool calls,
    or `calls`); runs the client. Sessions given the `home` of another share
    its installation, as the terminals of one user do."""

    def __init__(self, folder, calls=None, project=PROJECT, home=None):
        self.home = Path(home) if home else Path(folder) / "agent"
        self.project = Path(folder) / project
        if not home:
            self.home.mkdir()
        self.project.mkdir()
        git = ["git", "-C", str(self.project), "-c", "user.name=T", "-c", "user.email=t@example.com"]
        subprocess.run(git + ["init", "-q"], check=True)
        (self.project / "README").write_text("e2e\n")
        subprocess.run(git + ["add", "README"], check=True)
        subprocess.run(git + ["commit", "-q", "-m", "first"], check=True)
        # The test run in the background starts its tests once the main
        # turn's Stop has come (a handler of the user's own beside ours says
        # when), so its report comes in a turn of its own.
        stopped = self.home / "main-turn-stopped"
        self.script = model.Script(str(self.project), test_run_after=str(stopped))
        if calls is not None:
            self.script.calls = calls
        # The helper's report back is answered only once the tool hooks
        # running in the background have posted: the request's end comes after.
        self.script.before_notification = lambda: wait_for(lambda: not hooks_running(self.home),
                                                           "the background hooks")
        self.server, port = model.serve(self.script)
        self.env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": str(self.home),
            "LANG": "C.UTF-8",
            "TZ": "UTC",
            "ANTHROPIC_BASE_URL": "http://127.0.0.1:%d" % port,
            "ANTHROPIC_API_KEY": "sk-stand-in",
            "CLAUDE_CODE_DISABLE_NONESSENTIAL_TRAFFIC": "1",
            "DISABLE_TELEMETRY": "1",
            "DISABLE_AUTOUPDATER": "1",
            "DISABLE_ERROR_REPORTING": "1",
            # The client refuses to skip its permission prompts as root otherwise.
            "IS_SANDBOX": "1",
            # The client's own scratch files stay in the test's folder.
            "TMPDIR": str(self.home / "tmp"),
        }
        if home:
            return
        (self.home / "tmp").mkdir()
        installed = subprocess.run([sys.executable, str(SOURCE / "Integrations" / "claude-code" / "install.py")],
                                   env=self.env, capture_output=True, text=True, timeout=60)
        assert installed.returncode == 0, installed.stderr
        # The command the installer tells the user to run for the tool
        # server, run in another folder than the session's: it serves every project.
        line = next(l for l in installed.stdout.splitlines() if "claude mcp add" in l)
        command = line.split(":", 1)[1].split()
        added = subprocess.run([str(client_program()), *command[1:]], cwd=self.home, env=self.env,
                               capture_output=True, text=True, timeout=60, stdin=subprocess.DEVNULL)
        assert added.returncode == 0, added.stdout + added.stderr
        # The helper ends while the test run's report has its turn, and that
        # turn is answered once the client has heard of the helper's end (its
        # SubagentStop handlers run), so the turn's Stop comes after the
        # helper's end and before its report.
        ended = self.home / "helper-ended"
        settings_path = self.home / ".claude" / "settings.json"
        settings = json.loads(settings_path.read_text())
        settings["hooks"]["Stop"][0]["hooks"].append({"type": "command", "command": "touch %s" % stopped})
        settings["hooks"]["SubagentStop"][0]["hooks"].append({"type": "command", "command": "touch %s" % ended})
        settings_path.write_text(json.dumps(settings))
        self.script.before_test_report_answered = lambda: wait_for(ended.exists, "the helper's end")

    def command(self, prompt=model.MAIN_MARK + " write hello.py and test it", *flags):
        return [str(client_program()), "-p", prompt, "--dangerously-skip-permissions", *flags]

    def run(self, *command):
        began = time.monotonic()
        with subprocess.Popen(list(command) or self.command(), cwd=self.project, env=self.env, text=True,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, stdin=subprocess.DEVNULL) as client:
            self.client_pid = client.pid
            stdout, stderr = client.communicate(timeout=300)
        out = subprocess.CompletedProcess(client.args, client.returncode, stdout, stderr)
        took = time.monotonic() - began
        wait_for(lambda: not hooks_running(self.home), "the last hooks")
        return out, took

    def close(self):
        self.server.shutdown()
        self.server.server_close()


class RunningApp:
    def __init__(self, folder, troupe="kindlet"):
        self.home = Path(folder) / "app"
        self.home.mkdir()
        env = {
            "PATH": "/usr/bin:/bin",
            "HOME": str(self.home),
            "XDG_CONFIG_HOME": str(self.home / "config"),
            "XDG_DATA_HOME": str(self.home / "data"),
            "XDG_RUNTIME_DIR": str(self.home),
            "TZ": "UTC",
            "LANG": "C.UTF-8",
            "QT_QPA_PLATFORM": "offscreen",
            "LSAN_OPTIONS": "suppressions=%s" % (SOURCE / "Tests" / "Support" / "lsan.supp"),
        }
        self.stderr = open(self.home / "stderr.txt", "w")
        self.process = subprocess.Popen([PROGRAM, "--spawn", troupe], env=env, stdout=self.stderr,
                                        stderr=self.stderr, stdin=subprocess.DEVNULL)

    def status(self):
        try:
            request = urllib.request.Request("http://127.0.0.1:%d/status" % PORT, headers={"X-Tuftkins": "1"})
            opener = urllib.request.build_opener(urllib.request.ProxyHandler({}))
            with opener.open(request, timeout=5) as reply:
                return json.loads(reply.read())
        # Before the app listens, a connection to its port can meet itself
        # (the port lies in the range outgoing connections are given) and
        # read back its own request: no status yet, as with no answer.
        except (OSError, ValueError, http.client.HTTPException):
            return None

    def saved(self):
        """Ends the app and reads what it saved."""
        self.process.send_signal(signal.SIGTERM)
        self.process.wait(timeout=60)
        return json.loads((self.home / "config" / "tuftkins" / "defaults.json").read_text())

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.stderr.close()


class RealClient(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        problem = install_client()
        if problem:
            raise AssertionError("the coding agent's client could not be installed: " + problem)
        if port_taken(PORT):
            raise AssertionError("another program holds the app's port %d" % PORT)

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="tuftkins-client-")

    def tearDown(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def session(self):
        session = Session(self.folder)
        self.addCleanup(session.close)
        return session

    def test_the_hooks_post_one_request_once_with_its_edits_test_run_helper_and_end(self):
        session = self.session()
        recorder = Recorder()
        self.addCleanup(recorder.close)
        out, _ = session.run()
        self.assertEqual(out.returncode, 0, out.stdout + out.stderr)
        self.assertTrue(session.script.notified, "the helper did not outlive the main turn")

        posts = [q for path, q in recorder.queries if path == "/claude"]
        # A background task reported after the request's end gets a turn of
        # its own, sent as such: it is no second request.
        events = [q["event"] if "turn" not in q else q["event"] + " " + q["turn"] for q in posts]
        # One request: one start of the session and one of the request, one
        # done, whatever the background tasks' report turns did. The order
        # of the turns, and of the helper's end against their Stops, is the
        # client's (a busy machine changes it): the checks hold for any.
        self.assertEqual(events.count("start"), 2, events)
        self.assertEqual(events.count("done"), 1, events)
        self.assertEqual(events[-1], "end", events)
        self.assertEqual(events.count("helperdone"), 1, events)
        # What may follow the done: the end, and the background test run's
        # result when its report came after the helper's.
        after = [(q["event"], q.get("kind") or q.get("turn")) for q in posts[events.index("done") + 1:-1]]
        self.assertLessEqual(set(after), {("toolfail", "test"), ("start", "report"), ("done", "report")}, events)
        start = posts[0]
        self.assertEqual((start["event"], start["project"]), ("start", PROJECT))
        # Git's count comes with the session's start when git answers at
        # once, else with the request's; either way it is kept for the next.
        self.assertLessEqual({q["commits"] for q in posts if q["event"] == "start" and "commits" in q}, {"1"})
        kept = list((session.home / ".cache" / "tuftkins" / "repositories").glob("*.json"))
        self.assertEqual([json.loads(k.read_text())["commits"] for k in kept], [1])
        # The pid lies below the client: the app finds the terminal from it.
        self.assertTrue(start["pid"].isdigit())
        done = next(q for q in posts if q["event"] == "done")
        self.assertEqual(done["summary"], model.SUMMARY)
        tools = [(q.get("tool"), q.get("kind")) for q in posts if q["event"] == "tool"]
        self.assertEqual(tools.count(("Write", None)), 2, tools)
        # The test run in the background counts only when it has failed.
        self.assertEqual(tools.count(("Bash", "test")), 1, tools)
        # The helper counts when it starts, and its tool call does not count again.
        self.assertEqual(tools.count(("Task", None)), 1, tools)
        self.assertNotIn(("Agent", None), tools)
        self.assertEqual(sorted((q.get("tool"), q.get("kind", "")) for q in posts if q["event"] == "toolfail"),
                         [("Bash", ""), ("Bash", "test")])
        self.assertEqual(len({q["session"] for q in posts}), 1)

        # The tool server reached the app's port with the plan.
        plans = [q for path, q in recorder.queries if path == "/mcp" and q.get("action") == "plan"]
        self.assertEqual([(q["total"], q["done"], q["project"]) for q in plans], [("3", "2", PROJECT)])
        # The hooks and the tool server name the same agent: the client.
        self.assertEqual({q["agent"] for q in posts} | {q["agent"] for q in plans}, {str(session.client_pid)})

    def test_the_app_counts_one_finished_task_and_the_helper_once(self):
        self.assertTrue(PROGRAM and os.access(PROGRAM, os.X_OK), "TUFTKINS_PROGRAM is not the app")
        app = RunningApp(self.folder)
        self.addCleanup(app.close)
        wait_for(lambda: (s := app.status()) and any(c.get("grounded") for c in s.get("who", [])),
                 "the app and a landed Tuftkin")
        session = self.session()
        out, _ = session.run()
        self.assertEqual(out.returncode, 0, out.stdout + out.stderr)
        self.assertTrue(session.script.notified, "the helper did not outlive the main turn")
        # The plan reached the worker through the tool server.
        self.assertIn('"ok":true', session.script.results.get(session.script.plan_call, ""))
        # The session ended: its worker is leaving, or gone.
        wait_for(lambda: (s := app.status()) is not None and all(c["phase"] == "leaving" for c in s["claude"]),
                 "the session's end")

        saved = app.saved()
        records = [r for r in saved.get("sessions.v1", []) if r.get("project") == PROJECT]
        self.assertEqual(len(records), 1, saved.get("sessions.v1"))
        record = records[0]
        self.assertIn("ended", record)
        self.assertEqual(len(record["tasks"]), 1, record)
        # The test run in the background failed: one pass, and two failures
        # with the missing file's listing.
        self.assertEqual(len(record["testsPassed"]), 1, record)
        self.assertEqual(len(record["testsFailed"]), 1, record)
        self.assertEqual(record["helpers"], 1, record)
        self.assertEqual(sum(m["edits"] for m in record["minutes"]), 2, record)
        self.assertEqual(sum(m["fails"] for m in record["minutes"]), 2, record)
        days = saved.get("creations.v1", {})
        self.assertEqual(sum(day.get("garden", 0) for day in days.values()), 1, days)


class AgentSessions(unittest.TestCase):
    """How the app ends and continues sessions of the real client."""

    setUpClass = RealClient.setUpClass

    def setUp(self):
        self.assertTrue(PROGRAM and os.access(PROGRAM, os.X_OK), "TUFTKINS_PROGRAM is not the app")
        self.folder = tempfile.mkdtemp(prefix="tuftkins-client-")
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)
        self.app = RunningApp(self.folder)
        self.addCleanup(self.app.close)
        wait_for(lambda: (s := self.app.status()) and any(c.get("grounded") for c in s.get("who", [])),
                 "the app and a landed Tuftkin")

    def session(self, calls):
        session = Session(self.folder, calls)
        self.addCleanup(session.close)
        return session

    def records(self):
        return [r for r in self.app.saved().get("sessions.v1", []) if r.get("project") == PROJECT]

    def test_a_client_killed_mid_turn_ends_its_session_at_once_with_its_real_length(self):
        session = self.session([("Write", {"file_path": "%s/hello.py" % session_folder(self.folder),
                                           "content": "print('hi')\n"}),
                                ("Bash", {"command": "sleep 600", "description": "Wait a long while"})])
        began = time.time()
        client = subprocess.Popen(session.command(), cwd=session.project, env=session.env, start_new_session=True,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
        self.addCleanup(end_group, client, session.home)
        # At work: the edit counted, and the long command running.
        wait_for(lambda: (s := self.app.status()) and any(c["blocks"] >= 1 for c in s["claude"]), "the edit")
        wait_for(lambda: command_running(session.home, b"sleep 600") and not hooks_running(session.home),
                 "the long command")
        client.kill()
        client.wait()
        killed = time.time()
        # No hook fires for a killed client: its worker leaves all the same.
        wait_for(lambda: (s := self.app.status()) is not None and all(c["phase"] == "leaving" for c in s["claude"]),
                 "the worker's leaving", seconds=20)
        records = self.records()
        self.assertEqual(len(records), 1, records)
        record = records[0]
        self.assertIn("ended", record)
        self.assertLessEqual(record["ended"] - record["started"], killed - began)
        self.assertEqual(sum(m["edits"] for m in record["minutes"]), 1, record)

    def test_a_continued_session_continues_its_record(self):
        session = self.session([("Write", {"file_path": "%s/hello.py" % session_folder(self.folder),
                                           "content": "print('hi')\n"})])
        out, _ = session.run()
        self.assertEqual(out.returncode, 0, out.stdout + out.stderr)
        out, _ = session.run(*session.command("and once more", "--continue"))
        self.assertEqual(out.returncode, 0, out.stdout + out.stderr)
        wait_for(lambda: (s := self.app.status()) is not None and all(c["phase"] == "leaving" for c in s["claude"]),
                 "the session's end")
        records = self.records()
        self.assertEqual(len(records), 1, records)
        self.assertEqual(len(records[0]["tasks"]), 2, records[0])
        self.assertEqual(sum(m["edits"] for m in records[0]["minutes"]), 1, records[0])


class ManySessions(unittest.TestCase):
    """Four terminals with the agent at work and three Tuftkins out."""

    setUpClass = RealClient.setUpClass

    def setUp(self):
        self.assertTrue(PROGRAM and os.access(PROGRAM, os.X_OK), "TUFTKINS_PROGRAM is not the app")
        self.folder = Path(tempfile.mkdtemp(prefix="tuftkins-client-"))
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)
        self.app = RunningApp(self.folder, "kindlet,mossbun,inklet")
        self.addCleanup(self.app.close)
        wait_for(lambda: (s := self.app.status()) and sum(bool(c.get("grounded")) for c in s.get("who", [])) == 3,
                 "the app and three landed Tuftkins")

    def workers(self):
        """The coding workers' (label, phase), by label."""
        return {c["label"]: c["phase"] for c in (self.app.status() or {}).get("claude", [])}

    def start(self, session):
        client = subprocess.Popen(session.command("%s work on %s" % (model.MAIN_MARK, session.project.name)),
                                  cwd=session.project, env=session.env, start_new_session=True, text=True,
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        self.addCleanup(end_group, client, session.home)
        self.addCleanup(client.stdout.close)
        return client

    def test_a_fourth_session_at_work_takes_no_worker_and_a_failed_background_run_gets_its_fixing_turn(self):
        gate, report_gate, fix_gate, hold = (self.folder / name for name in ("gate", "report-gate", "fix-gate",
                                                                            "hold"))

        def waits(path):
            return "for i in $(seq 1200); do [ -e %s ] && break; sleep 0.1; done" % shlex.quote(str(path))

        def at_work():
            return ("Bash", {"command": waits(gate), "description": "Wait for the build"})

        # The first session's test run in the background fails once its
        # request has ended; the agent then fixes and runs the tests again.
        first = Session(self.folder, [("Bash", {"command": waits(report_gate) + "; python3 -m unittest test_missing",
                                                "description": "Run the slow tests", "run_in_background": True}),
                                      at_work()], project="proj1")
        self.addCleanup(first.close)
        first.script.report_calls = [
            ("Write", {"file_path": str(first.project / "test_missing.py"), "content": "import nothing_here\n"}),
            ("Bash", {"command": waits(fix_gate) + "; python3 -m unittest test_missing", "description": "Test again"}),
        ]
        # A handler of the user's own keeps a turn's end from going on to the
        # session's end while the test holds it, so the resting worker shows.
        settings_path = first.home / ".claude" / "settings.json"
        settings = json.loads(settings_path.read_text())
        settings["hooks"]["Stop"][0]["hooks"].append(
            {"type": "command", "command": "while [ -e %s ]; do sleep 0.1; done" % shlex.quote(str(hold))})
        settings_path.write_text(json.dumps(settings))
        sessions = [first] + [Session(self.folder, [at_work()], project="proj%d" % n, home=first.home)
                              for n in (2, 3)]
        for s in sessions[1:]:
            self.addCleanup(s.close)
        clients = [self.start(s) for s in sessions]
        wait_for(lambda: set(self.workers()) == {"proj1", "proj2", "proj3"}, "three sessions at work")

        # The fourth finds every Tuftkin at work for another: it goes on
        # without one, and its tool server's words reach none of theirs.
        fourth = Session(self.folder, [("Write", {"file_path": str(self.folder / "proj4" / "a.py"), "content": "a\n"}),
                                       ("ToolSearch", {"query": "select:mcp__tuftkins__say"}),
                                       ("mcp__tuftkins__say", {"text": "hello from four"})],
                         project="proj4", home=first.home)
        self.addCleanup(fourth.close)
        out, _ = fourth.run(*fourth.command("%s work on proj4" % model.MAIN_MARK))
        self.assertEqual(out.returncode, 0, out.stdout + out.stderr)
        self.assertIn("nothing to say", fourth.script.results.get("toolu_main_2", ""))
        workers = self.workers()
        self.assertEqual(sorted(workers), ["proj1", "proj2", "proj3"])
        self.assertLessEqual(set(workers.values()), {"travel", "working"}, workers)

        gate.write_text("")
        wait_for(lambda: self.workers().get("proj1") == "finished", "the first request's end")
        report_gate.write_text("")
        # The report of the failed run: the worker is at work again.
        wait_for(lambda: self.workers().get("proj1") in ("travel", "working"), "the fixing turn")
        hold.write_text("")
        fix_gate.write_text("")
        wait_for(lambda: self.workers().get("proj1") == "resting", "the fixing turn's end")
        hold.unlink()
        for client in clients:
            self.assertEqual(client.wait(timeout=120), 0, client.stdout.read())
        wait_for(lambda: not hooks_running(first.home), "the last hooks")
        wait_for(lambda: set(self.workers().values()) <= {"leaving"}, "the sessions' ends")

        records = {r["project"]: r for r in self.app.saved().get("sessions.v1", [])}
        self.assertEqual(sorted(records), ["proj1", "proj2", "proj3", "proj4"])
        # What the client answered each tool call shows whether one that did
        # not count had failed, or its post was lost.
        told = {s.project.name: s.script.results for s in sessions + [fourth]}
        for project, record in records.items():
            self.assertIn("ended", record, project)
            self.assertEqual(len(record["tasks"]), 1, (record, told[project]))
        self.assertEqual(sum(m["edits"] for m in records["proj4"]["minutes"]), 1, (records["proj4"], told["proj4"]))
        # The failed run in the background and the fixing turn's run.
        self.assertEqual(len(records["proj1"]["testsFailed"]), 2, (records["proj1"], told["proj1"]))
        self.assertEqual(sum(m["edits"] for m in records["proj1"]["minutes"]), 1, (records["proj1"], told["proj1"]))


def session_folder(folder):
    """The project folder a Session in `folder` makes."""
    return Path(folder) / PROJECT


def end_group(process, home):
    """Ends what a killed client left running: its tool server in its group,
    and the commands its shell tool ran, each in a session of its own."""
    try:
        os.killpg(process.pid, signal.SIGKILL)
    except OSError:
        pass
    process.wait()
    for pid in processes_of(home):
        try:
            os.kill(pid, signal.SIGKILL)
        except OSError:
            pass


def in_own_network(script):
    """Runs the script again in a network namespace of its own, where the
    app's fixed port is surely free; its status, or None when no namespace
    can be made."""
    if os.environ.get("TUFTKINS_OWN_NETWORK") == "1" or not shutil.which("unshare"):
        return None
    inner = "ip link set lo up && exec \"$0\" \"$@\""
    env = dict(os.environ, TUFTKINS_OWN_NETWORK="1")
    for flags in (["-n"], ["-r", "-n"]):
        probe = subprocess.run(["unshare", *flags, "true"], capture_output=True)
        if probe.returncode == 0:
            return subprocess.run(["unshare", *flags, "sh", "-c", inner, sys.executable, script, *sys.argv[1:]],
                                  env=env).returncode
    return None


if __name__ == "__main__":
    # The client comes from the registry, which the namespace cannot reach.
    problem = install_client()
    if sys.argv[1:] == ["--install"]:
        # The build installs it ahead of the tests, which may run without a
        # network; a failure here is the test's to report, not the build's.
        print(problem or "the coding agent's client %s is installed" % pinned_version())
        if not problem:
            (CLIENT_DIR / "installed.stamp").write_text(pinned_version() + "\n")
        sys.exit(0)
    if problem:
        print("the coding agent's client could not be installed: " + problem, file=sys.stderr)
        sys.exit(1)
    status = in_own_network(__file__)
    if status is not None:
        sys.exit(status)
    unittest.main()
