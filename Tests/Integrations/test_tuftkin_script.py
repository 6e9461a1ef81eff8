"""The shipped terminal command scripts/tuftkin: against a recording control
server (the header, the percent-encoded path, the query passed on as
written, the replies and exit codes, `run` and `hook`, the listener's owner
read from a fake socket table), and against the running program."""

import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

from test_claude_code import SOURCE, FakeApp

SCRIPT = SOURCE / "scripts" / "tuftkin"
PORT = 47920
# The program under test, when the test run names it.
PROGRAM = os.environ.get("TUFTKINS_PROGRAM")
TABLE_HEAD = ("  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n")


def table_line(address, state, uid):
    return (f"   0: {address}:{PORT:04X} 00000000:0000 {state} 00000000:00000000 00:00000000 00000000 "
            f"{uid:5d}        0 12345 1 0000000000000000 100 0 0 10 0\n")


def assert_quiet_signals(test, tuftkin):
    """pass, fail and done print nothing and succeed, whatever the answer."""
    for signal in ("pass", "fail", "done"):
        quiet = tuftkin(signal)
        test.assertEqual((quiet.returncode, quiet.stdout, quiet.stderr), (0, "", ""), signal)


def wait_for(condition, seconds=30):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.05)
    return condition()


class Desk:
    """A scratch folder with a stand-in curl that carries the script's
    requests for 127.0.0.1:47920 to a recording server elsewhere (and notes
    every address it was given), and a fake socket table."""

    def __init__(self, app_port):
        self._scratch = tempfile.TemporaryDirectory()
        self.path = Path(self._scratch.name)
        bin_dir = self.path / "bin"
        bin_dir.mkdir()
        curl = bin_dir / "curl"
        curl.write_text(
            "#!/usr/bin/env bash\n"
            'for a in "$@"; do printf "%s\\n" "$a"; done >> "$(dirname "$0")/addresses"\n'
            "args=()\n"
            'for a in "$@"; do args+=("${a/#http:\\/\\/127.0.0.1:47920\\//'
            f'http://127.0.0.1:{app_port}/}}"); done\n'
            f'exec {shutil.which("curl")} "${{args[@]}}"\n')
        curl.chmod(0o755)
        self.addresses = bin_dir / "addresses"
        self.tables = self.path / "net"
        self.tables.mkdir()
        self.listen(os.getuid())
        self.env = dict(os.environ, PATH=f"{bin_dir}:{os.environ['PATH']}", TUFTKIN_PROC_NET=str(self.tables))

    def never_answer(self):
        """curl as it ends when no reply comes within its -m seconds: no
        status (000) and exit code 28; the addresses are still noted."""
        curl = self.path / "bin" / "curl"
        curl.write_text("#!/usr/bin/env bash\n"
                        'for a in "$@"; do printf "%s\\n" "$a"; done >> "$(dirname "$0")/addresses"\n'
                        "printf '\\n000'\n"
                        "exit 28\n")

    def listen(self, uid, address="0100007F", table="tcp"):
        """The socket tables hold one listener on the control port, owned by `uid`."""
        (self.tables / "tcp").write_text(TABLE_HEAD)
        (self.tables / "tcp6").write_text(TABLE_HEAD)
        if uid is not None:
            (self.tables / table).write_text(TABLE_HEAD + table_line(address, "0A", uid))

    def cleanup(self):
        self._scratch.cleanup()


