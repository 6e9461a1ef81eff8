#!/usr/bin/env bash
# Builds the release configuration and installs Tuftkins under a prefix:
#
#   bash scripts/install.sh [--prefix DIR]               build and install (DIR defaults to ~/.local)
#   bash scripts/install.sh --uninstall [--prefix DIR]   remove exactly what the install put there
#
# The install puts bin/tuftkins, share/tuftkins (the species packs, Claude
# Code's files and the list of installed files, install_manifest.txt),
# share/applications/tuftkins.desktop and the icon under the prefix. When the
# prefix is one the desktop reads applications from, the entry becomes the
# handler of tuftkins: links.
# `--build-dir DIR` installs an existing build folder as it is, without
# building (the tests install their own build).
set -euo pipefail

prefix="$HOME/.local"
build_dir=""
uninstall=0
while [ $# -gt 0 ]; do
    case "$1" in
        --prefix) prefix="${2:?--prefix needs a folder}"; shift 2 ;;
        --prefix=*) prefix="${1#--prefix=}"; shift ;;
        --build-dir) build_dir="${2:?--build-dir needs a folder}"; shift 2 ;;
        --uninstall) uninstall=1; shift ;;
        -h|--help) sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "install.sh: unknown argument: $1" >&2; exit 2 ;;
    esac
done
# Folders given relative to where the script was started from.
prefix="$(realpath -m "$prefix")"
[ -n "$build_dir" ] && build_dir="$(realpath -m "$build_dir")"
cd "$(dirname "$0")/.."
manifest="$prefix/share/tuftkins/install_manifest.txt"

# The folders the desktop looks for applications in.
prefix_is_on_the_desktop() {
    local data_home="${XDG_DATA_HOME:-$HOME/.local/share}" dir
    local IFS=:
    for dir in "$data_home" ${XDG_DATA_DIRS:-/usr/local/share:/usr/share}; do
        [ "$(realpath -m "$dir")" = "$prefix/share" ] && return 0
    done
    return 1
}

if [ "$uninstall" -eq 1 ]; then
    if [ ! -f "$manifest" ]; then
        echo "install.sh: nothing to uninstall: $manifest is missing" >&2
        exit 1
    fi
    # Only the files the install listed, and only inside the prefix.
    while IFS= read -r file; do
        case "$file" in
            "$prefix"/*) rm -f -- "$file" ;;
            "") ;;
            *) echo "install.sh: left alone (outside $prefix): $file" >&2 ;;
        esac
    done < "$manifest"
    # share/tuftkins is Tuftkins' own: its folders go once empty. Folders
    # shared with other programs (bin, applications, icons) stay.
    if [ -d "$prefix/share/tuftkins" ]; then
        find "$prefix/share/tuftkins" -depth -type d -empty -delete
    fi
    if prefix_is_on_the_desktop && command -v update-desktop-database >/dev/null 2>&1; then
        update-desktop-database "$prefix/share/applications" >/dev/null 2>&1 || true
    fi
    echo "Removed Tuftkins from $prefix"
    exit 0
fi

if [ -z "$build_dir" ]; then
    source scripts/setup.sh
    tuftkins_install_packages
    export CCACHE_DIR="${CCACHE_DIR:-$PWD/build/.ccache}"
    cmake --preset release >/dev/null
    cmake --build --preset release -j "$(tuftkins_jobs)"
    build_dir=build/release
fi

cmake --install "$build_dir" --prefix "$prefix"
# The list of what was installed, kept where the uninstall finds it; it lists
# itself, so the uninstall takes it too.
{
    cat "$build_dir/install_manifest.txt"
    echo
    echo "$manifest"
} | grep -v '^$' > "$manifest.tmp"
mv -f -- "$manifest.tmp" "$manifest"

if prefix_is_on_the_desktop; then
    if command -v update-desktop-database >/dev/null 2>&1; then
        update-desktop-database "$prefix/share/applications" >/dev/null 2>&1 || true
    fi
    if command -v xdg-mime >/dev/null 2>&1; then
        xdg-mime default tuftkins.desktop x-scheme-handler/tuftkins || true
    fi
fi
echo "Installed Tuftkins in $prefix: start it with $prefix/bin/tuftkins"
