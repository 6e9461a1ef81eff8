#!/usr/bin/env python3
"""Checks that every World member is defined in the folder that declares it.

The engine declares its members in Engine/World.h; each feature folder
declares its members in its one *Members.inc fragment. A definition
`World::name(` at the start of a line in a folder's source file must belong
to a declaration of that folder. Prints each stray definition and exits 1.
"""
import collections
import pathlib
import re
import sys


def declared_names(path):
    names = set()
    for line in path.read_text().splitlines():
        text = line.strip()
        if not text or text.startswith(("//", "#")):
            continue
        match = re.search(r"(~?\w+)\s*\(", text)
        if match and not re.match(r"(return|if|for|while)\b", text):
            names.add(match.group(1))
    return names


def main(root):
    root = pathlib.Path(root)
    declared = collections.defaultdict(set)
    fragments = collections.Counter()
    for fragment in root.glob("*/*Members.inc"):
        folder = fragment.parent.name
        fragments[folder] += 1
        for name in declared_names(fragment):
            declared[name].add(folder)
    for name in declared_names(root / "Engine" / "World.h"):
        declared[name].add("Engine")
    problems = [f"{folder}: {count} member fragments, one expected" for folder, count in fragments.items() if count > 1]
    for source in sorted(root.glob("*/*.cpp")):
        folder = source.parent.name
        for match in re.finditer(r"^[A-Za-z][^\n;{}()]*?\bWorld::(~?\w+)\s*\(", source.read_text(), re.M):
            name = match.group(1)
            if name != "World" and folder not in declared.get(name, set()):
                where = ", ".join(sorted(declared.get(name, set()))) or "nowhere"
                problems.append(f"{source.relative_to(root)}: World::{name} is declared in {where}")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else "Sources/TuftkinsCore"))
