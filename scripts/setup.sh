#!/usr/bin/env bash
# Installs the Debian packages Tuftkins needs, skipping the ones already
# present. Sourced by the scripts: `tuftkins_install_packages` installs what
# building and running the program need (scripts/run.sh, scripts/install.sh);
# `tuftkins_install_packages --with-tests` adds the tests' and benchmarks'
# toolchain and desktop (scripts/test.sh, which CI runs).
set -euo pipefail

# Building and running.
TUFTKINS_PACKAGES=(
    build-essential cmake ninja-build ccache pkg-config
    nlohmann-json3-dev
    qt6-base-dev libgl-dev
    # The chat's API key in the desktop keyring
    qtkeychain-qt6-dev
    # The sound cues
    qt6-multimedia-dev
    # Calls: who records from the microphone, asked of PulseAudio or PipeWire
    libpulse-dev
    libicu-dev
    # The front app's buttons and the Dock's launchers on the accessibility bus
    libatspi2.0-dev at-spi2-core dbus
    # Meetings from the user's calendar files
    libical-dev
    libxcb1-dev libxcb-screensaver0-dev libxcb-keysyms1-dev
    libxcb-shape0-dev libxcb-shm0-dev libxcb-xfixes0-dev
    # Registers the tuftkins: link handler
    xdg-utils desktop-file-utils
    tzdata
    # The terminal command, and the Claude Code connector
    curl python3
    # GIFs of screen recordings, the time-lapse movie
    libavformat-dev libavcodec-dev libswscale-dev libavutil-dev libgif-dev
    # Sealing of the screen link's notes (HKDF, AES-GCM)
    libssl-dev
    # QR codes of the pairing and link pages
    libqrencode-dev
    # Text lines in windows: the Tesseract engine and its English language data
    libtesseract-dev tesseract-ocr-eng
)

# The tests and benchmarks: their compiler, libraries and the desktop they
# run on (an X server, a window manager, a compositing manager, terminals).
TUFTKINS_TEST_PACKAGES=(
    # The test build's compiler and its sanitizer runtimes (the fuzz target
    # too), and the faster linker it uses for its large executables
    clang libclang-rt-14-dev lld
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xterm xdotool openbox x11-utils imagemagick
    # The overlay benchmark's compositing manager
    picom
    # The window managers of the desk tests' table, besides openbox: those
    # that frame windows in override-redirect windows of their own (icewm,
    # fluxbox, i3) and xfwm4
    icewm fluxbox i3-wm xfwm4
    # The terminal command's zsh hook is run in a real zsh
    zsh
    time iproute2
    fonts-symbola
    # The postcard panel's text in tests
    fonts-dejavu-core
    # One more monospace font, as most desktops have: the picture tests draw
    # with their own fonts only, and CI proves it
    fonts-noto-mono
    # The test clips and the clipboard check
    ffmpeg xclip
    # xrandr: the desk tests make two monitors of one screen
    x11-xserver-utils
)

# The link tests' other screen is a Node script; Debian's nodejs serves it
# when no node is on the PATH already.
if ! command -v node >/dev/null 2>&1; then
    TUFTKINS_TEST_PACKAGES+=(nodejs)
fi
# The coding agent's client for the hooks' end-to-end test comes from the npm
# registry (it needs node 18 or later, which Debian 12's nodejs is).
if ! command -v npm >/dev/null 2>&1; then
    TUFTKINS_TEST_PACKAGES+=(npm)
fi

# A package is there once it is configured: "installed", or configured with
# its triggers still to run ("triggers-pending", "triggers-awaited"), as it
# is for a while after unattended upgrades on a fresh install.
tuftkins_missing_packages() {
    local missing=()
    for p in "$@"; do
        if ! dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null |
            grep -Eqx "install ok (installed|triggers-pending|triggers-awaited)"; then
            missing+=("$p")
        fi
    done
    echo "${missing[@]:-}"
}

tuftkins_install_packages() {
    local wanted=("${TUFTKINS_PACKAGES[@]}") missing
    if [ "${1:-}" = --with-tests ]; then
        wanted+=("${TUFTKINS_TEST_PACKAGES[@]}")
    fi
    missing=$(tuftkins_missing_packages "${wanted[@]}")
    [ -z "$missing" ] && return 0
    echo "Installing missing packages: $missing"
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null 2>&1; then
            sudo="sudo"
        else
            echo "error: need root (or sudo) to install: $missing" >&2
            return 1
        fi
    fi
    # Unattended upgrades hold the package lock for a while after a fresh
    # install: wait for it rather than stop.
    local wait_for_lock=(-o DPkg::Lock::Timeout=600)
    $sudo apt-get update -qq "${wait_for_lock[@]}"
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${wait_for_lock[@]}" $missing
}

# Precompiled headers are cached only when ccache may ignore their defines
# and time stamps.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"

tuftkins_jobs() {
    nproc 2>/dev/null || echo 2
}

# Configures and builds the program in build/release, with a line before each
# long step; ninja counts the build's steps as it goes.
tuftkins_build_release() {
    export CCACHE_DIR="${CCACHE_DIR:-$PWD/build/.ccache}"
    local first=1
    [ -e build/release/build.ninja ] && first=0
    echo "Configuring the release build in build/release..."
    cmake --preset release >/dev/null
    if [ "$first" = 1 ]; then
        echo "Building Tuftkins (the first build compiles everything: the README says how long it takes)..."
    else
        echo "Building Tuftkins (only what changed since the last build)..."
    fi
    cmake --build --preset release -j "$(tuftkins_jobs)"
}
