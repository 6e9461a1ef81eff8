#!/usr/bin/env bash
# The overlay's cost on a plain X server: runs the optimised program for 60 s
# under Xvfb at 1920x1080 (no compositor, so the panels are shaped) with ten
# creatures, then prints the program's [perf] lines, its average CPU use, the
# X server's average CPU use over the same time and the program's peak memory.
# Then it starts a focus session (the control interface's "focus") and asks
# the troupe to sleep: nobody wakes while the session lasts, so the troupe
# stays asleep (a creature busy with a job keeps at it); the script reports
# how many slept and measures the same again. The first `settle` seconds
# (loading, the troupe's entrance, the first paint of every panel) are not
# measured: the figures are what the overlay costs while the troupe lives.
# Usage: Benchmarks/run-overlay-perf.sh [seconds] [asleep seconds] [settle seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
asleep_seconds="${2:-30}"
settle_seconds="${3:-10}"
troupe="kindlet,flurrie,dandelet,bubblot,bumblet,chirplet,drizzlet,inklet,mossbun,sootling"

source Benchmarks/perf-desk.sh
perf_build
perf_start_xvfb
perf_start_app "$troupe"

# CPU seconds (user + system) a process has used so far.
cpu_seconds() {
    awk -v hz="$(getconf CLK_TCK)" '{ print ($14 + $15) / hz }' "/proc/$1/stat"
}
sleep 2
app_pid="$(pgrep -P "$time_pid" || true)"
# Prints the app's and the X server's average CPU use over $2 seconds.
measure() {
    local label="$1" span="$2"
    local x0 a0 t0 x1 a1 t1
    x0="$(cpu_seconds "$xvfb_pid")"
    a0="$(cpu_seconds "$app_pid")"
    t0="$(date +%s.%N)"
    sleep "$span"
    x1="$(cpu_seconds "$xvfb_pid")"
    a1="$(cpu_seconds "$app_pid")"
    t1="$(date +%s.%N)"
    awk -v l="$label" -v a0="$a0" -v a1="$a1" -v x0="$x0" -v x1="$x1" -v t0="$t0" -v t1="$t1" \
        'BEGIN { printf "%s: app CPU %.2f %% of one core, X server CPU %.2f %%\n", l, 100 * (a1 - a0) / (t1 - t0), 100 * (x1 - x0) / (t1 - t0) }' \
        >>"$work/summary.txt"
}
# Calms the troupe for three hours and sends it to sleep: whoever sleeps
# stays asleep.
calm_troupe() {
    curl -s -m 2 -X POST -H 'X-Tuftkins: 1' "http://127.0.0.1:47920/focus?minutes=180" >/dev/null || true
    curl -s -m 2 -X POST -H 'X-Tuftkins: 1' "http://127.0.0.1:47920/sleep" >/dev/null || true
}
asleep_count() {
    curl -s -m 2 -H 'X-Tuftkins: 1' "http://127.0.0.1:47920/status" | grep -o '"activity":"sleep"' | wc -l || true
}

sleep "$settle_seconds"
measure "awake" "$seconds"
if [ "$asleep_seconds" -gt 0 ]; then
    calm_troupe
    sleep 10  # the yawns end and the frame rate settles
    echo "asleep at the start: $(asleep_count) of 10" >>"$work/summary.txt"
    measure "asleep in a focus session" "$asleep_seconds"
    echo "asleep at the end: $(asleep_count) of 10" >>"$work/summary.txt"
fi
kill -TERM "$app_pid"
wait "$time_pid" || true

echo "== ${seconds} s awake (after ${settle_seconds} s to settle) and ${asleep_seconds} s asleep, 10 creatures, Xvfb 1920x1080 without a compositor"
grep '^\[perf\]' "$work/stdout.txt" || echo "(no [perf] lines)"
cat "$work/summary.txt"
grep -E 'Maximum resident set size|Exit status' "$work/time.txt"
if [ -s "$work/stderr.txt" ]; then
    echo "== standard error"
    cat "$work/stderr.txt"
fi
