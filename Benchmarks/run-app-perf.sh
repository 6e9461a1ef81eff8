#!/usr/bin/env bash
# Runs the optimised program for 60 s under a virtual X display with three
# creatures and the performance report on, then prints the report lines and
# the peak memory. Usage: Benchmarks/run-app-perf.sh [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"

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

# A free display number: no lock file and no socket.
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
    --spawn kindlet,flurrie,dandelet >"$work/stdout.txt" 2>"$work/stderr.txt" &
time_pid=$!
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
