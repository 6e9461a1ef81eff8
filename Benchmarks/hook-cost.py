"""What our hooks cost the coding agent, measured with the real client.

Runs the scripted session of the client's end-to-end test (the pinned
client, the stand-in model) with no hooks, and with the hooks of each folder
given, several times each: in a repository of one commit and in one of
50,000, with the app running, not running, and stopped (SIGSTOP, as Ctrl-Z
in its terminal does); and as an interactive session, the client in a
terminal (tmux) with the prompt typed in, with the app running. Each hook's
time is the one the client reports in its debug file (`--debug-file`): how
long the agent waited for it, or took to move it to the background. The
client reports no time for the session's end: that hook is timed by the
shell running it. Prints, per event, the hook's median and longest time and
whether the agent waited for it, and the median time of the whole session;
then whether every hook the agent waits for kept within its budget (median
under 100 ms, longest under 150 ms).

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
import re
import shlex
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "Tests" / "Integrations" / "claude-code-client"))
import test_real_client as e2e  # noqa: E402

MEDIAN_BUDGET_MS = 100
LONGEST_BUDGET_MS = 150
APP_STATES = ("running", "not running", "stopped")


# A hook the client ran, in its debug file: the event (with its matcher),
# the command, and how long the agent waited for it.
HOOK_LINE = re.compile(r"Hooks: (\w+)(?::\S*)? \[(.*)\] (?:finished with status -?\d+|moved to the background) "
                       r"\((\d+(?:\.\d+)?)ms\)")


def reported_times(debug):
    """Our hooks' times as the client reports them, by event."""
    times = {}
    if debug.exists():
        for line in debug.read_text(errors="replace").splitlines():
            found = HOOK_LINE.search(line)
            if found and "tuftkins_hook.py" in found.group(2):
                times.setdefault(found.group(1), []).append(float(found.group(3)))
    return times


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


def run_interactive(session, debug):
    """The session's client in a terminal of its own (tmux): the prompt
    typed in, and /exit once the turn has ended; the session's time."""
    config = session.home / ".claude.json"
    settings = json.loads(config.read_text()) if config.exists() else {}
    # What a user who has used the client before has answered already.
    settings.update({"hasCompletedOnboarding": True,
                     "customApiKeyResponses": {"approved": [session.env["ANTHROPIC_API_KEY"][-20:]], "rejected": []},
                     "projects": {str(session.project): {"hasTrustDialogAccepted": True}}})
    config.write_text(json.dumps(settings))
    env = dict(session.env, TERM="xterm-256color")
    client = "cd %s && exec env -i %s %s --permission-mode acceptEdits --debug-file %s" % (
        shlex.quote(str(session.project)), " ".join(shlex.quote("%s=%s" % kv) for kv in env.items()),
        shlex.quote(str(e2e.client_program())), shlex.quote(str(debug)))
    tmux = ["tmux", "-L", "tuftkins-hook-cost-%d" % os.getpid()]
    began = time.monotonic()
    subprocess.run(tmux + ["new-session", "-d", "-s", "agent", "-x", "160", "-y", "40", client], check=True)
    try:
        e2e.wait_for(lambda: "SessionStart" in (debug.read_text(errors="replace") if debug.exists() else ""),
                     "the client's start", seconds=60)
        time.sleep(1)  # the prompt takes keys once drawn
        subprocess.run(tmux + ["send-keys", "-t", "agent", model_prompt(), "Enter"], check=True)
        e2e.wait_for(lambda: (session.home / "main-turn-stopped").exists(), "the turn's end", seconds=60)
        subprocess.run(tmux + ["send-keys", "-t", "agent", "/exit", "Enter"], check=True)
        e2e.wait_for(lambda: subprocess.run(tmux + ["has-session", "-t", "agent"], capture_output=True).returncode,
                     "the client's exit", seconds=60)
    finally:
        subprocess.run(tmux + ["kill-server"], capture_output=True)
    took = time.monotonic() - began
    e2e.wait_for(lambda: not e2e.hooks_running(session.home), "the last hooks")
    return took


def model_prompt():
    return e2e.model.MAIN_MARK + " write hello.py"


def run_once(folder, integration, repo, interactive=False):
    session_folder = Path(tempfile.mkdtemp(prefix="hook-cost-", dir=folder))
    saved = e2e.SOURCE
    if integration:
        # The session installs from SOURCE/Integrations/claude-code.
        source = session_folder / "source"
        shutil.copytree(integration, source / "Integrations" / "claude-code")
        e2e.SOURCE = source
    # An interactive session asks before each command: it only writes.
    calls = [("Write", {"file_path": str(session_folder / e2e.PROJECT / "hello.py"), "content": "print(1)\n"})]
    try:
        session = e2e.Session(str(session_folder), calls if interactive else None)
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
    logs, background = {}, {}
    if integration:
        for event, groups in settings["hooks"].items():
            for group in groups:
                for handler in group["hooks"]:
                    if "tuftkins_hook.py" not in handler["command"]:
                        continue  # the session's own
                    background[event] = bool(handler.get("async"))
                    if event == "SessionEnd":
                        log = session_folder / ("%s.times" % event)
                        logs[event] = log
                        handler["command"] = timed(handler["command"], log)
    else:
        # Only the session's own handlers stay.
        settings["hooks"] = {event: [{**group, "hooks": kept}] for event, groups in settings["hooks"].items()
                             for group in groups[:1]
                             if (kept := [h for h in group["hooks"] if "tuftkins_hook.py" not in h["command"]])}
    settings_path.write_text(json.dumps(settings))
    debug = session_folder / "debug.txt"
    try:
        if interactive:
            took = run_interactive(session, debug)
        else:
            out, took = session.run(*session.command(model_prompt() + " and test it", "--debug-file", str(debug)))
            if out.returncode != 0:
                raise RuntimeError(out.stdout + out.stderr)
    finally:
        session.close()
    reported = reported_times(debug)
    for event, log in logs.items():
        if log.exists():
            reported[event] = [int(line) / 1e6 for line in log.read_text().split()]
    return took, {event: (values, background.get(event, False)) for event, values in reported.items()
                  if event in background}


def measure(folder, integration, repo, state, runs, interactive=False):
    """Sessions and per-event hook times of `runs` sessions with the app in `state`."""
    app = App(folder) if state != "not running" else None
    sessions, per_event = [], {}
    try:
        for _ in range(runs):
            if state == "stopped":
                app.process.send_signal(signal.SIGSTOP)
            try:
                took, times = run_once(folder, integration, repo, interactive)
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
                for state, interactive in [(s, False) for s in APP_STATES] + [("running", True)]:
                    sessions, per_event = measure(folder, integration, repo, state, args.runs, interactive)
                    print("%s, %s commits, app %s%s: session %.2f s (median of %d)" % (
                        name, commits, state, ", interactive" if interactive else "", statistics.median(sessions),
                        args.runs))
                    waited = 0.0
                    for event, (values, background) in sorted(per_event.items()):
                        median, longest = statistics.median(values), max(values)
                        print("  %-20s %7.1f ms median, %7.1f ms most, %3d runs, %s" % (
                            event, median, longest, len(values), "in the background" if background else "agent waits"))
                        if not background:
                            waited += sum(values) / args.runs
                            if median >= MEDIAN_BUDGET_MS or longest >= LONGEST_BUDGET_MS:
                                over.append("%s, %s commits, app %s%s: %s" % (
                                    name, commits, state, ", interactive" if interactive else "", event))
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