class TuftkinScript(unittest.TestCase):
    def setUp(self):
        self.start_app()

    def start_app(self, status=200, body='{"ok":true}'):
        if hasattr(self, "app"):
            self.app.close()
            self.desk.cleanup()
        self.app = FakeApp(status, body)
        self.desk = Desk(self.app.port)
        self.env = self.desk.env

    def tearDown(self):
        self.app.close()
        self.desk.cleanup()

    def tuftkin(self, *args, env=None):
        return subprocess.run([str(SCRIPT), *args], env=env or self.env, capture_output=True, text=True,
                              timeout=20, cwd=self.desk.path)

    def paths(self):
        return [path for path, _ in self.app.requests]

    def test_posts_the_command_with_the_header(self):
        result = self.tuftkin("done")
        self.assertEqual(result.returncode, 0)
        self.assertEqual(self.paths(), ["/done"])
        headers = self.app.requests[0][1]
        self.assertEqual(headers.get("X-Tuftkins"), "1")

    def test_the_command_name_is_percent_encoded_into_one_path(self):
        cases = [
            ("chat/state", "/chat/state"),
            ("a b", "/a%20b"),
            ("$(touch pwned)", "/%24%28touch%20pwned%29"),
            ("né", "/n%C3%A9"),
        ]
        for argument, expected in cases:
            with self.subTest(argument=argument):
                self.app.requests.clear()
                self.tuftkin(argument)
                self.assertEqual(self.paths(), [expected])
        self.assertFalse((self.desk.path / "pwned").exists())

    def test_the_query_is_passed_on_as_written(self):
        # The README's example, and texts whose bytes a URL cannot carry raw:
        # those alone are escaped, so the server reads back what was meant.
        cases = [
            ("say?text=hello", "/say?text=hello", {"text": "hello"}),
            ("pass?x=1&y=2", "/pass?x=1&y=2", {"x": "1", "y": "2"}),
            ("say?text=hello world", "/say?text=hello%20world", {"text": "hello world"}),
            ("say?text=caf%C3%A9+au+lait", "/say?text=caf%C3%A9+au+lait", {"text": "café au lait"}),
            ("say?text=né #1 [a]{b}", "/say?text=n%C3%A9%20%231%20%5Ba%5D%7Bb%7D", {"text": "né #1 [a]{b}"}),
            ("a b?text=$(touch pwned)", "/a%20b?text=$(touch%20pwned)", {"text": "$(touch pwned)"}),
        ]
        for argument, expected, query in cases:
            with self.subTest(argument=argument):
                self.app.requests.clear()
                self.tuftkin(argument)
                self.assertEqual(self.paths(), [expected])
                self.assertEqual(self.app.queries(), [query])
        self.assertFalse((self.desk.path / "pwned").exists())

    def test_run_reacts_by_exit_code_and_keeps_it(self):
        for command, signal, status in [(["true"], "/pass", 0), (["sh", "-c", "exit 3"], "/fail", 3)]:
            with self.subTest(command=command):
                self.app.requests.clear()
                result = self.tuftkin("run", *command)
                self.assertEqual(result.returncode, status)
                self.assertEqual(self.paths(), [signal])

    def test_run_of_a_program_that_is_not_there_says_so_in_its_own_words(self):
        result = self.tuftkin("run", "nosuchprog", "--flag")
        self.assertEqual(result.returncode, 127)
        self.assertEqual(result.stderr, "tuftkin: run: nosuchprog: command not found\n")
        self.assertEqual(self.paths(), ["/fail"])

    def test_a_reader_that_stops_early_ends_the_output_quietly(self):
        status = {"ok": True, "who": [{"id": i, "species": "kindlet", "activity": "idle"} for i in range(400)],
                  "tuftkins": ["kindlet"] * 400}
        self.start_app(200, json.dumps(status))
        result = subprocess.run(["bash", "-c", f"'{SCRIPT}' status | head -1"], env=self.env, capture_output=True,
                                text=True, timeout=20, cwd=self.desk.path)
        self.assertEqual(result.stdout, "400 Tuftkins out:\n")
        self.assertEqual(result.stderr, "")

    def test_run_passes_words_as_arguments_not_shell_text(self):
        marker = self.desk.path / "pwned"
        result = self.tuftkin("run", "echo", "$(touch pwned)", ";", "touch", "pwned")
        self.assertEqual(result.returncode, 0)
        self.assertEqual(result.stdout, "$(touch pwned) ; touch pwned\n")
        self.assertFalse(marker.exists())
        self.assertEqual(self.paths(), ["/pass"])

    def test_the_address_is_always_the_programs_own_port(self):
        # The program always listens on 47920; a port in the environment
        # changes nothing about where the command goes.
        env = dict(self.env, TUFTKINS_PORT=f"{self.app.port}/x@evil.example:80")
        self.assertEqual(self.tuftkin("done", env=env).returncode, 0)
        addresses = self.desk.addresses.read_text().splitlines()
        self.assertEqual(addresses[-1], "http://127.0.0.1:47920/done")
        self.assertEqual(addresses[addresses.index("-m") + 1], "2")
        self.assertEqual(self.paths(), ["/done"])

    def test_a_reply_that_takes_too_long_is_no_answer_in_time_and_keepsakes_get_longer(self):
        # A program making a time-lapse answers nothing else until the movie
        # is written: it is busy, not gone.
        self.desk.never_answer()
        cases = [("status", "2"), ("dance", "2"), ("timelapse", "300"), ("gif?path=a.mov", "300"),
                 ("village-page", "300"), ("card?project=p", "300"), ("forest", "300")]
        for command, seconds in cases:
            with self.subTest(command=command):
                self.desk.addresses.unlink(missing_ok=True)
                result = self.tuftkin(command)
                self.assertEqual(result.returncode, 1)
                self.assertIn(f"no answer within {seconds} s", result.stderr)
                self.assertNotIn("not running", result.stderr)
                addresses = self.desk.addresses.read_text().splitlines()
                self.assertEqual(addresses[addresses.index("-m") + 1], seconds)

    def test_replies_are_printed_readably_and_refusals_fail_with_the_servers_error(self):
        cases = [
            # status, body, arguments, exit code, stdout, stderr part
            (200, '{"ok":true,"invite":"https://relay.example/#k=abc","side":"left"}', ["link"], 0,
             "invite: https://relay.example/#k=abc\nside: left\n", ""),
            (200, '{"ok":true}', ["dance"], 0, "", ""),
            (200, '{"who":[{"id":3,"species":"kindlet","grounded":true}],"hidden":false}', ["status"], 0,
             "1 Tuftkin out:\n  kindlet: ?\n\nwho:\n  -\n    id: 3\n    species: kindlet\n    grounded: yes\nhidden: no\n",
             ""),
            (200, '{"ok":true,"invite":"x"}', ["--json", "link"], 0, '{"ok":true,"invite":"x"}\n', ""),
            (409, '{"ok":false,"error":"nobody free near moss for that"}', ["moss?do=climb"], 1, "",
             "nobody free near moss for that (HTTP 409)"),
            (404, '{"ok":false,"error":"unknown action"}', ["dnace"], 1, "", "dnace: unknown action (HTTP 404)"),
            (403, "", ["dance"], 1, "", "(HTTP 403)"),
        ]
        for status, body, args, code, out, err in cases:
            with self.subTest(args=args, status=status):
                self.start_app(status, body)
                result = self.tuftkin(*args)
                self.assertEqual(result.returncode, code, result.stderr)
                self.assertEqual(result.stdout, out)
                self.assertIn(err, result.stderr)

    def test_the_status_begins_with_who_is_out_and_what_each_does(self):
        status = {"ok": True, "tuftkins": ["kindlet", "flurrie", "kindlet", "mossup"], "focus": "12:00",
                  "paused": True, "hidden": None,
                  "busy": [{"tuftkin": "kindlet", "craft": "knitting", "shelf": True}],
                  "claude": [{"tuftkin": "flurrie", "phase": "working", "window": 4194313, "label": "api"}],
                  "who": [{"id": 1, "species": "kindlet", "activity": "work", "job": True},
                          {"id": 2, "species": "flurrie", "activity": "work", "job": True},
                          {"id": 3, "species": "kindlet", "activity": "sleep", "job": False},
                          {"id": 4, "species": "mossup", "activity": "idle", "home": True}],
                  "ax": True}
        self.start_app(200, json.dumps(status))
        result = self.tuftkin("status")
        self.assertEqual(result.returncode, 0, result.stderr)
        head, details = result.stdout.split("\n\n", 1)
        self.assertEqual(head.splitlines(), ["4 Tuftkins out:", "  kindlet: busy with knitting",
                                             "  flurrie: works beside Claude Code (working)", "  kindlet: sleep",
                                             "  mossup: at home", "Paused", "Focus: 12:00"])
        # Everything else follows, as for any reply.
        self.assertIn("window: 4194313", details)
        self.assertIn("ax: yes", details)
        self.assertEqual(self.tuftkin("--json", "status").stdout, json.dumps(status) + "\n")

    def test_the_quiet_signals_never_print_and_always_succeed(self):
        self.start_app(409, '{"ok":false,"error":"no"}')
        assert_quiet_signals(self, self.tuftkin)
        self.assertEqual(self.paths(), ["/pass", "/fail", "/done"])

    def test_with_nobody_listening_it_says_tuftkins_is_not_running(self):
        self.desk.listen(None)
        result = self.tuftkin("status")
        self.assertEqual(result.returncode, 1)
        self.assertIn("Tuftkins is not running", result.stderr)
        for signal in ("pass", "fail", "done"):
            self.assertEqual(self.tuftkin(signal).returncode, 0)
        self.assertEqual(self.paths(), [])

    def test_nothing_goes_to_a_listener_of_another_user(self):
        other = os.getuid() + 1
        listeners = [
            ("0100007F", "tcp"),  # 127.0.0.1
            ("00000000", "tcp"),  # every address
            ("00000000000000000000000000000000", "tcp6"),  # ::
            ("0000000000000000FFFF00000100007F", "tcp6"),  # ::ffff:127.0.0.1
        ]
        for address, table in listeners:
            with self.subTest(address=address):
                self.desk.listen(other, address, table)
                result = self.tuftkin("say?text=secret")
                self.assertEqual(result.returncode, 1)
                self.assertIn("another user", result.stderr)
                assert_quiet_signals(self, self.tuftkin)
                self.assertEqual(self.tuftkin("run", "true").returncode, 0)
        self.assertEqual(self.paths(), [])
        # A listener of another user on another address is no one we would reach.
        self.desk.listen(other, "0200007F")
        self.assertIn("not running", self.tuftkin("status").stderr)

    def test_the_shell_hook_posts_done_or_fail_after_a_long_command(self):
        # An interactive bash reading its commands from a pipe runs the
        # prompt hook before every prompt, as in a terminal.
        for seconds, expected in ((0, ["/done", "/fail"]), (3600, [])):
            with self.subTest(seconds=seconds):
                self.app.requests.clear()
                hook = self.tuftkin("hook", "bash", str(seconds))
                self.assertEqual(hook.returncode, 0, hook.stderr)
                rc = self.desk.path / "rc"
                rc.write_text(hook.stdout)
                shell = subprocess.run(["bash", "--noprofile", "--rcfile", str(rc), "-i"],
                                       input="true\nfalse\nexit 0\n", env=self.env, capture_output=True,
                                       text=True, timeout=30, cwd=self.desk.path)
                self.assertEqual(shell.returncode, 0, shell.stderr)
                if expected:
                    self.assertTrue(wait_for(lambda: len(self.paths()) >= len(expected)), self.paths())
                self.assertEqual(sorted(self.paths()), sorted(expected))

    def interactive(self, shell, rc_text, commands, rc_name="rc"):
        """Runs `commands` in an interactive bash or zsh whose config is
        `rc_text`: reading from a pipe, it still runs the prompt hooks
        before every prompt, as in a terminal."""
        rc = self.desk.path / rc_name
        rc.write_text(rc_text)
        if shell == "bash":
            argv = ["bash", "--noprofile", "--rcfile", str(rc), "-i"]
            env = self.env
        else:
            (self.desk.path / ".zshrc").write_text(rc_text)
            argv = ["zsh", "-i"]
            env = dict(self.env, ZDOTDIR=str(self.desk.path))
        return subprocess.run(argv, input=commands, env=env, capture_output=True, text=True, timeout=30,
                              cwd=self.desk.path)

    def test_the_shell_hook_times_the_command_and_not_the_prompt_commands(self):
        # A prompt command of the user's that was already set, slower than the
        # threshold, runs after the hook at every prompt; a quick command
        # typed at that prompt is not a long one. Since bash 5.1 the prompt
        # commands may be a list.
        hook = self.tuftkin("hook", "bash", "1")
        self.assertEqual(hook.returncode, 0, hook.stderr)
        for prompt_commands in ('PROMPT_COMMAND="sleep 1.2"', 'PROMPT_COMMAND=(":" "sleep 1.2")'):
            with self.subTest(prompt_commands=prompt_commands):
                self.app.requests.clear()
                shell = self.interactive("bash", prompt_commands + "\n" + hook.stdout, "true\nexit 0\n")
                self.assertEqual(shell.returncode, 0, shell.stderr)
                # A post goes out in the background; give it the time one would take.
                time.sleep(1)
                self.assertEqual(self.paths(), [])

    def test_a_quick_command_across_a_second_of_the_clock_is_not_a_long_one(self):
        # A shell's whole-second clock steps at each second of the wall clock:
        # a command of 0.4 s that starts at .8 of a second ends in the next
        # one. A prompt command after the hook's waits for that moment, untimed.
        align = f"{sys.executable} -c 'import time; time.sleep((0.8 - time.time()) % 1)'"
        shells = ["bash"] + (["zsh"] if shutil.which("zsh") else [])
        for shell in shells:
            with self.subTest(shell=shell):
                self.app.requests.clear()
                hook = self.tuftkin("hook", shell, "1")
                self.assertEqual(hook.returncode, 0, hook.stderr)
                if shell == "bash":
                    rc = f'PROMPT_COMMAND="{align}"\n' + hook.stdout
                else:
                    rc = hook.stdout + f"__tuftkin_align() {{ {align}; }}\nprecmd_functions+=(__tuftkin_align)\n"
                run = self.interactive(shell, rc, "sleep 0.4\nsleep 0.4\nexit 0\n")
                self.assertEqual(run.returncode, 0, run.stderr)
                # A post goes out in the background; give it the time one would take.
                time.sleep(1)
                self.assertEqual(self.paths(), [])

    def test_the_shell_hook_keeps_the_users_own_debug_trap_and_prompt_commands(self):
        seen = self.desk.path / "seen"
        hook = self.tuftkin("hook", "bash", "0")
        rc = (f"trap 'echo \"trap $BASH_COMMAND\" >> {seen}' DEBUG\n"
              f"PROMPT_COMMAND=(\"echo prompt >> {seen}\")\n" + hook.stdout)
        shell = self.interactive("bash", rc, "false\nexit 0\n")
        self.assertEqual(shell.returncode, 0, shell.stderr)
        lines = seen.read_text().splitlines()
        self.assertIn("trap false", lines)
        self.assertIn("prompt", lines)
        self.assertTrue(wait_for(lambda: self.paths() == ["/fail"]), self.paths())

    def test_the_shell_hook_says_nothing_once_the_script_is_gone(self):
        # An uninstall or a moved clone leaves the lines in the user's config.
        moved = self.desk.path / "clone" / "scripts"
        moved.mkdir(parents=True)
        for name in ("tuftkin", "tuftkin-help.txt"):
            shutil.copy2(SCRIPT.parent / name, moved / name)
        shells = ["bash"] + (["zsh"] if shutil.which("zsh") else [])
        for shell in shells:
            with self.subTest(shell=shell):
                hook = subprocess.run([str(moved / "tuftkin"), "hook", shell, "0"], capture_output=True, text=True,
                                      timeout=20)
                self.assertEqual(hook.returncode, 0, hook.stderr)
                (moved / "tuftkin").rename(moved / "tuftkin.away")
                gone = self.interactive(shell, hook.stdout, "true\nfalse\nexit 0\n")
                self.assertEqual(gone.returncode, 0)
                self.assertNotIn("No such file", gone.stderr)
                self.assertNotIn("not found", gone.stderr)
                (moved / "tuftkin.away").rename(moved / "tuftkin")
        self.assertEqual(self.paths(), [])

    @unittest.skipUnless(shutil.which("zsh"), "zsh is not installed (scripts/setup.sh installs it for the tests)")
    def test_the_zsh_hook_posts_done_or_fail_after_a_long_command(self):
        hook = self.tuftkin("hook", "zsh", "0")
        self.assertEqual(hook.returncode, 0, hook.stderr)
        shell = self.interactive("zsh", hook.stdout, "true\nfalse\nexit 0\n")
        self.assertEqual(shell.returncode, 0, shell.stderr)
        self.assertTrue(wait_for(lambda: len(self.paths()) >= 2), self.paths())
        self.assertEqual(sorted(self.paths()), ["/done", "/fail"])

    @unittest.skipUnless(shutil.which("zsh"), "zsh is not installed (scripts/setup.sh installs it for the tests)")
    def test_the_zsh_hook_has_nothing_to_say_under_nounset(self):
        hook = self.tuftkin("hook", "zsh", "0")
        shell = self.interactive("zsh", "setopt nounset\n" + hook.stdout, "true\nexit 0\n")
        self.assertEqual(shell.returncode, 0, shell.stderr)
        self.assertNotIn("parameter not set", shell.stderr)
        self.assertTrue(wait_for(lambda: len(self.paths()) >= 1), self.paths())

    def test_usage_errors(self):
        for args in ([], ["run"], ["hook"], ["hook", "fish"], ["hook", "bash", "soon"], ["--json"]):
            with self.subTest(args=args):
                self.assertEqual(self.tuftkin(*args).returncode, 2)
        self.assertEqual(self.paths(), [])


