#!/usr/bin/env python3
"""Checks that includes inside the application run downward only.

The application's folders (Sources/Tuftkins/<folder>) stand in the order of
FOLDERS, lowest first. A file may include a header of its own folder or of a
lower one, never one of a higher folder. The files at the top of the
application's folder (the sprite library, the Qt image helper, the frame
timer) stand just above the store, below every other folder; main.cpp stands
above them all. The delegate's header, Shell/AppDelegate.h, is the shell's
own: no file outside Shell/ but main.cpp includes it.

An include is the application's when the header is found beside the file
or under the application's folder, as the compiler looks for it; the other
libraries' headers are not checked here. KNOWN_UPWARD lists the upward
includes that are known and not mended yet, each with its reason; an entry
that no include matches any more is reported too, so that the list only
shrinks. Prints each problem and exits 1.
"""
import fnmatch
import pathlib
import re
import sys

# Lowest first. "" is the files at the top of the application's folder.
FOLDERS = [
    "Store",
    "",
    "Wire",
    "Sensing",
    "Sound",
    "Office",
    "Overlay",
    "Renderers",
    "Keepsakes",
    "Links",
    "Companion",
    "Control",
    "Menu",
    "Showcase",
    "Shell",
]

# (including files, included headers, why it is allowed for now): patterns
# relative to the application's folder.
KNOWN_UPWARD = [
]

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def folder_of(path, root):
    relative = path.relative_to(root)
    return relative.parts[0] if len(relative.parts) > 1 else ""


def resolve(source, header, root):
    """The application's file a quoted include names, or None."""
    for candidate in (source.parent / header, root / header):
        if candidate.is_file():
            resolved = candidate.resolve()
            if root.resolve() in resolved.parents:
                return resolved
    return None


def known(source, header, root, known_upward, used):
    name = source.relative_to(root).as_posix()
    for index, (files, headers, _) in enumerate(known_upward):
        if any(fnmatch.fnmatch(name, f) for f in files) and any(fnmatch.fnmatch(header, h) for h in headers):
            used.add(index)
            return True
    return False


def main(root, known_upward=KNOWN_UPWARD):
    root = pathlib.Path(root)
    rank = {folder: index for index, folder in enumerate(FOLDERS)}
    problems = []
    used = set()
    for source in sorted(root.rglob("*")):
        if source.suffix not in (".h", ".cpp", ".inc") or not source.is_file():
            continue
        name = source.relative_to(root).as_posix()
        folder = folder_of(source, root)
        if folder not in rank:
            problems.append(f"{name}: the folder {folder} is not in the layout's table")
            continue
        top = name == "main.cpp"
        for match in INCLUDE.finditer(source.read_text(errors="replace")):
            header = match.group(1)
            target = resolve(source, header, root)
            if target is None:
                continue
            shown = target.relative_to(root.resolve()).as_posix()
            target_folder = folder_of(target, root.resolve())
            if shown == "Shell/AppDelegate.h" and not top and folder != "Shell":
                problems.append(f"{name}: includes Shell/AppDelegate.h, which only main.cpp and the shell include")
                continue
            if top or target_folder not in rank or rank[target_folder] <= rank[folder]:
                continue
            if not known(source, shown, root, known_upward, used):
                problems.append(f"{name}: includes {shown}, of a higher folder "
                                f"({target_folder or 'the top files'} above {folder or 'the top files'})")
    for index, (files, headers, _) in enumerate(known_upward):
        if index not in used:
            problems.append(f"the known upward include of {', '.join(headers)} from {', '.join(files)} "
                            "is gone: drop it from the list")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else "Sources/Tuftkins"))
