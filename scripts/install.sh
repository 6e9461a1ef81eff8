#!/usr/bin/env bash
# Builds the release configuration and installs Tuftkins under a prefix:
#
#   bash scripts/install.sh [--prefix DIR]               build and install (DIR defaults to ~/.local)
#   bash scripts/install.sh --uninstall [--prefix DIR]   remove what the install put there
#
# The install puts bin/tuftkins (stripped), bin/tuftkin (the terminal
# command), share/tuftkins (the species packs, Claude Code's files, the
# terminal command and the list of installed files, install_manifest.txt),
# share/applications/tuftkins.desktop and the icon under the prefix. When the
# prefix is one the desktop reads applications from, the entry becomes the
# handler of tuftkins: links.
# The uninstall removes those files and the folders the install made (the
# prefix too), puts back a link entry the install replaced, removes a "Start
# When I Log In" entry that names the removed program (and the autostart
# folder when the program made it) and takes the Tuftkins hooks out of Claude
# Code's settings. Records and pictures stay.
# `--build-dir DIR` installs an existing build folder as it is, without
# building (the tests install their own build).
set -euo pipefail

prefix="$HOME/.local"
build_dir=""
uninstall=0
# The folder given after an option, or a usage error naming the option.
folder_after() {
    if [ $# -lt 2 ] || [ -z "$2" ]; then
        echo "install.sh: $1 needs a folder (for example: $1 ~/.local)" >&2
        exit 2
    fi
}
while [ $# -gt 0 ]; do
    case "$1" in
        --prefix) folder_after "$@"; prefix="$2"; shift 2 ;;
        --prefix=*) folder_after --prefix "${1#--prefix=}"; prefix="${1#--prefix=}"; shift ;;
        --build-dir) folder_after "$@"; build_dir="$2"; shift 2 ;;
        --uninstall) uninstall=1; shift ;;
        -h|--help) sed -n '2,/^[^#]/s/^# \{0,1\}//p' "$0"; exit 0 ;;
        *) echo "install.sh: unknown argument: $1" >&2; exit 2 ;;
    esac
done
# Folders given relative to where the script was started from.
prefix="$(realpath -m "$prefix")"
[ -n "$build_dir" ] && build_dir="$(realpath -m "$build_dir")"
cd "$(dirname "$0")/.."
own="$prefix/share/tuftkins"
manifest="$own/install_manifest.txt"
# What the install found and changed outside its own files, for the uninstall
# to put back: folders it made, the link entry it replaced, whether it made
# the desktop's caches.
made_folders="$own/made-folders.txt"
replaced="$own/replaced"
applications="$prefix/share/applications"
mimeapps="${XDG_CONFIG_HOME:-$HOME/.config}/mimeapps.list"
autostart="${XDG_CONFIG_HOME:-$HOME/.config}/autostart/tuftkins.desktop"
program="$prefix/bin/tuftkins"

# The folders the desktop looks for applications in.
prefix_is_on_the_desktop() {
    local data_home="${XDG_DATA_HOME:-$HOME/.local/share}" dir
    local IFS=:
    for dir in "$data_home" ${XDG_DATA_DIRS:-/usr/local/share:/usr/share}; do
        [ "$(realpath -m "$dir")" = "$prefix/share" ] && return 0
    done
    return 1
}

refresh_desktop_database() {
    if command -v update-desktop-database >/dev/null 2>&1; then
        update-desktop-database "$applications" >/dev/null 2>&1 || true
    fi
}

# True when a desktop file holds nothing but section headers and blank lines.
only_headers() {
    ! grep -qv '^\[.*\]$\|^[[:space:]]*$' "$1"
}

# The other programs' desktop entries in the applications folder, one name a
# line.
other_entries() {
    local entry
    for entry in "$applications"/*.desktop; do
        [ -e "$entry" ] && [ "${entry##*/}" != tuftkins.desktop ] && printf '%s\n' "${entry##*/}"
    done
    return 0
}

