"""Runs a command and fails when it leaves processes behind.

    python3 run_without_leftovers.py [--grace SECONDS] COMMAND [ARGS...]

The test command runs CTest through this. It becomes a child subreaper, so
every process the command starts and leaves behind (an X server, a window
manager, a bus daemon, a program under test, also one that started a
session of its own or forked twice) becomes its child when its parent goes.
Once the command has ended, what is still left after a short grace is
named, ended (SIGTERM, then SIGKILL) and reaped, and the run fails: a test
must end everything it starts. The exit status is the command's when it
failed, else 1 when something was left, else 0.
"""

import ctypes
import os
import signal
import subprocess
import sys
import time

PR_SET_CHILD_SUBREAPER = 36


def become_subreaper():
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        raise OSError(ctypes.get_errno(), "cannot become a subreaper")


def reap():
    """Reaps every child that has ended, without waiting."""
    while True:
        try:
            pid, _ = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return
        if pid == 0:
            return


def children(of=None):
    """The process ids whose parent is `of` (this process), living ones only."""
    of = of or os.getpid()
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry, "rb") as f:
                stat = f.read()
        except OSError:
            continue
        # The command may hold spaces and parentheses: the fields follow the last ")".
        fields = stat[stat.rfind(b")") + 2:].split()
        if len(fields) > 1 and fields[0] != b"Z" and int(fields[1]) == of:
            found.append(int(entry))
    return found


def described(pid):
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as f:
            line = f.read().replace(b"\0", b" ").strip().decode(errors="replace")
    except OSError:
        line = ""
    return "%d %s" % (pid, line or "(gone)")


def wait_for_none(seconds):
    """Waits up to `seconds` for the leftovers to end by themselves; those still there."""
    end = time.monotonic() + seconds
    while True:
        reap()
        left = children()
        if not left or time.monotonic() >= end:
            return left
        time.sleep(0.1)


def end_all(pids):
    for sig, seconds in ((signal.SIGTERM, 5), (signal.SIGKILL, 5)):
        for pid in pids:
            try:
                os.kill(pid, sig)
            except ProcessLookupError:
                pass
        pids = wait_for_none(seconds)
        if not pids:
            return


def main(argv):
    grace = 5.0
    args = argv[1:]
    if args[:1] == ["--grace"] and len(args) > 1:
        grace = float(args[1])
        args = args[2:]
    if not args:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    become_subreaper()
    # CTest ends on Ctrl+C too: let the command see it and end, then look.
    signal.signal(signal.SIGINT, signal.SIG_IGN)
    command = subprocess.Popen(args, preexec_fn=lambda: signal.signal(signal.SIGINT, signal.SIG_DFL))
    status = command.wait()
    left = wait_for_none(grace)
    if not left:
        return status
    print("\nThese processes outlived the tests that started them, and were ended:", file=sys.stderr)
    while left:
        for pid in left:
            print("  " + described(pid), file=sys.stderr)
        end_all(left)
        # Ending one may leave its own children to us.
        left = wait_for_none(0.5)
    return status or 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
