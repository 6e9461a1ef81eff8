#!/usr/bin/env bash
# Installs what is missing, builds Tuftkins and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh
tuftkins_install_packages

export CCACHE_DIR="${CCACHE_DIR:-$PWD/build/.ccache}"
cmake --preset release
cmake --build --preset release -j "$(tuftkins_jobs)"
if [ -x build/release/Sources/Tuftkins/tuftkins ]; then
    exec build/release/Sources/Tuftkins/tuftkins "$@"
fi
echo "Tuftkins has no application yet: only the world model and its tests are built."
echo "Run scripts/test.sh to run the tests."
