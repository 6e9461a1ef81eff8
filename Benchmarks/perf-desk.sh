# The desk the performance scripts run the program on: sourced, not run.
# perf_build builds the optimised program (unless $TUFTKINS_PROGRAM names
# another build to run instead); perf_start_xvfb starts a private Xvfb at
# 1920x1080 (no compositor) and sets $display and $xvfb_pid; perf_start_desk
# puts on it what a user's desk has, a window manager (openbox) and two
# terminal windows (perf_more_windows adds more), and perf_start_compositor a compositing manager (picom,
# drawing with XRender) and sets $compositor_pid; perf_start_app starts the
# program on it with the performance report on ($PERF_REPORT is what
# TUFTKINS_PERF is set to, "1" unless set) and the given troupe (none:
# the troupe a first start brings out), and sets $time_pid (the
# /usr/bin/time around it); perf_wait_app then waits up to 10 s for the
# program itself, the child of that /usr/bin/time, and sets $app_pid (empty
# when it never came). perf_stop_desk ends the X server and everything
# on it. $work is a scratch folder removed at exit, with the X server. The
# troupe's randomness is fixed by $TUFTKINS_SEED (1 unless set), so runs
# compare. The program's control server always takes port 47920: after
# perf_use_private_net, as root (with unshare), perf_start_app runs it in a
# network of its own, where no other run's program holds the port, and
# perf_control talks to it there.

source scripts/setup.sh

perf_build() {
    [ -n "${TUFTKINS_PROGRAM:-}" ] && return 0
    tuftkins_install_packages --with-tests
    export CCACHE_DIR="${CCACHE_DIR:-$PWD/build/.ccache}"
    cmake --preset release >/dev/null
    cmake --build --preset release -j "$(tuftkins_jobs)" >/dev/null
}

work="$(mktemp -d)"
xvfb_pid=""
compositor_pid=""
desk_pids=()
perf_port=47920
perf_private_net=0
perf_use_private_net() {
    if [ "$(id -u)" -eq 0 ] && command -v unshare >/dev/null && command -v nsenter >/dev/null &&
        command -v ip >/dev/null; then
        perf_private_net=1
    fi
}

# CPU seconds (user + system) a process has used so far; 0 once it is gone.
# The scheduler's own count, in nanoseconds, summed over the process's
# threads: the clock-tick count of /proc/PID/stat moves in steps of 10 ms,
# which is 5 % of what a quiet program uses in a 20 s span.
perf_cpu_seconds() {
    [ -n "$1" ] && [ -d "/proc/$1/task" ] || { echo 0; return; }
    cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ ns += $1 } END { printf "%.6f\n", ns / 1e9 }'
}

perf_stop_desk() {
    local pid
    for pid in "${desk_pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${desk_pids[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    desk_pids=()
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    xvfb_pid=""
    compositor_pid=""
}

perf_cleanup() {
    perf_stop_desk
    rm -rf "$work"
}
trap perf_cleanup EXIT

perf_start_xvfb() {
    # A free display number: no lock file and no socket.
    display="${PERF_FIRST_DISPLAY:-99}"
    display="${display#:}"
    if ! [[ "$display" =~ ^[0-9]+$ ]]; then
        echo "PERF_FIRST_DISPLAY must be a display number such as 99, not \"$PERF_FIRST_DISPLAY\"" >&2
        return 1
    fi
    while [ -e "/tmp/.X${display}-lock" ] || [ -e "/tmp/.X11-unix/X${display}" ]; do
        display=$((display + 1))
    done
    Xvfb ":${display}" -screen 0 1920x1080x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do
        [ -e "/tmp/.X11-unix/X${display}" ] && break
        sleep 0.1
    done
}

perf_start_desk() {
    DISPLAY=":${display}" HOME="$work" openbox --sm-disable >>"$work/desk.log" 2>&1 &
    desk_pids+=($!)
    sleep 1
    # The terminals run a plain shell: the user's would read their startup
    # files, and what those start would share the measured cores.
    DISPLAY=":${display}" SHELL=/bin/sh xterm -geometry 100x35+80+60 >>"$work/desk.log" 2>&1 &
    desk_pids+=($!)
    DISPLAY=":${display}" SHELL=/bin/sh xterm -geometry 90x30+900+420 >>"$work/desk.log" 2>&1 &
    desk_pids+=($!)
    sleep 1
}

# perf_more_windows count: that many more terminal windows, small, in a grid
# across the screen over and beside the two of perf_start_desk, as a busy
# desk has them; perf_stop_desk ends them with the rest.
perf_more_windows() {
    local i
    for i in $(seq 0 $(($1 - 1))); do
        DISPLAY=":${display}" SHELL=/bin/sh xterm -geometry "50x12+$((30 + (i % 6) * 310))+$((40 + (i / 6) * 330))" \
            >>"$work/desk.log" 2>&1 &
        desk_pids+=($!)
    done
    sleep 2
}

perf_start_compositor() {
    DISPLAY=":${display}" picom --backend xrender --config /dev/null >>"$work/compositor.log" 2>&1 &
    compositor_pid=$!
    desk_pids+=("$compositor_pid")
    sleep 2  # it takes the screen's compositing selection
}

# perf_start_app [troupe] [home]: the program with its own home folder
# ($work unless given), so one run's saved troupe does not become the next's.
perf_start_app() {
    local troupe="${1:-}" home="${2:-$work}"
    local spawn=() private=()
    [ -n "$troupe" ] && spawn=(--spawn "$troupe")
    # The X server is reached through its socket file, which any network sees.
    [ "$perf_private_net" = 1 ] && private=(unshare --net sh -c 'ip link set lo up && exec "$0" "$@"')
    mkdir -p "$home"
    chmod 700 "$home"
    env -i PATH="$PATH" HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
        XDG_RUNTIME_DIR="$home" DISPLAY=":${display}" TUFTKINS_PERF="${PERF_REPORT:-1}" TUFTKINS_SEED="${TUFTKINS_SEED:-1}" \
        /usr/bin/time -v -o "$home/time.txt" "${private[@]}" \
        "${TUFTKINS_PROGRAM:-build/release/Sources/Tuftkins/tuftkins}" \
        "${spawn[@]}" >"$home/stdout.txt" 2>"$home/stderr.txt" &
    time_pid=$!
}

perf_wait_app() {
    app_pid=""
    for _ in $(seq 100); do
        app_pid="$(pgrep -P "$time_pid" || true)"
        [ -n "$app_pid" ] && break
        sleep 0.1
    done
}

# perf_control pid curl-arguments...: a request to the control server of the
# program `pid` (the program perf_start_app started).
perf_control() {
    local pid="$1"
    shift
    if [ "$perf_private_net" = 1 ]; then
        nsenter --net="/proc/$pid/ns/net" curl -s -m 2 -H 'X-Tuftkins: 1' "$@" || true
    else
        curl -s -m 2 -H 'X-Tuftkins: 1' "$@" || true
    fi
}
