#!/usr/bin/env bash
# Renders the art and showcase pictures afresh and makes them the references
# the test GoldenPictures compares with (Tests/Golden/art, Tests/Golden/showcase),
# together with the README's picture (Tests/Golden/showcase/hero.png) and the
# desktop icon (Integrations/desktop/tuftkins.png). Run it when a picture
# changes on purpose, look at the changed files, and commit them.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh
tuftkins_install_packages --with-tests

# The test build renders them, the same program the test runs.
export CCACHE_DIR="${CCACHE_DIR:-$PWD/build/.ccache}"
cmake --preset test >/dev/null
cmake --build --preset test -j "$(tuftkins_jobs)" --target tuftkins
python3 Tests/Golden/golden.py update build/test/Sources/Tuftkins/tuftkins
git status --short -- Tests/Golden Integrations/desktop || true
