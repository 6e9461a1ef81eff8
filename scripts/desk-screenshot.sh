#!/usr/bin/env bash
# Takes the README's picture of the real desk: the program running on an X
# server of its own (Xvfb) under a window manager (openbox) with two
# terminals, in a home of its own, once the troupe stands and a worker is at
# the agent's terminal. A stand-in for the coding agent prints what the agent
# would and posts its events through the shipped hook
# (Integrations/claude-code/tuftkins_hook.py), as Claude Code runs it.
#
#   bash scripts/desk-screenshot.sh [--program FILE] [--out FILE]
#
# The program defaults to the release build (bash scripts/run.sh builds it),
# the picture to docs/desk.png. The program listens on 127.0.0.1:47920: run
# this where no other Tuftkins does (for example inside `unshare -n`).
set -euo pipefail
cd "$(dirname "$0")/.."

program="$PWD/build/release/Sources/Tuftkins/tuftkins"
out="$PWD/docs/desk.png"
while [ $# -gt 0 ]; do
    case "$1" in
        --program) program="$(realpath "${2:?--program needs a file}")"; shift 2 ;;
        --out) out="$(realpath -m "${2:?--out needs a file}")"; shift 2 ;;
        *) echo "desk-screenshot.sh: unknown argument: $1" >&2; exit 2 ;;
    esac
done
[ -x "$program" ] || { echo "desk-screenshot.sh: no program at $program (build it first)" >&2; exit 1; }
if scripts/tuftkin --json status >/dev/null 2>&1; then
    echo "desk-screenshot.sh: a Tuftkins already runs on this machine; stop it first" >&2
    exit 1
fi

scratch="$(mktemp -d)"
pids=()
cleanup() {
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null || true
        wait "${pids[i]}" 2>/dev/null || true
    done
    rm -rf -- "$scratch"
}
trap cleanup EXIT

# The first free display number.
display=90
while [ -e "/tmp/.X$display-lock" ] || [ -e "/tmp/.X11-unix/X$display" ]; do
    display=$((display + 1))
done
export DISPLAY=":$display"
Xvfb "$DISPLAY" -screen 0 1280x720x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do
    xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
done
# A desk-coloured root window (ImageMagick's display sets it and exits).
display -window root -size 16x16 xc:'#3b4a5a' 2>/dev/null || true
openbox >/dev/null 2>&1 &
pids+=($!)
sleep 1

export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config" XDG_DATA_HOME="$scratch/home/.local/share"
export XDG_CACHE_HOME="$scratch/home/.cache" XDG_RUNTIME_DIR="$scratch" TZ=UTC LANG=C.UTF-8 ASAN_OPTIONS=detect_leaks=0
mkdir -p "$HOME"
terminal() {
    local geometry="$1" title="$2" text="$3"
    xterm -geometry "$geometry" -title "$title" -fa 'DejaVu Sans Mono' -fs 10 -bg '#1e1e1e' -fg '#d8d8d8' \
        -e bash -c "printf '%b' \"\$0\"; sleep 3600" "$text" &
    pids+=($!)
}
# The agent's stand-in: each step's text, and its event on the hook's
# standard input, from a process inside the terminal, as the agent's hooks
# run. It stays at work: the picture shows a worker, not a finished session.
cat > "$scratch/agent.sh" <<'AGENT'
hook="$1" tuftkin="$2"
mkdir -p "$HOME/garden-app" && cd "$HOME/garden-app"
# The terminal opens before the program starts; its events wait for it.
until "$tuftkin" --json status >/dev/null 2>&1; do sleep 0.2; done
event() { printf '{"session_id":"desk","cwd":"%s","hook_event_name":"%s"%s}' "$PWD" "$1" "${2:-}" |
    python3 -S "$hook" >/dev/null 2>&1; }
tool() { event PostToolUse ",\"tool_name\":\"$1\",\"tool_input\":{$2}"; }
event SessionStart ',"source":"startup"'
printf '\033[1m> add a watering schedule to the garden app\033[0m\n\n'
event UserPromptSubmit ',"prompt":"add a watering schedule to the garden app"'
printf '\342\227\217 Reading src/schedule.ts\n'
tool Read '"file_path":"src/schedule.ts"'
printf '\342\227\217 Editing src/schedule.ts (+42 -3)\n'
tool Edit '"file_path":"src/schedule.ts"'
printf '\342\227\217 Running npm test\n\n  \033[32m\342\234\223\033[0m 18 tests passed\n\n'
tool Bash '"command":"npm test"'
printf '\342\227\217 Writing tests for the Sunday ferns\342\200\246\n'
sleep 3600
AGENT
xterm -geometry 78x16+60+330 -title "claude — ~/garden-app" -fa 'DejaVu Sans Mono' -fs 10 -bg '#1e1e1e' \
    -fg '#d8d8d8' -e bash "$scratch/agent.sh" "$PWD/Integrations/claude-code/tuftkins_hook.py" "$PWD/scripts/tuftkin" &
pids+=($!)
terminal 64x12+700+420 "~/garden-app" \
    '$ git log --oneline | head -5\na1c3f9e Water the ferns on Sundays\n7be20d1 The schedule keeps its time zone\n3f4a0c2 A first garden\n$ '
"$program" --spawn kindlet,flurrie,mossbun >"$scratch/tuftkins.log" 2>&1 &
pids+=($!)
# Until a worker is at the terminal and every creature stands on something,
# done landing. The picture is taken the moment that holds: a creature may
# jump again at any time, so the state is not asked twice.
ready() {
    scripts/tuftkin --json status 2>/dev/null | python3 -c '
import json, sys
status = json.load(sys.stdin)
who = status.get("who", [])
working = any(job.get("phase") == "working" for job in status.get("claude", []))
standing = who and all(c.get("grounded") and c.get("activity") != "land" for c in who)
sys.exit(0 if working and standing else 1)' 2>/dev/null
}
stood=0
for _ in $(seq 1500); do
    if ready; then
        stood=1
        break
    fi
    sleep 0.2
done
if [ "$stood" -eq 0 ]; then
    echo "desk-screenshot.sh: no worker came to the terminal, or the troupe never stood; the program said:" >&2
    cat "$scratch/tuftkins.log" >&2
    scripts/tuftkin status >&2
    exit 1
fi
mkdir -p "$(dirname "$out")"
import -window root -depth 8 "PNG24:$out"
echo "Wrote $out"
