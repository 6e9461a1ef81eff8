"""What our hooks cost the coding agent, measured with the real client.

Runs the scripted session of the client's end-to-end test (the pinned
client, the stand-in model, a recorder on the app's port) with no hooks,
and with the hooks of each folder given, several times each. Every hook
command is timed as the client runs it (by its shell, with the event on
standard input); the agent waits for a hook unless it runs in the
background. Prints, per event, the hook's median time and whether the agent
waited for it, and the median time of the whole session.

    python3 Benchmarks/hook-cost.py [--runs N] NAME=FOLDER ...

A FOLDER holds tuftkins_hook.py, tuftkins_mcp.py, settings.json and
install.py (Integrations/claude-code of some version).
"""

import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "Tests" / "Integrations" / "claude-code-client"))
import test_real_client as e2e  # noqa: E402


def timed(command, log):
    """The hook command, timed with the shell's own clock reads."""
    return 't0=$(date +%%s%%N); %s; printf "%%s\\n" "$(( $(date +%%s%%N) - t0 ))" >> %s' % (command, log)


def run_once(folder, integration):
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
    settings_path = session.home / ".claude" / "settings.json"
    settings = json.loads(settings_path.read_text())
    logs = {}
    if integration:
        for event, groups in settings["hooks"].items():
            for group in groups:
                for handler in group["hooks"]:
                    log = session_folder / ("%s.times" % event)
                    logs[event] = (log, bool(handler.get("async")))
                    handler["command"] = timed(handler["command"], log)
    else:
        settings.pop("hooks", None)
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


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("versions", nargs="*", help="NAME=FOLDER")
    args = parser.parse_args()
    problem = e2e.install_client()
    if problem:
        sys.exit(problem)
    if e2e.port_taken(e2e.PORT):
        sys.exit("another program holds the app's port %d" % e2e.PORT)
    versions = [("no hooks", None)] + [tuple(v.split("=", 1)) for v in args.versions]
    recorder = e2e.Recorder()
    with tempfile.TemporaryDirectory() as folder:
        for name, integration in versions:
            sessions, per_event = [], {}
            for _ in range(args.runs):
                took, times = run_once(folder, integration)
                sessions.append(took)
                for event, (values, background) in times.items():
                    per_event.setdefault(event, ([], background))[0].extend(values)
            print("%s: session %.2f s (median of %d)" % (name, statistics.median(sessions), args.runs))
            waited = 0.0
            for event, (values, background) in sorted(per_event.items()):
                median = statistics.median(values)
                print("  %-20s %7.1f ms median, %7.1f ms most, %3d runs, %s" % (
                    event, median, max(values), len(values), "in the background" if background else "agent waits"))
                if not background:
                    waited += sum(values) / args.runs
            if integration:
                print("  the agent waited %.2f s a session for the hooks" % (waited / 1000))
    recorder.close()


if __name__ == "__main__":
    # The client comes from the registry, which the namespace cannot reach.
    problem = e2e.install_client()
    if problem:
        sys.exit(problem)
    status = e2e.in_own_network(__file__)
    if status is not None:
        sys.exit(status)
    main()