# Runs a command that rewrites the user's mimeapps.list by putting a new file
# in its place (xdg-mime does): when it was a symbolic link (to a dotfiles
# folder, say), what the command wrote goes into the file the link names and
# the link is put back.
keeping_mimeapps_link() {
    local link=""
    [ -L "$mimeapps" ] && link="$(readlink -- "$mimeapps")"
    "$@"
    if [ -n "$link" ] && [ ! -L "$mimeapps" ] && [ -f "$mimeapps" ]; then
        (cd "$(dirname "$mimeapps")" && cat -- "$mimeapps" > "$link") && ln -sfn -- "$link" "$mimeapps"
    fi
}

# Takes the tuftkins: handler line out of the user's mimeapps.list; a file
# left with nothing but its section headers goes, a link stays.
forget_link_handler() {
    [ -f "$mimeapps" ] || return 0
    sed -i --follow-symlinks '/^x-scheme-handler\/tuftkins=/d' "$mimeapps"
    if [ ! -L "$mimeapps" ] && only_headers "$mimeapps"; then
        rm -f -- "$mimeapps"
    fi
}

# True when the user's "Start When I Log In" entry starts this prefix's
# program (the program writes the path quoted).
login_item_starts_this_program() {
    [ -f "$autostart" ] || return 1
    grep -qxF -e "Exec=\"$program\"" -e "Exec=$program" "$autostart"
}

