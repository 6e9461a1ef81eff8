#!/usr/bin/env python3
"""Connects Claude Code to Tuftkins in one step.

Copies tuftkins_hook.py to ~/.claude/hooks/ and merges the hooks of
settings.json (beside this file) into ~/.claude/settings.json, keeping every
other setting and hook. Running it again replaces the Tuftkins hooks instead
of adding them twice. `--remove` takes them out again.
"""

import json
import os
import shutil
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
MARK = "tuftkins_hook.py"


def is_ours(group):
    return isinstance(group, dict) and any(
        isinstance(h, dict) and MARK in str(h.get("command", "")) for h in group.get("hooks", []))


def merged(settings, fragment, remove):
    hooks = settings.setdefault("hooks", {})
    for event in set(hooks) | set(fragment["hooks"]):
        groups = [g for g in hooks.get(event, []) if not is_ours(g)]
        if not remove:
            groups += fragment["hooks"].get(event, [])
        if groups:
            hooks[event] = groups
        else:
            hooks.pop(event, None)
    return settings


def main(argv):
    remove = "--remove" in argv
    claude = Path(os.environ.get("HOME", str(Path.home()))) / ".claude"
    target = claude / "settings.json"
    settings = {}
    if target.exists():
        try:
            settings = json.loads(target.read_text(encoding="utf-8"))
        except ValueError:
            print(f"{target} is not valid JSON; fix it first, nothing was changed", file=sys.stderr)
            return 1
        if not isinstance(settings, dict):
            print(f"{target} does not hold a JSON object; nothing was changed", file=sys.stderr)
            return 1
        shutil.copyfile(target, target.with_name("settings.json.before-tuftkins"))
    fragment = json.loads((HERE / "settings.json").read_text(encoding="utf-8"))
    (claude / "hooks").mkdir(parents=True, exist_ok=True)
    if not remove:
        shutil.copyfile(HERE / MARK, claude / "hooks" / MARK)
    text = json.dumps(merged(settings, fragment, remove), indent=2) + "\n"
    temporary = target.with_name("settings.json.tuftkins-new")
    temporary.write_text(text, encoding="utf-8")
    os.replace(temporary, target)
    print(("Removed the Tuftkins hooks from " if remove else "Connected Claude Code to Tuftkins in ") + str(target))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
