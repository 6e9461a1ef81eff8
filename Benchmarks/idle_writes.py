#!/usr/bin/env python3
"""Helpers of Benchmarks/run-idle-writes.sh.

  idle_writes.py year-store FILE   writes a settings file the size of a year's
                                   use: ten chat histories, a hundred days of
                                   the day log, sixty of the focus log, bonds
  idle_writes.py watch FILE SECONDS watches FILE for SECONDS and prints how
                                   often it was written, the bytes written, and
                                   which keys each write changed

A write of the store is a new file renamed over the old one, so every write
is a new inode; the store is written at most once a second, and the file is
looked at twenty times a second, so no write is missed.
"""

import json
import os
import sys
import time
from collections import Counter


def year_store(path):
    species = ["kindlet", "flurrie", "dandelet", "bubblot", "bumblet", "chirplet", "drizzlet", "inklet",
               "mossbun", "sootling"]
    start = 1767225600  # 1 January 2026
    store = {"roster": species[:3], "sounds.enabled": True, "tour.grownWorld": True}
    for n, sid in enumerate(species):
        store["chat." + sid] = [
            {"role": "user" if i % 2 == 0 else "tuftkin",
             "text": ("How is the grove doing today? " if i % 2 == 0 else "The sunberries are ripe! ") * 24,
             "at": float(start + 86400 * (n * 30 + i))}
            for i in range(40)]
    days = {}
    for d in range(100):
        t = time.gmtime(start + 86400 * (265 + d))
        days[time.strftime("%Y-%m-%d", t)] = {
            "tasks": d % 7, "edits": 3 * d % 50, "houses": d % 2, "gems": d % 3, "minutes": 25.0 * (d % 4),
            "projects": {"tuftkins": 3 * d % 50, "dotfiles": d % 5}, "fireflies": d % 4}
    store["daylog.v1"] = days
    store["focusLog.v1"] = {
        "minutesByDay": {time.strftime("%Y-%m-%d", time.gmtime(start + 86400 * (305 + d))): 25.0 for d in range(60)},
        "sessions": 240}
    store["bonds.v1"] = {
        sid: {"days": 300, "pets": 120, "pokes": 40, "focus": 30, "hours": 900.5, "lastDay": "2026-12-18",
              "spots": {"the porch": 3600.0, "the grove": 7200.0, "a window top": 1800.0}}
        for sid in species}
    os.makedirs(os.path.dirname(path), exist_ok=True)
    # Written the way the older versions wrote it: indented with tabs.
    with open(path, "w") as f:
        json.dump(store, f, indent="\t")
        f.write("\n")
    os.chmod(path, 0o600)


def read(path):
    try:
        with open(path) as f:
            return json.load(f)
    except (OSError, ValueError):
        return None


def watch(path, seconds):
    seen = os.stat(path)
    before = read(path)
    writes = 0
    written = 0
    changed = Counter()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        time.sleep(0.05)
        try:
            now = os.stat(path)
        except FileNotFoundError:
            continue
        if (now.st_ino, now.st_mtime_ns, now.st_size) == (seen.st_ino, seen.st_mtime_ns, seen.st_size):
            continue
        seen = now
        writes += 1
        written += now.st_size
        after = read(path)
        if isinstance(before, dict) and isinstance(after, dict):
            for key in set(before) | set(after):
                if before.get(key) != after.get(key):
                    changed[key] += 1
        before = after
    per_minute = 60.0 / seconds
    print(f"store {path}: {os.stat(path).st_size} bytes")
    print(f"over {seconds:.0f} s at rest: {writes} writes, {written} bytes "
          f"({writes * per_minute:.1f} writes and {written * per_minute / 1000:.1f} KB a minute)")
    for key, n in changed.most_common():
        print(f"  {key}: changed in {n} of them")


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "year-store":
        year_store(sys.argv[2])
    elif len(sys.argv) == 4 and sys.argv[1] == "watch":
        watch(sys.argv[2], float(sys.argv[3]))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