if [ "$uninstall" -eq 1 ]; then
    if [ ! -f "$manifest" ]; then
        echo "install.sh: nothing to uninstall: $manifest is missing" >&2
        exit 1
    fi
    # Claude Code's hooks post to the program being removed: their remover
    # runs while it is still here.
    claude_settings="$HOME/.claude/settings.json"
    if [ -f "$own/claude-code/install.py" ] && grep -qs 'tuftkins_hook.py' "$claude_settings"; then
        python3 "$own/claude-code/install.py" --remove ||
            echo "install.sh: the Claude Code hooks stay in $claude_settings" >&2
    fi
    # The copy of the settings from before the first connection goes once the
    # settings read the same again; else it is kept for the user to compare.
    claude_backup="$claude_settings.before-tuftkins"
    if [ -f "$claude_backup" ] && ! grep -qs 'tuftkins_hook.py' "$claude_settings"; then
        if python3 -c 'import json, sys; sys.exit(json.load(open(sys.argv[1])) != json.load(open(sys.argv[2])))' \
            "$claude_backup" "$claude_settings" 2>/dev/null; then
            rm -f -- "$claude_backup"
        else
            echo "install.sh: kept $claude_backup (Claude Code's settings before Tuftkins)" >&2
        fi
    fi
    if login_item_starts_this_program; then
        # The program notes in the entry when it made the autostart folder.
        grep -qx 'X-Tuftkins-Made-Folder=true' "$autostart" && made_autostart=1 || made_autostart=0
        rm -f -- "$autostart"
        if [ "$made_autostart" -eq 1 ]; then
            rmdir -- "$(dirname "$autostart")" 2>/dev/null || true
        fi
        echo "Removed the log-in entry $autostart"
    fi
    # Only the files the install listed, and only inside the prefix.
    while IFS= read -r file; do
        case "$file" in
            "$prefix"/*) rm -f -- "$file" ;;
            "") ;;
            *) echo "install.sh: left alone (outside $prefix): $file" >&2 ;;
        esac
    done < "$manifest"
    if [ -f "$replaced/tuftkins.desktop" ]; then
        mkdir -p "$applications"
        mv -f -- "$replaced/tuftkins.desktop" "$applications/tuftkins.desktop"
    elif prefix_is_on_the_desktop; then
        forget_link_handler
    fi
    made_cache=0
    made=()
    entries_then=""
    if [ -f "$made_folders" ]; then
        while IFS= read -r folder; do
            case "$folder" in
                mimeinfo.cache) made_cache=1 ;;
                "entry "*) entries_then+="${folder#entry }"$'\n' ;;
                "$prefix" | "$prefix"/*) made+=("$folder") ;;
            esac
        done < "$made_folders"
        rm -f -- "$made_folders"
    fi
    # The cache indexes every program's entries in the folder. One the
    # install made goes when no other program's entry joined the folder
    # since; else it is refreshed, as it is when it was there before.
    entries_joined=0
    while IFS= read -r entry; do
        [ -n "$entry" ] && ! grep -qxF -- "$entry" <<< "$entries_then" && entries_joined=1
    done < <(other_entries)
    if [ "$made_cache" -eq 1 ] && [ "$entries_joined" -eq 0 ]; then
        rm -f -- "$applications/mimeinfo.cache"
    elif [ "$made_cache" -eq 1 ] || prefix_is_on_the_desktop; then
        refresh_desktop_database
    fi
    # share/tuftkins is Tuftkins' own: its folders go once empty; of the
    # folders shared with other programs, only those the install made, and
    # only when empty.
    if [ -d "$own" ]; then
        find "$own" -depth -type d -empty -delete
    fi
    for ((i = ${#made[@]} - 1; i >= 0; i--)); do
        rmdir -- "${made[i]}" 2>/dev/null || true
    done
    echo "Removed Tuftkins from $prefix (your records and pictures stay)"
    exit 0
fi

if [ -z "$build_dir" ]; then
    source scripts/setup.sh
    tuftkins_install_packages
    tuftkins_build_release
    build_dir=build/release
fi

# The folders the install may make, parents first; recorded once, by the
# first install, so a reinstall does not claim folders it found.
folders=("$prefix" "$prefix/bin" "$prefix/share" "$applications" "$prefix/share/icons"
    "$prefix/share/icons/hicolor" "$prefix/share/icons/hicolor/192x192"
    "$prefix/share/icons/hicolor/192x192/apps")
missing=()
for folder in "${folders[@]}"; do
    [ -d "$folder" ] || missing+=("$folder")
done
first_install=0
[ -f "$manifest" ] || first_install=1
# A link entry of another Tuftkins (the one scripts/run.sh writes) is kept
# to be put back by the uninstall. It is moved away: the install does not
# copy over a file newer than its own.
if [ -f "$applications/tuftkins.desktop" ] && ! grep -qs '^X-Tuftkins-Installed=true' "$applications/tuftkins.desktop"; then
    mkdir -p "$replaced"
    mv -f -- "$applications/tuftkins.desktop" "$replaced/tuftkins.desktop"
fi
[ -f "$applications/mimeinfo.cache" ] && cache_was_there=1 || cache_was_there=0
entries_before="$(other_entries)"

# Stripped: the debug information is thirty times the program.
cmake --install "$build_dir" --prefix "$prefix" --strip
if [ "$first_install" -eq 1 ]; then
    printf '%s\n' "${missing[@]}" | grep -v '^$' > "$made_folders" || true
fi
# The list of what was installed, kept where the uninstall finds it; it lists
# itself, so the uninstall takes it too.
{
    cat "$build_dir/install_manifest.txt"
    echo
    echo "$manifest"
} | grep -v '^$' > "$manifest.tmp"
mv -f -- "$manifest.tmp" "$manifest"

if prefix_is_on_the_desktop; then
    refresh_desktop_database
    if [ "$cache_was_there" -eq 0 ] && [ -f "$applications/mimeinfo.cache" ] &&
        ! grep -qx 'mimeinfo.cache' "$made_folders" 2>/dev/null; then
        {
            echo mimeinfo.cache
            [ -z "$entries_before" ] || sed 's/^/entry /' <<< "$entries_before"
        } >> "$made_folders"
    fi
    if command -v xdg-mime >/dev/null 2>&1; then
        keeping_mimeapps_link xdg-mime default tuftkins.desktop x-scheme-handler/tuftkins || true
    fi
fi
echo "Installed Tuftkins in $prefix: start it with $program (the terminal command: $prefix/bin/tuftkin)"
