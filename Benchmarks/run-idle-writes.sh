#!/usr/bin/env bash
# What the settings store costs the disk while nothing happens: the optimised
# program under Xvfb (no window manager, no input) with three creatures,
# left alone to settle and then watched for a minute. Prints the writes of the
# store in that minute, the bytes written and the keys each write changed.
# Goal: an idle minute writes nothing.
# Usage: Benchmarks/run-idle-writes.sh [small|year] [settle seconds (150)] [watched seconds (60)]
#   small: the store a first start makes; year: a store of a year's use
#   (chat histories, the day and focus logs, bonds; Benchmarks/idle_writes.py),
#   written indented, as older versions wrote it.
# $TUFTKINS_PROGRAM runs another build (the test build, say) instead.
set -euo pipefail
cd "$(dirname "$0")/.."
store="${1:-small}"
settle="${2:-150}"
watched="${3:-60}"
case "$store" in small | year) ;; *)
    echo "usage: $0 [small|year] [settle seconds] [watched seconds]" >&2
    exit 2
    ;;
esac

source Benchmarks/perf-desk.sh
perf_build
perf_use_private_net
home="$work/home"
file="$home/config/tuftkins/defaults.json"
[ "$store" = year ] && python3 Benchmarks/idle_writes.py year-store "$file"
perf_start_xvfb
perf_start_app kindlet,flurrie,dandelet "$home"

perf_wait_app
for _ in $(seq 240); do
    [ -e "$file" ] && [ -n "$(perf_control "$app_pid" http://127.0.0.1:47920/status)" ] && break
    sleep 0.5
done
if [ ! -e "$file" ]; then
    echo "the program did not start" >&2
    cat "$home/stderr.txt" >&2
    exit 1
fi
# The first minutes hold the start's own news (the tour, the daily pictures).
sleep "$settle"
echo "== $store store, $watched s at rest after $settle s"
python3 Benchmarks/idle_writes.py watch "$file" "$watched"
kill -TERM "$app_pid" 2>/dev/null || true
wait "$time_pid" || true
if [ -s "$home/stderr.txt" ]; then
    echo "== standard error (the last 10 lines)"
    tail -10 "$home/stderr.txt"
fi
