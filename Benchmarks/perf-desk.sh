# The desk the performance scripts run the program on: sourced, not run.
# perf_build builds the optimised program; perf_start_xvfb starts a private
# Xvfb at 1920x1080 (no compositor) and sets $display and $xvfb_pid;
# perf_start_app starts the program on it with the performance report on and
# the given troupe, and sets $time_pid (the /usr/bin/time around it). $work
# is a scratch folder removed at exit, with the X server. $TUFTKINS_PROGRAM,
# when set, names another build of the program to run instead. The troupe's
# randomness is fixed by $TUFTKINS_SEED (1 unless set), so runs compare.

source scripts/setup.sh

perf_build() {
    tuftkins_install_packages
    export CCACHE_DIR="${CCACHE_DIR:-$PWD/build/.ccache}"
    cmake --preset release >/dev/null
    cmake --build --preset release -j "$(tuftkins_jobs)" >/dev/null
}

work="$(mktemp -d)"
xvfb_pid=""
perf_cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap perf_cleanup EXIT

perf_start_xvfb() {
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
}

perf_start_app() {
    env -i PATH="$PATH" HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
        XDG_RUNTIME_DIR="$work" DISPLAY=":${display}" TUFTKINS_PERF=1 TUFTKINS_SEED="${TUFTKINS_SEED:-1}" \
        /usr/bin/time -v -o "$work/time.txt" "${TUFTKINS_PROGRAM:-build/release/Sources/Tuftkins/tuftkins}" \
        --spawn "$1" >"$work/stdout.txt" 2>"$work/stderr.txt" &
    time_pid=$!
}
