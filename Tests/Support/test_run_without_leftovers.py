"""The test command's check that no test leaves a process behind."""

import os
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

RUNNER = Path(__file__).resolve().parent / "run_without_leftovers.py"


def alive(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


class RunWithoutLeftovers(unittest.TestCase):
    def run_command(self, shell):
        return subprocess.run([sys.executable, str(RUNNER), "--grace", "0.5", "sh", "-c", shell],
                              capture_output=True, text=True, timeout=40)

    def test_a_command_that_ends_everything_keeps_its_status(self):
        for shell, status in (("true", 0), ("exit 3", 3), ("sleep 0.1 & wait", 0)):
            with self.subTest(shell=shell):
                out = self.run_command(shell)
                self.assertEqual(out.returncode, status, out.stderr)
                self.assertNotIn("outlived", out.stderr)

    def test_what_outlives_the_command_is_named_ended_and_fails_the_run(self):
        # Left in the background, in a session of its own, and forked twice:
        # each one is found.
        for shell in ("sleep 300 & echo $! > \"$PIDFILE\"",
                      "setsid sleep 301 & echo $! > \"$PIDFILE\"",
                      # The shell waits for the subshell, so that its sleep
                      # is there, orphaned, when the command ends.
                      "( sleep 302 & echo $! > \"$PIDFILE\" ) & wait"):
            with self.subTest(shell=shell), tempfile.TemporaryDirectory() as folder:
                pidfile = Path(folder) / "pid"
                out = subprocess.run([sys.executable, str(RUNNER), "--grace", "0.5", "sh", "-c", shell],
                                     capture_output=True, text=True, timeout=40,
                                     env={**os.environ, "PIDFILE": str(pidfile)})
                pid = int(pidfile.read_text())
                self.assertEqual(out.returncode, 1, out.stderr)
                self.assertIn("outlived", out.stderr)
                self.assertIn("%d sleep 30" % pid, out.stderr)
                deadline = time.monotonic() + 10
                while alive(pid) and time.monotonic() < deadline:
                    time.sleep(0.05)
                self.assertFalse(alive(pid), "the leftover still runs")

    def test_a_failing_command_keeps_its_own_status_though_it_left_something(self):
        out = self.run_command("sleep 303 & exit 4")
        self.assertEqual(out.returncode, 4, out.stderr)
        self.assertIn("sleep 303", out.stderr)


if __name__ == "__main__":
    unittest.main()
