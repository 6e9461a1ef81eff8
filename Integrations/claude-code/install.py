#!/usr/bin/env python3
"""Connects Claude Code to Tuftkins in one step.

Copies tuftkins_hook.py and tuftkins_mcp.py to ~/.claude/hooks/ and merges
the hooks of settings.json (beside this file) into ~/.claude/settings.json,
keeping every other setting and hook, the user's own handlers in the same
matcher groups included. Running it again replaces the Tuftkins hooks
instead of adding them twice. `--remove` takes them out again (and, with
none there, changes nothing).

The settings file keeps its permissions, a symbolic link stays a link (the
file it points to is edited), the first run's backup is never overwritten,
and a settings file whose "hooks" value has an unexpected shape is reported
and left exactly as it is.
"""

import json
import os
import shlex
import shutil
import stat
import sys
import tempfile
from pathlib import Path

HERE = Path(__file__).resolve().parent
MARK = "tuftkins_hook.py"
FILES = ("tuftkins_hook.py", "tuftkins_mcp.py")
BACKUP_SUFFIX = ".before-tuftkins"
# Interpreters the system's packages keep in place, tried in this order.
LASTING_INTERPRETERS = ("/usr/bin/python3",)


def is_ours(handler):
    return isinstance(handler, dict) and MARK in str(handler.get("command", ""))


def holds_ours(hooks):
    return any(is_ours(handler) for groups in hooks.values() for group in groups
               for handler in group.get("hooks", []))


def malformed(hooks):
    """Why a "hooks" value cannot be edited safely, or None when it can."""
    if not isinstance(hooks, dict):
        return '"hooks" is not a JSON object'
    for event, groups in hooks.items():
        if not isinstance(groups, list):
            return f'"hooks"."{event}" is not a list'
        for group in groups:
            if not isinstance(group, dict) or not isinstance(group.get("hooks", []), list):
                return f'"hooks"."{event}" holds a matcher group of an unexpected shape'
    return None


def without_ours(groups):
    """The groups with our handlers taken out; a group left with no handler
    goes, every other handler of the user stays where it was."""
    kept = []
    for group in groups:
        handlers = group.get("hooks", [])
        if not any(is_ours(h) for h in handlers):
            kept.append(group)
            continue
        mine = [h for h in handlers if not is_ours(h)]
        if mine:
            kept.append({**group, "hooks": mine})
    return kept


def merged(settings, fragment, remove):
    hooks = settings.setdefault("hooks", {})
    for event in list(hooks) + [e for e in fragment["hooks"] if e not in hooks]:
        groups = without_ours(hooks.get(event, []))
        if not remove:
            groups += fragment["hooks"].get(event, [])
        if groups:
            hooks[event] = groups
        else:
            hooks.pop(event, None)
    if not hooks:
        settings.pop("hooks")
    return settings


def hooks_interpreter(lasting=LASTING_INTERPRETERS, running=sys.executable):
    """The interpreter the hooks run with: the system's own, which stays as
    long as the system does, else the one running this installer. Not a
    "python3" found on the PATH, which may be a version manager's shim that
    costs more than the hook itself, nor a version manager's interpreter,
    which goes when its version is removed, and every hook then fails
    without a word (their output goes nowhere)."""
    for candidate in lasting:
        if os.path.isfile(candidate) and os.access(candidate, os.X_OK):
            return candidate
    return running


def with_interpreter(fragment, interpreter):
    """The hooks run by `interpreter`; the agent waits for some of them."""
    if not interpreter or not os.path.isabs(interpreter):
        return fragment
    for groups in fragment["hooks"].values():
        for group in groups:
            for handler in group.get("hooks", []):
                command = handler.get("command", "")
                if command.startswith("python3 "):
                    handler["command"] = shlex.quote(interpreter) + command[len("python3"):]
    return fragment


def write_keeping_mode(target, text, mode):
    """Replaces the file in one step, with the given permission bits."""
    fd, temporary = tempfile.mkstemp(prefix=".settings.", suffix=".tuftkins-new", dir=str(target.parent))
    try:
        with os.fdopen(fd, "w", encoding="utf-8") as f:
            f.write(text)
        os.chmod(temporary, mode)
        os.replace(temporary, target)
    except BaseException:
        try:
            os.unlink(temporary)
        except OSError:
            pass
        raise


def main(argv):
    remove = "--remove" in argv
    claude = Path(os.environ.get("HOME", str(Path.home()))) / ".claude"
    link = claude / "settings.json"
    # A linked settings file stays a link: the file it points to is edited.
    target = Path(os.path.realpath(link))
    settings = {}
    mode = 0o600
    if target.exists():
        try:
            settings = json.loads(target.read_text(encoding="utf-8"))
        except ValueError:
            print(f"{link} is not valid JSON; fix it first, nothing was changed", file=sys.stderr)
            return 1
        if not isinstance(settings, dict):
            print(f"{link} does not hold a JSON object; nothing was changed", file=sys.stderr)
            return 1
        problem = malformed(settings.get("hooks", {}))
        if problem:
            print(f"{link}: {problem}; fix it first, nothing was changed", file=sys.stderr)
            return 1
    if remove and not holds_ours(settings.get("hooks", {})):
        print(f"No Tuftkins hooks in {link}; nothing was changed")
        return 0
    if target.exists():
        mode = stat.S_IMODE(target.stat().st_mode)
        backup = target.with_name(target.name + BACKUP_SUFFIX)
        # The backup is the user's file before we ever touched it: a file
        # that already holds our hooks was made or edited by an earlier run.
        if not backup.exists() and not holds_ours(settings.get("hooks", {})):
            shutil.copy2(target, backup)
    fragment = with_interpreter(json.loads((HERE / "settings.json").read_text(encoding="utf-8")), hooks_interpreter())
    (claude / "hooks").mkdir(parents=True, exist_ok=True)
    if not remove:
        for name in FILES:
            shutil.copyfile(HERE / name, claude / "hooks" / name)
    target.parent.mkdir(parents=True, exist_ok=True)
    text = json.dumps(merged(settings, fragment, remove), indent=2) + "\n"
    write_keeping_mode(target, text, mode)
    if remove:
        print("Removed the Tuftkins hooks from " + str(link))
    else:
        print("Connected Claude Code to Tuftkins in " + str(link))
        # For every project: without the scope the agent offers the tools
        # only in the folder the command was run in.
        print("For the Tuftkins tools, also run:  claude mcp add --scope user tuftkins -- python3 " +
              str(claude / "hooks" / "tuftkins_mcp.py"))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
