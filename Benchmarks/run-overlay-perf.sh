#!/usr/bin/env bash
# The overlay's cost on the desk a user has: the optimised program under
# Xvfb at 1920x1080 with a window manager (openbox) and two terminal windows,
# each scene once without a compositing manager (the panels are shaped to
# what they draw) and once with one (picom, drawing with XRender: nothing is
# cut). The scenes:
#   ten awake   ten creatures living as they like;
#   ten asleep  the same ten after a focus session starts and the troupe is
#               sent to sleep: nobody wakes while the session lasts (a
#               creature busy with a job keeps at it; the table says how
#               many slept);
#   three awake the troupe a first start brings out (no --spawn);
#   thirty awake the ten three times over;
#   ten, 20 windows  the ten awake on a busier desk: eighteen more terminal
#               windows, twenty in all, across the screen, so a cost that
#               follows what lies under the panels shows.
# Each is measured for `seconds` after `settle` seconds (loading, the
# troupe's entrance, the first paint of every panel), the asleep one 10 s
# after the troupe is sent to bed. The table gives, per scene, the % of one
# core the program, the X server and the compositor used, the program's
# paints, ticks and damaged pixels a second (from its [perf] lines) and its
# peak memory, and per paint the milliseconds of the program's and the X
# server's time (their CPU over the paints: what one paint costs, whatever
# the frame rate); with `runs` > 1 every figure is the median of the runs.
# Usage: Benchmarks/run-overlay-perf.sh [seconds] [asleep seconds] [settle seconds] [runs]
# $PERF_SCENES picks scenes, a list of "ten", "three", "thirty" and "busy"
# (the 20-window desk); all of them unless set. "ten" brings the asleep row
# when asleep seconds are more than 0.
# $TUFTKINS_PROGRAM runs another build; $PERF_FIRST_DISPLAY is where the
# search for a free X display starts (99). As root each program runs in a
# network of its own, so runs can share a machine.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-45}"
asleep_seconds="${2:-45}"
settle_seconds="${3:-15}"
runs="${4:-1}"
ten="kindlet,flurrie,dandelet,bubblot,bumblet,chirplet,drizzlet,inklet,mossbun,sootling"
thirty="$ten,$ten,$ten"
scenes=" ${PERF_SCENES:-ten three thirty busy} "
scenes="${scenes//,/ }"
wants() {
    [[ "$scenes" == *" $1 "* ]]
}

source Benchmarks/perf-desk.sh
perf_use_private_net
perf_build

peak_megabytes() {
    awk '/^VmHWM:/ { printf "%.0f", $2 / 1024 }' "/proc/$1/status" 2>/dev/null || echo 0
}
# The average of one figure of the [perf] lines after line $2 of file $1.
perf_figure() {
    tail -n +"$(($2 + 1))" "$1" | grep '^\[perf\]' |
        awk -v key="$3" '{ for (i = 1; i < NF; ++i) if ($i == key) { sum += $(i + 1); ++n } }
                         END { if (n) printf "%.1f", sum / n; else printf "-" }'
}

rows="$work/rows.tsv"
: >"$rows"
# Scenes that could not be measured: the table leaves them out, and the run
# fails.
unmeasured=0
# measure scene compositor seconds: one row of the table.
measure() {
    local scene="$1" comp="$2" span="$3"
    local lines x0 a0 c0 t0 x1 a1 c1 t1
    if [ -z "$app_pid" ] || ! kill -0 "$app_pid" 2>/dev/null; then
        echo "== the program ended before \"$scene\" ($comp) was measured:" \
            "$(grep -h -E 'Exit status|terminated by signal' "$home/time.txt" 2>/dev/null || echo 'no exit status')" >&2
        unmeasured=$((unmeasured + 1))
        return 0
    fi
    lines="$(wc -l <"$home/stdout.txt")"
    x0="$(perf_cpu_seconds "$xvfb_pid")"; a0="$(perf_cpu_seconds "$app_pid")"; c0="$(perf_cpu_seconds "$compositor_pid")"
    t0="$(date +%s.%N)"
    sleep "$span"
    x1="$(perf_cpu_seconds "$xvfb_pid")"; a1="$(perf_cpu_seconds "$app_pid")"; c1="$(perf_cpu_seconds "$compositor_pid")"
    t1="$(date +%s.%N)"
    awk -v s="$scene" -v c="$comp" -v a0="$a0" -v a1="$a1" -v x0="$x0" -v x1="$x1" -v c0="$c0" -v c1="$c1" \
        -v t0="$t0" -v t1="$t1" -v paints="$(perf_figure "$home/stdout.txt" "$lines" paints/s)" \
        -v ticks="$(perf_figure "$home/stdout.txt" "$lines" ticks/s)" \
        -v damage="$(perf_figure "$home/stdout.txt" "$lines" damage/s)" -v mem="$(peak_megabytes "$app_pid")" \
        -v hascomp="$([ -n "$compositor_pid" ] && echo 1 || echo 0)" \
        'BEGIN { d = t1 - t0; comp = hascomp ? sprintf("%.2f", 100 * (c1 - c0) / d) : "-"
                 # CPU seconds over the paints of the span, in ms a paint.
                 n = paints == "-" ? 0 : paints * d
                 appms = n > 0 ? sprintf("%.2f", 1000 * (a1 - a0) / n) : "-"
                 xms = n > 0 ? sprintf("%.2f", 1000 * (x1 - x0) / n) : "-"
                 printf "%s\t%s\t%.2f\t%.2f\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n", s, c, 100 * (a1 - a0) / d,
                        100 * (x1 - x0) / d, comp, paints, ticks, damage, mem, appms, xms }' >>"$rows"
}
stop_app() {
    [ -n "$app_pid" ] && kill -TERM "$app_pid" 2>/dev/null || true
    wait "$time_pid" 2>/dev/null || true
    if [ -s "$home/stderr.txt" ]; then
        echo "== standard error of the program ($1)"
        head -20 "$home/stderr.txt"
    fi
}
control() {
    perf_control "$app_pid" "$@"
}
# "N of M": how many of the troupe sleep, of all it has now (a newcomer counts too).
asleep_count() {
    local status
    status="$(control "http://127.0.0.1:${perf_port}/status")"
    echo "$({ grep -o '"activity":"sleep"' || true; } <<<"$status" | wc -l) of $({ grep -o '"activity":' || true; } <<<"$status" | wc -l)"
}

