#!/usr/bin/env bash
# Builds the optimised benchmarks and runs them.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh
tuftkins_install_packages --with-tests
export CCACHE_DIR="${CCACHE_DIR:-$PWD/build/.ccache}"
cmake --preset bench
cmake --build --preset bench -j "$(tuftkins_jobs)"
exec build/bench/Benchmarks/TuftkinsBenchmarks "$@"
