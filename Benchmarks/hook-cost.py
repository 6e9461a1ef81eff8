"""What our hooks cost the coding agent, measured with the real client.

Runs the scripted session of the client's end-to-end test (the pinned
client, the stand-in model) with no hooks, and with the hooks of each folder
given, several times each: in a repository of one commit and in one of
50,000, with the app running, not running, and stopped (SIGSTOP, as Ctrl-Z
in its terminal does). Every hook command is timed as the client runs it
(by its shell, with the event on standard input); the agent waits for a
hook unless it runs in the background. Prints, per event, the hook's median
and longest time and whether the agent waited for it, and the median time of
the whole session; then whether every hook the agent waits for kept within
its budget (median under 100 ms, longest under 150 ms).

    python3 Benchmarks/hook-cost.py [--runs N] [--commits N] NAME=FOLDER ...

A FOLDER holds tuftkins_hook.py, tuftkins_mcp.py, settings.json and
install.py (Integrations/claude-code of some version). The app is the
program named by TUFTKINS_PROGRAM, else a stand-in that answers every post.
Each session starts with an empty cache, so the large repository is always
counted afresh: the slowest case.
"""

import argparse
import json
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "Tests" / "Integrations" / "claude-code-client"))
import test_real_client as e2e  # noqa: E402

MEDIAN_BUDGET_MS = 100
LONGEST_BUDGET_MS = 150
APP_STATES = ("running", "not running", "stopped")


def timed(command, log):
    """The hook command, timed with the shell's own clock reads."""
    return 't0=$(date +%%s%%N); %s; printf "%%s\\n" "$(( $(date +%%s%%N) - t0 ))" >> %s' % (command, log)


def repository(folder, commits):
    """A repository of `commits` commits in a row, made by git fast-import."""
    repo = Path(folder) / ("repository-%d" % commits)
    subprocess.run(["git", "init", "-q", str(repo)], check=True)
    stream = "".join(
        "commit refs/heads/main\nmark :%d\ncommitter T <t@example.com> %d +0000\ndata 2\nc\n%s\n"
        % (n + 1, 1_600_000_000 + n, "from :%d\n" % n if n else "") for n in range(commits))
    subprocess.run(["git", "-C", str(repo), "fast-import", "--quiet"], input=stream, text=True, check=True)
    subprocess.run(["git", "-C", str(repo), "symbolic-ref", "HEAD", "refs/heads/main"], check=True)
    return repo


class App:
    """The app on its port: the program, or a stand-in answering every post."""

    def __init__(self, folder):
        if e2e.PROGRAM:
            self.app = e2e.RunningApp(tempfile.mkdtemp(prefix="app-", dir=folder))
            self.process = self.app.process
            e2e.wait_for(lambda: self.app.status(), "the app")
        else:
            self.app = None
            self.process = subprocess.Popen(
                [sys.executable, "-c", "import sys, time; sys.path.insert(0, %r); import test_real_client as e; "
                 "e.Recorder(); time.sleep(1e9)" % str(Path(e2e.__file__).parent)])
            e2e.wait_for(lambda: e2e.port_taken(e2e.PORT), "the stand-in app")

    def close(self):
        self.process.send_signal(signal.SIGCONT)
        if self.app:
            self.app.close()
        else:
            self.process.kill()
            self.process.wait()


