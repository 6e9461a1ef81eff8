#!/usr/bin/env bash
# Installs what is missing, builds Tuftkins and starts it on the current X
# display. Arguments are passed on (for example: --spawn kindlet,flurrie).
set -euo pipefail
cd "$(dirname "$0")/.."

# Tuftkins lives on an X11 desktop; Qt's offscreen platform runs it headless.
if [ -z "${DISPLAY:-}" ] && [[ "${QT_QPA_PLATFORM:-}" != offscreen* ]]; then
    echo "tuftkins: no X display (DISPLAY is not set); start it from an X11 desktop session." >&2
    exit 1
fi

source scripts/setup.sh
tuftkins_install_packages

tuftkins_build_release
program="$PWD/build/release/Sources/Tuftkins/tuftkins"

# tuftkins: links (from a browser or xdg-open) start the program, or hand the
# link to the one that runs. They are registered once the program answers on
# its control port, so a display that does not open leaves no handler behind.
register_links() {
    local applications="${XDG_DATA_HOME:-$HOME/.local/share}/applications" exec_path="$program"
    # An entry that scripts/install.sh put there belongs to the installed
    # program: links keep starting that one (and are handed to this one while it runs).
    grep -qs '^X-Tuftkins-Installed=true' "$applications/tuftkins.desktop" && return 0
    mkdir -p "$applications"
    # The Exec key is quoted only when the path needs it: xdg-open's own reader
    # of desktop files (outside a desktop environment) does not take quotes.
    case "$program" in *[[:space:]]*) exec_path="\"$program\"" ;; esac
    sed "s|@TUFTKINS_PROGRAM@|$exec_path|" Integrations/desktop/tuftkins.desktop.in > "$applications/tuftkins.desktop"
    if command -v xdg-mime >/dev/null 2>&1; then
        xdg-mime default tuftkins.desktop x-scheme-handler/tuftkins || true
    fi
    if command -v update-desktop-database >/dev/null 2>&1; then
        update-desktop-database "$applications" >/dev/null 2>&1 || true
    fi
}

"$program" "$@" &
pid=$!
trap 'kill -TERM "$pid" 2>/dev/null' TERM INT HUP
for ((tries = 0; tries < 600; tries++)); do
    kill -0 "$pid" 2>/dev/null || break
    if scripts/tuftkin --json status >/dev/null 2>&1; then
        register_links
        break
    fi
    sleep 0.1
done
status=0
wait "$pid" || status=$?
# A signal interrupts the first wait; the program's own exit status follows.
if kill -0 "$pid" 2>/dev/null; then
    status=0
    wait "$pid" || status=$?
fi
exit "$status"
