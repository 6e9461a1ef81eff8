#!/usr/bin/env bash
# Installs what is missing, builds the test configuration (with address and
# undefined-behaviour sanitizers) and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh
tuftkins_install_packages --with-tests

export CCACHE_DIR="${CCACHE_DIR:-$PWD/build/.ccache}"
cmake --preset test
cmake --build --preset test -j "$(tuftkins_jobs)"
# The tests run apart from the desktop this command may be run in: they start
# their own X servers and session buses (CTest gives each test process a bus
# of its own), and never draw on, talk to or lock against the user's. What a
# test leaves running fails the run, and is ended.
exec env -u DISPLAY -u WAYLAND_DISPLAY -u XAUTHORITY -u DBUS_SESSION_BUS_ADDRESS -u XDG_RUNTIME_DIR \
    -u XDG_SESSION_TYPE -u DESKTOP_SESSION -u XDG_CURRENT_DESKTOP -u SESSION_MANAGER \
    python3 Tests/Support/run_without_leftovers.py ctest --preset test -j "$(tuftkins_jobs)"