def run_once(folder, integration, repo):
    session_folder = Path(tempfile.mkdtemp(prefix="hook-cost-", dir=folder))
    saved = e2e.SOURCE
    if integration:
        # The session installs from SOURCE/Integrations/claude-code.
        source = session_folder / "source"
        shutil.copytree(integration, source / "Integrations" / "claude-code")
        e2e.SOURCE = source
    try:
        session = e2e.Session(str(session_folder))
    finally:
        e2e.SOURCE = saved
    # The end-to-end test's stand-in model holds its last answer until no
    # hook process is left, so that the test sees every post in order; the
    # agent itself never waits for the hooks' background (which, with the
    # app stopped, holds its request open for seconds). The session's time
    # is the agent's alone.
    session.script.before_notification = lambda: None
    shutil.rmtree(session.project / ".git")
    shutil.copytree(repo / ".git", session.project / ".git", symlinks=True)
    settings_path = session.home / ".claude" / "settings.json"
    settings = json.loads(settings_path.read_text())
    logs = {}
    if integration:
        for event, groups in settings["hooks"].items():
            for group in groups:
                for handler in group["hooks"]:
                    if "tuftkins_hook.py" not in handler["command"]:
                        continue  # the session's own
                    log = session_folder / ("%s.times" % event)
                    logs[event] = (log, bool(handler.get("async")))
                    handler["command"] = timed(handler["command"], log)
    else:
        # Only the session's own handler stays.
        settings["hooks"] = {"Stop": [{"hooks": [h for h in settings["hooks"]["Stop"][0]["hooks"]
                                                 if "tuftkins_hook.py" not in h["command"]]}]}
    settings_path.write_text(json.dumps(settings))
    try:
        out, took = session.run()
    finally:
        session.close()
    if out.returncode != 0:
        raise RuntimeError(out.stdout + out.stderr)
    times = {}
    for event, (log, background) in logs.items():
        if log.exists():
            times[event] = ([int(line) / 1e6 for line in log.read_text().split()], background)
    return took, times


def measure(folder, integration, repo, state, runs):
    """Sessions and per-event hook times of `runs` sessions with the app in `state`."""
    app = App(folder) if state != "not running" else None
    sessions, per_event = [], {}
    try:
        for _ in range(runs):
            if state == "stopped":
                app.process.send_signal(signal.SIGSTOP)
            try:
                took, times = run_once(folder, integration, repo)
            finally:
                if state == "stopped":
                    app.process.send_signal(signal.SIGCONT)
            sessions.append(took)
            for event, (values, background) in times.items():
                per_event.setdefault(event, ([], background))[0].extend(values)
    finally:
        if app:
            app.close()
    return sessions, per_event


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--commits", type=int, default=50_000, help="the large repository's commits")
    parser.add_argument("versions", nargs="*", help="NAME=FOLDER")
    args = parser.parse_args()
    if e2e.port_taken(e2e.PORT):
        sys.exit("another program holds the app's port %d" % e2e.PORT)
    versions = [tuple(v.split("=", 1)) for v in args.versions]
    over = []
    with tempfile.TemporaryDirectory() as folder:
        repos = [repository(folder, 1), repository(folder, args.commits)]
        for repo in repos:
            commits = repo.name.split("-")[1]
            sessions, _ = measure(folder, None, repo, "not running", args.runs)
            print("no hooks, %s commits: session %.2f s (median of %d)" % (commits, statistics.median(sessions),
                                                                         args.runs))
            for name, integration in versions:
                for state in APP_STATES:
                    sessions, per_event = measure(folder, integration, repo, state, args.runs)
                    print("%s, %s commits, app %s: session %.2f s (median of %d)" % (
                        name, commits, state, statistics.median(sessions), args.runs))
                    waited = 0.0
                    for event, (values, background) in sorted(per_event.items()):
                        median, longest = statistics.median(values), max(values)
                        print("  %-20s %7.1f ms median, %7.1f ms most, %3d runs, %s" % (
                            event, median, longest, len(values), "in the background" if background else "agent waits"))
                        if not background:
                            waited += sum(values) / args.runs
                            if median >= MEDIAN_BUDGET_MS or longest >= LONGEST_BUDGET_MS:
                                over.append("%s, %s commits, app %s: %s" % (name, commits, state, event))
                    print("  the agent waited %.2f s a session for the hooks" % (waited / 1000), flush=True)
    if versions:
        print("over budget (median %d ms, longest %d ms): %s" % (
            MEDIAN_BUDGET_MS, LONGEST_BUDGET_MS, ", ".join(over) if over else "none"))


if __name__ == "__main__":
    # The client comes from the registry, which the namespace cannot reach.
    problem = e2e.install_client()
    if problem:
        sys.exit(problem)
    status = e2e.in_own_network(__file__)
    if status is not None:
        sys.exit(status)
    main()
