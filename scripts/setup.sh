#!/usr/bin/env bash
# Installs the Debian packages Tuftkins needs to build and test, skipping the
# ones already present. Sourced by the run and test scripts.
set -euo pipefail

TUFTKINS_PACKAGES=(
    build-essential cmake ninja-build ccache pkg-config
    # The faster linker the build uses when present
    lld
    nlohmann-json3-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    qt6-base-dev libgl-dev
    # The chat's API key in the desktop keyring
    qtkeychain-qt6-dev
    # The sound cues
    qt6-multimedia-dev
    # Calls: who records from the microphone, asked of PulseAudio or PipeWire
    libpulse-dev
    libicu-dev
    # The front app's buttons and the Dock's launchers on the accessibility
    # bus; the tests run their own bus with its registry
    libatspi2.0-dev at-spi2-core dbus
    # Meetings from the user's calendar files
    libical-dev
    libxcb1-dev libxcb-screensaver0-dev libxcb-keysyms1-dev
    libxcb-shape0-dev libxcb-shm0-dev libxcb-xfixes0-dev imagemagick
    xterm xdotool openbox x11-utils
    # The terminal command's zsh hook is run in a real zsh
    zsh
    # The overlay benchmark's compositing manager
    picom
    # Registers the tuftkins: link handler
    xdg-utils
    # The install test checks the installed desktop entry
    desktop-file-utils
    tzdata
    xvfb time curl iproute2
    fonts-symbola
    # The postcard panel's text in tests
    fonts-dejavu-core
    # One more monospace font, as most desktops have: the picture tests draw
    # with their own fonts only, and CI proves it
    fonts-noto-mono
    # GIFs of screen recordings (and the test clips), the clipboard check
    libavformat-dev libavcodec-dev libswscale-dev libavutil-dev libgif-dev ffmpeg xclip
    python3
    # Sealing of the screen link's notes (HKDF, AES-GCM)
    libssl-dev
    # QR codes of the pairing and link pages
    libqrencode-dev
    # Text lines in windows: the Tesseract engine and its English language data
    libtesseract-dev tesseract-ocr-eng
    # The test build's compiler and its sanitizer runtimes (the fuzz target too)
    clang libclang-rt-14-dev
)

# The link tests' other screen is a Node script; Debian's nodejs serves it
# when no node is on the PATH already.
if ! command -v node >/dev/null 2>&1; then
    TUFTKINS_PACKAGES+=(nodejs)
fi
# The coding agent's client for the hooks' end-to-end test comes from the npm
# registry (it needs node 18 or later, which Debian 12's nodejs is).
if ! command -v npm >/dev/null 2>&1; then
    TUFTKINS_PACKAGES+=(npm)
fi

tuftkins_missing_packages() {
    local missing=()
    for p in "${TUFTKINS_PACKAGES[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$p")
        fi
    done
    echo "${missing[@]:-}"
}

tuftkins_install_packages() {
    local missing
    missing=$(tuftkins_missing_packages)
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
    $sudo apt-get update -qq
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing
}

# Precompiled headers are cached only when ccache may ignore their defines
# and time stamps.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"

tuftkins_jobs() {
    nproc 2>/dev/null || echo 2
}
