#!/usr/bin/env bash
# What a plain X server (no compositor) spends on nothing but the outlines of
# ten walking creatures, drawn by no one: the floor under any overlay that
# shows its creatures through window shapes there. For each frame rate it
# runs TuftkinsShapeFloor each way it knows ($SHAPE_FLOOR_MODES picks some of
# "panel tiles windows wtiles bare"; see ShapeFloor.cpp) and prints the X
# server's average CPU use. $SHAPE_FLOOR_WINDOWS plain windows (2 unless set)
# stand under them, the first two where the troupe walks, on the benchmark
# desk (openbox and two terminals, as run-overlay-perf.sh has it). With
# TUFTKINS_SHAPE_FLOOR_SCENERY=0 the troupe walks under no still scenery.
# Usage: Benchmarks/run-shape-floor.sh [seconds] [frame rates...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-10}"
shift || true
rates=("${@:-60 30 24 12}")
source Benchmarks/perf-desk.sh
export CCACHE_DIR="${CCACHE_DIR:-$PWD/build/.ccache}"
cmake --preset bench >/dev/null
cmake --build --preset bench --target TuftkinsShapeFloor -j "$(tuftkins_jobs)" >/dev/null
perf_start_xvfb
perf_start_desk
for rate in ${rates[*]}; do
    for mode in ${SHAPE_FLOOR_MODES:-panel tiles windows wtiles bare}; do
        x0="$(perf_cpu_seconds "$xvfb_pid")"
        t0="$(date +%s.%N)"
        DISPLAY=":${display}" build/bench/Benchmarks/TuftkinsShapeFloor "$mode" "$seconds" "$rate" "${SHAPE_FLOOR_WINDOWS:-2}"
        x1="$(perf_cpu_seconds "$xvfb_pid")"
        t1="$(date +%s.%N)"
        awk -v r="$rate" -v m="$mode" -v x0="$x0" -v x1="$x1" -v t0="$t0" -v t1="$t1" \
            'BEGIN { printf "%3d frames/s, %-7s: X server CPU %.2f %% of one core\n", r, m, 100 * (x1 - x0) / (t1 - t0) }'
    done
done
