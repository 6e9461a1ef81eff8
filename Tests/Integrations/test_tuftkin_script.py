"""The shipped terminal command scripts/tuftkin against a recording control
server: the header, the percent-encoded path, the query passed on as written,
and `run` reacting by exit code without ever evaluating the words it is
given."""

import os
import subprocess
import tempfile
import unittest
from pathlib import Path

from test_claude_code import SOURCE, FakeApp

SCRIPT = SOURCE / "scripts" / "tuftkin"


class TuftkinScript(unittest.TestCase):
    def setUp(self):
        self.app = FakeApp()
        self.scratch = tempfile.TemporaryDirectory()
        self.env = dict(os.environ, TUFTKINS_PORT=str(self.app.port))

    def tearDown(self):
        self.app.close()
        self.scratch.cleanup()

    def tuftkin(self, *args, env=None):
        return subprocess.run([str(SCRIPT), *args], env=env or self.env, capture_output=True, text=True,
                              timeout=20, cwd=self.scratch.name)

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
        self.assertFalse((Path(self.scratch.name) / "pwned").exists())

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
        self.assertFalse((Path(self.scratch.name) / "pwned").exists())

    def test_run_reacts_by_exit_code_and_keeps_it(self):
        for command, signal, status in [(["true"], "/pass", 0), (["sh", "-c", "exit 3"], "/fail", 3)]:
            with self.subTest(command=command):
                self.app.requests.clear()
                result = self.tuftkin("run", *command)
                self.assertEqual(result.returncode, status)
                self.assertEqual(self.paths(), [signal])

    def test_run_passes_words_as_arguments_not_shell_text(self):
        marker = Path(self.scratch.name) / "pwned"
        result = self.tuftkin("run", "echo", "$(touch pwned)", ";", "touch", "pwned")
        self.assertEqual(result.returncode, 0)
        self.assertEqual(result.stdout, "$(touch pwned) ; touch pwned\n")
        self.assertFalse(marker.exists())
        self.assertEqual(self.paths(), ["/pass"])

    def test_a_port_that_is_no_number_falls_back_to_the_default(self):
        # A stand-in curl records the address: a port text that tried to
        # rewrite it must leave the default port in its place.
        bin_dir = Path(self.scratch.name) / "bin"
        bin_dir.mkdir()
        stub = bin_dir / "curl"
        stub.write_text('#!/bin/sh\nfor a in "$@"; do printf "%s\\n" "$a"; done > "$(dirname "$0")/args"\n')
        stub.chmod(0o755)
        env = dict(self.env, PATH=f"{bin_dir}:{os.environ['PATH']}",
                   TUFTKINS_PORT=f"{self.app.port}/x@evil.example:80")
        self.assertEqual(self.tuftkin("done", env=env).returncode, 0)
        args = (bin_dir / "args").read_text().splitlines()
        self.assertEqual(args[-1], "http://127.0.0.1:47920/done")
        self.assertIn("-m", args)
        self.assertEqual(args[args.index("-m") + 1], "2")

    def test_no_arguments_is_a_usage_error(self):
        self.assertEqual(self.tuftkin().returncode, 2)
        self.assertEqual(self.tuftkin("run").returncode, 2)
        self.assertEqual(self.paths(), [])


if __name__ == "__main__":
    unittest.main()