# start_troupe troupe: the program with its own home, given time to load
# and settle; sets $home and $app_pid.
start_troupe() {
    run=$((run + 1))
    home="$work/run-$run"
    perf_start_app "$1" "$home"
    sleep 2
    app_pid="$(pgrep -P "$time_pid" || true)"
    sleep "$settle_seconds"
}

notes="$work/notes.txt"
: >"$notes"
run=0
for round in $(seq "$runs"); do
    for comp in none picom; do
        perf_start_xvfb
        perf_start_desk
        [ "$comp" = picom ] && perf_start_compositor

        if wants ten; then
            start_troupe "$ten"
            measure "ten awake" "$comp" "$seconds"
            if [ "$asleep_seconds" -gt 0 ]; then
                # Calm for three hours, then to bed: whoever sleeps stays asleep.
                control -X POST "http://127.0.0.1:${perf_port}/focus?minutes=180" >/dev/null
                control -X POST "http://127.0.0.1:${perf_port}/sleep" >/dev/null
                sleep 10  # the yawns end and the frame rate settles
                start_count="$(asleep_count)"
                measure "ten asleep" "$comp" "$asleep_seconds"
                echo "round $round, $comp: asleep $start_count at the start, $(asleep_count) at the end" >>"$notes"
            fi
            stop_app "ten, $comp"
        fi

        if wants three; then
            start_troupe ""
            measure "three awake" "$comp" "$seconds"
            stop_app "three, $comp"
        fi

        if wants thirty; then
            start_troupe "$thirty"
            measure "thirty awake" "$comp" "$seconds"
            stop_app "thirty, $comp"
        fi

        if wants busy; then
            perf_more_windows 18
            start_troupe "$ten"
            measure "ten, 20 win" "$comp" "$seconds"
            stop_app "ten, 20 windows, $comp"
        fi
        perf_stop_desk
    done
done

echo "== ${seconds} s awake (${asleep_seconds} s asleep) after ${settle_seconds} s to settle, Xvfb 1920x1080, openbox, two xterms;" \
    "$( [ "$runs" -gt 1 ] && echo "medians of $runs runs" || echo "one run")"
echo "   program: ${TUFTKINS_PROGRAM:-build/release/Sources/Tuftkins/tuftkins}"
# Medians per scene, in the order the scenes first appear.
awk -F'\t' '
    function median(list,    n, v, i, j, t) {
        n = split(list, v, " ")
        for (i = 1; i <= n; ++i) for (j = i + 1; j <= n; ++j) if (v[j] + 0 < v[i] + 0) { t = v[i]; v[i] = v[j]; v[j] = t }
        if (v[1] == "-") return "-"
        return n % 2 ? v[(n + 1) / 2] : sprintf("%.2f", (v[n / 2] + v[n / 2 + 1]) / 2)
    }
    {
        key = $1 "\t" $2
        if (!(key in seen)) { seen[key] = 1; order[++count] = key }
        for (f = 3; f <= 11; ++f) col[key, f] = col[key, f] " " $f
    }
    END {
        printf "%-12s %-10s %7s %9s %11s %9s %8s %13s %8s %12s %10s\n", "scene", "compositor", "app %", "X server %",
               "compositor %", "paints/s", "ticks/s", "damage px/s", "peak MB", "app ms/paint", "X ms/paint"
        for (i = 1; i <= count; ++i) {
            split(order[i], k, "\t")
            printf "%-12s %-10s %7s %9s %11s %9s %8s %13s %8s %12s %10s\n", k[1], k[2], median(col[order[i], 3]),
                   median(col[order[i], 4]), median(col[order[i], 5]), median(col[order[i], 6]),
                   median(col[order[i], 7]), median(col[order[i], 8]), median(col[order[i], 9]),
                   median(col[order[i], 10]), median(col[order[i], 11])
        }
    }' "$rows"
cat "$notes"
if [ -n "${PERF_ROWS:-}" ]; then
    cp "$rows" "$PERF_ROWS"
fi
if [ "$unmeasured" -gt 0 ]; then
    echo "== $unmeasured scene(s) could not be measured: see the lines above" >&2
    exit 1
fi
