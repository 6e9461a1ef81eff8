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
ctest --preset test -j "$(tuftkins_jobs)"
