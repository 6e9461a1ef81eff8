#!/usr/bin/env bash
# Runs the optimised program for 60 s under a virtual X display with three
# creatures and the performance report on, then prints the report lines and
# the peak memory. Usage: Benchmarks/run-app-perf.sh [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"

source Benchmarks/perf-desk.sh
perf_build
perf_start_xvfb
perf_start_app kindlet,flurrie,dandelet
sleep "$seconds"
app_pid="$(pgrep -P "$time_pid" || true)"
[ -n "$app_pid" ] && kill -TERM "$app_pid"
wait "$time_pid" || true

echo "== ${seconds} s, 3 creatures, Xvfb 1920x1080"
grep '^\[perf\]' "$work/stdout.txt" || echo "(no [perf] lines)"
grep -E 'Maximum resident set size|Elapsed \(wall clock\)|User time|System time|Exit status' "$work/time.txt"
if [ -s "$work/stderr.txt" ]; then
    echo "== standard error"
    cat "$work/stderr.txt"
fi
