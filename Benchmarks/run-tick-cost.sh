#!/usr/bin/env bash
# What one tick of the program costs before anything is painted: the
# optimised program with ten creatures awake on the benchmark desk (Xvfb at
# 1920x1080, openbox, two terminal windows, no compositor), its stage
# brought up to date every tick but never shown (TUFTKINS_PERF=tick). The
# table gives, per run and as the median of the runs, the % of one core the
# program used, its ticks a second and the milliseconds of CPU per tick.
# With $PERF_RECORD naming a file, the last run is also sampled there with
# `perf record` and its call graphs (read it with `perf report -i FILE
# --children`); the optimised build keeps no frame pointers, so the stacks
# are unwound from their DWARF records. $PERF_FREQUENCY samples a second
# (2000 unless set): a 20 s run at 2000 gives under a thousand samples, too
# few to tell passes under 1 % apart.
# Usage: Benchmarks/run-tick-cost.sh [seconds] [settle seconds] [runs]
# $TUFTKINS_PROGRAM runs another build; $PERF_FIRST_DISPLAY is where the
# search for a free X display starts (99).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-30}"
settle_seconds="${2:-15}"
runs="${3:-3}"
ten="kindlet,flurrie,dandelet,bubblot,bumblet,chirplet,drizzlet,inklet,mossbun,sootling"

source Benchmarks/perf-desk.sh
perf_use_private_net
perf_build
export PERF_REPORT=tick

# Ticks counted by the [perf] lines after line $2 of file $1 (each covers ~10 s).
ticks_after() {
    tail -n +"$(($2 + 1))" "$1" | grep '^\[perf\]' |
        awk '{ for (i = 1; i < NF; ++i) if ($i == "ticks/s") { sum += $(i + 1); ++n } }
             END { if (n) printf "%.2f", sum / n; else printf "0" }'
}

rows="$work/rows.tsv"
: >"$rows"
perf_start_xvfb
perf_start_desk
for run in $(seq "$runs"); do
    home="$work/run-$run"
    perf_start_app "$ten" "$home"
    sleep 2
    app_pid="$(pgrep -P "$time_pid" || true)"
    sleep "$settle_seconds"
    lines="$(wc -l <"$home/stdout.txt")"
    record_pid=""
    if [ -n "${PERF_RECORD:-}" ] && [ "$run" = "$runs" ]; then
        perf record --call-graph dwarf,32768 -F ${PERF_FREQUENCY:-2000} -q -o "$PERF_RECORD" -p "$app_pid" >/dev/null 2>&1 &
        record_pid=$!
    fi
    a0="$(perf_cpu_seconds "$app_pid")"
    t0="$(date +%s.%N)"
    # The [perf] lines come every 10 s: a little more, so the span's last one is in.
    sleep "$seconds"
    a1="$(perf_cpu_seconds "$app_pid")"
    t1="$(date +%s.%N)"
    sleep 1
    [ -n "$record_pid" ] && { kill -INT "$record_pid"; wait "$record_pid" || true; }
    awk -v a0="$a0" -v a1="$a1" -v t0="$t0" -v t1="$t1" -v ticks="$(ticks_after "$home/stdout.txt" "$lines")" \
        'BEGIN { d = t1 - t0; n = ticks * d; ms = n > 0 ? sprintf("%.3f", 1000 * (a1 - a0) / n) : "-"
                 printf "%.2f\t%.1f\t%s\n", 100 * (a1 - a0) / d, ticks, ms }' >>"$rows"
    [ -n "${PERF_KEEP:-}" ] && cp "$home/stdout.txt" "$PERF_KEEP.$run"
    kill -TERM "$app_pid" 2>/dev/null || true
    wait "$time_pid" 2>/dev/null || true
    if [ -s "$home/stderr.txt" ]; then
        echo "== standard error of the program (run $run)"
        head -20 "$home/stderr.txt"
    fi
done
perf_stop_desk

echo "== ten awake, nothing shown, ${seconds} s after ${settle_seconds} s to settle, Xvfb 1920x1080, openbox, two xterms"
echo "   program: ${TUFTKINS_PROGRAM:-build/release/Sources/Tuftkins/tuftkins}"
awk -F'\t' '
    function median(list,    n, v, i, j, t) {
        n = split(list, v, " ")
        for (i = 1; i <= n; ++i) for (j = i + 1; j <= n; ++j) if (v[j] + 0 < v[i] + 0) { t = v[i]; v[i] = v[j]; v[j] = t }
        return n % 2 ? v[(n + 1) / 2] : sprintf("%.3f", (v[n / 2] + v[n / 2 + 1]) / 2)
    }
    { printf "run %-6d %7s %8s %11s\n", NR, $1, $2, $3; cpu = cpu " " $1; ticks = ticks " " $2; ms = ms " " $3 }
    END { printf "%-10s %7s %8s %11s\n", "", "app %", "ticks/s", "ms/tick"
          printf "%-10s %7s %8s %11s\n", "median", median(cpu), median(ticks), median(ms) }' "$rows"
