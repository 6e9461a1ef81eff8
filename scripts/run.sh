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

export CCACHE_DIR="${CCACHE_DIR:-$PWD/build/.ccache}"
cmake --preset release >/dev/null
cmake --build --preset release -j "$(tuftkins_jobs)"
# tuftkins: links (from a browser or xdg-open) start the program, or hand the
# link to the one that runs.
program="$PWD/build/release/Sources/Tuftkins/tuftkins"
applications="${XDG_DATA_HOME:-$HOME/.local/share}/applications"
mkdir -p "$applications"
# The Exec key is quoted only when the path needs it: xdg-open's own reader
# of desktop files (outside a desktop environment) does not take quotes.
exec_path="$program"
case "$program" in *[[:space:]]*) exec_path="\"$program\"" ;; esac
# An entry that scripts/install.sh put there belongs to the installed
# program: links keep starting that one (and are handed to this one while it runs).
if ! grep -qs '^X-Tuftkins-Installed=true' "$applications/tuftkins.desktop"; then
    sed "s|@TUFTKINS_PROGRAM@|$exec_path|" Integrations/desktop/tuftkins.desktop.in > "$applications/tuftkins.desktop"
    if command -v xdg-mime >/dev/null 2>&1; then
        xdg-mime default tuftkins.desktop x-scheme-handler/tuftkins || true
    fi
    if command -v update-desktop-database >/dev/null 2>&1; then
        update-desktop-database "$applications" >/dev/null 2>&1 || true
    fi
fi
exec "$program" "$@"