def control_port_taken():
    with socket.socket() as probe:
        return probe.connect_ex(("127.0.0.1", PORT)) == 0


@unittest.skipUnless(PROGRAM, "TUFTKINS_PROGRAM names the program to run")
class TuftkinAgainstTheProgram(unittest.TestCase):
    """The script's replies from the real program, started headless in a
    home of its own."""

    def setUp(self):
        if control_port_taken():
            self.skipTest("another program (a Tuftkins left running?) holds the control port 47920")
        scratch = tempfile.TemporaryDirectory(prefix="tuftkin-app-")
        self.addCleanup(scratch.cleanup)
        home = Path(scratch.name)
        self.env = dict(os.environ, HOME=str(home), XDG_CONFIG_HOME=str(home / "config"),
                        XDG_DATA_HOME=str(home / "data"), XDG_CACHE_HOME=str(home / "cache"),
                        XDG_RUNTIME_DIR=str(home),
                        QT_QPA_PLATFORM="offscreen", TZ="UTC", ASAN_OPTIONS="detect_leaks=0")
        self.env.pop("TUFTKIN_PROC_NET", None)
        self.app = subprocess.Popen([PROGRAM, "--spawn", "kindlet"], env=self.env, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL)
        self.addCleanup(self.stop)
        self.assertTrue(wait_for(lambda: self.app.poll() is not None or
                                 self.tuftkin("--json", "status").returncode == 0, 120), "the program never answered")
        self.assertIsNone(self.app.poll())

    def stop(self):
        if self.app.poll() is None:
            self.app.terminate()
            try:
                self.app.wait(60)
            except subprocess.TimeoutExpired:
                self.app.kill()
                self.app.wait()

    def tuftkin(self, *args):
        return subprocess.run([str(SCRIPT), *args], env=self.env, capture_output=True, text=True, timeout=30)

    def test_replies_refusals_and_the_end(self):
        status = self.tuftkin("status")
        self.assertEqual(status.returncode, 0, status.stderr)
        self.assertNotIn("{", status.stdout)
        self.assertIn("kindlet", status.stdout)
        document = json.loads(self.tuftkin("--json", "status").stdout)
        self.assertEqual([c["species"] for c in document["who"]], ["kindlet"])

        unknown = self.tuftkin("dnace")
        self.assertEqual((unknown.returncode, unknown.stdout), (1, ""))
        self.assertIn("unknown action (HTTP 404)", unknown.stderr)
        refused = self.tuftkin("moss?do=fly")
        self.assertEqual(refused.returncode, 1)
        self.assertIn("(HTTP 409)", refused.stderr)
        no_step = self.tuftkin("quest?do=done&n=999")
        self.assertEqual((no_step.returncode, no_step.stdout), (1, ""))
        self.assertIn("no step 999 in the quest", no_step.stderr)
        assert_quiet_signals(self, self.tuftkin)

        self.stop()
        gone = self.tuftkin("status")
        self.assertEqual(gone.returncode, 1)
        self.assertIn("Tuftkins is not running", gone.stderr)
        self.assertEqual(self.tuftkin("done").returncode, 0)


if __name__ == "__main__":
    unittest.main()
