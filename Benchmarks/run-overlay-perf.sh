#!/usr/bin/env bash
# The overlay's cost on a plain X server: runs the optimised program for 60 s
# under Xvfb at 1920x1080 (no compositor, so the panels are shaped) with ten
# creatures, then prints the program's [perf] lines, its average CPU use, the
# X server's average CPU use over the same time and the program's peak memory.
# Usage: Benchmarks/run-overlay-perf.sh [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
troupe="kindlet,flurrie,dandelet,bubblot,bumblet,chirplet,drizzlet,inklet,mossbun,sootling"

source scripts/setup.sh
tuftkins_install_packages
export CCACHE_DIR="${CCACHE_DIR:-$PWD/build/.ccache}"
cmake --preset release >/dev/null
cmake --build --preset release -j "$(tuftkins_jobs)" >/dev/null

work="$(mktemp -d)"
xvfb_pid=""
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# CPU seconds (user + system) a process has used so far.
cpu_seconds() {
    awk -v hz="$(getconf CLK_TCK)" '{ print ($14 + $15) / hz }' "/proc/$1/stat"
}

display=99
while [ -e "/tmp/.X${display}-lock" ] || [ -e "/tmp/.X11-unix/X${display}" ]; do
    display=$((display + 1))
done
Xvfb ":${display}" -screen 0 1920x1080x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do
    [ -e "/tmp/.X11-unix/X${display}" ] && break
    sleep 0.1
done

env -i PATH="$PATH" HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
    XDG_RUNTIME_DIR="$work" DISPLAY=":${display}" TUFTKINS_PERF=1 \
    /usr/bin/time -v -o "$work/time.txt" build/release/Sources/Tuftkins/tuftkins \
    --spawn "$troupe" >"$work/stdout.txt" 2>"$work/stderr.txt" &
time_pid=$!
sleep 2
app_pid="$(pgrep -P "$time_pid" || true)"
x_start="$(cpu_seconds "$xvfb_pid")"
app_start="$(cpu_seconds "$app_pid")"
t_start="$(date +%s.%N)"
sleep "$seconds"
x_end="$(cpu_seconds "$xvfb_pid")"
app_end="$(cpu_seconds "$app_pid")"
t_end="$(date +%s.%N)"
kill -TERM "$app_pid"
wait "$time_pid" || true

echo "== ${seconds} s, 10 creatures, Xvfb 1920x1080 without a compositor"
grep '^\[perf\]' "$work/stdout.txt" || echo "(no [perf] lines)"
awk -v a0="$app_start" -v a1="$app_end" -v x0="$x_start" -v x1="$x_end" -v t0="$t_start" -v t1="$t_end" \
    'BEGIN { printf "app CPU %.2f %% of one core, X server CPU %.2f %%\n", 100 * (a1 - a0) / (t1 - t0), 100 * (x1 - x0) / (t1 - t0) }'
grep -E 'Maximum resident set size|Exit status' "$work/time.txt"
if [ -s "$work/stderr.txt" ]; then
    echo "== standard error"
    cat "$work/stderr.txt"
fi
