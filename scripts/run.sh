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
exec build/release/Sources/Tuftkins/tuftkins "$@"
