#!/usr/bin/env bash
# The long run: the optimised program under Xvfb at 1920x1080 for an hour with
# ten creatures, while windows open, move and close and 10,000 control
# requests, valid and hostile, arrive spread over the run (all to 127.0.0.1;
# Benchmarks/soak-drive.py sends them and samples the program). It is a busy
# day: highlight GIFs are on ("sense.clips"), and keepsakes, demos,
# expeditions and boosts (each recording a clip) are among the requests. Prints the
# peak memory, the memory at the end, the medians of the memory over each of
# the last three quarters of the run, the CPU use, the answers by kind of
# request and whether the program was alive at the end; then ends the
# program with SIGTERM and prints how it exited.
# Fails when the program died, when its memory grew by more than 10 % from
# the second quarter of the run to the last (Benchmarks/soak_memory.py), or
# when it did not exit cleanly at SIGTERM.
# Usage: Benchmarks/run-soak.sh [minutes (60)] [requests (10000)]
set -euo pipefail
cd "$(dirname "$0")/.."
minutes="${1:-60}"
requests="${2:-10000}"
troupe="kindlet,flurrie,dandelet,bubblot,bumblet,chirplet,drizzlet,inklet,mossbun,sootling"

source Benchmarks/perf-desk.sh
perf_build
# The port is fixed: with another program on it, the requests would go there
# while the memory is read from this one.
if curl -s -m 2 -o /dev/null "http://127.0.0.1:47920/"; then
    echo "another program (a Tuftkins left running?) holds 127.0.0.1:47920; stop it first" >&2
    exit 1
fi
perf_start_xvfb
# Highlight clips on, as a user who keeps them has it.
mkdir -p "$work/config/tuftkins"
printf '{"sense.clips":true}\n' >"$work/config/tuftkins/defaults.json"
chmod 600 "$work/config/tuftkins/defaults.json"
perf_start_app "$troupe"

# The program is the child of /usr/bin/time; it answers once launched.
perf_wait_app
if [ -z "$app_pid" ]; then
    echo "the program did not start" >&2
    cat "$work/stderr.txt" >&2
    exit 1
fi
for _ in $(seq 120); do
    curl -s -m 2 -H 'X-Tuftkins: 1' "http://127.0.0.1:47920/status" >/dev/null && break
    sleep 0.5
done

verdict=0
python3 Benchmarks/soak-drive.py --pid "$app_pid" --minutes "$minutes" --requests "$requests" \
    --display ":${display}" || verdict=1

if kill -0 "$app_pid" 2>/dev/null; then
    kill -TERM "$app_pid"
fi
# Bounded: the program has 60 s to save and exit.
for _ in $(seq 120); do
    kill -0 "$time_pid" 2>/dev/null || break
    sleep 0.5
done
if kill -0 "$time_pid" 2>/dev/null; then
    echo "FAIL: the program did not exit within 60 s of SIGTERM"
    kill -KILL "$app_pid" 2>/dev/null || true
    verdict=1
fi
wait "$time_pid" || true

echo "== exit"
grep -E 'Maximum resident set size|Elapsed \(wall clock\)|Exit status|Command terminated' "$work/time.txt" || true
if ! grep -q 'Exit status: 0' "$work/time.txt" || grep -q 'Command terminated by signal' "$work/time.txt"; then
    echo "FAIL: the program did not exit cleanly at SIGTERM"
    verdict=1
fi
echo "== [perf] lines: $(grep -c '^\[perf\]' "$work/stdout.txt" || true); the last three:"
grep '^\[perf\]' "$work/stdout.txt" | tail -3 || true
if [ -s "$work/stderr.txt" ]; then
    echo "== standard error ($(wc -l <"$work/stderr.txt") lines; the last 20)"
    tail -20 "$work/stderr.txt"
fi
exit "$verdict"
