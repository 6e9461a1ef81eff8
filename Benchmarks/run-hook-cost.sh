#!/usr/bin/env bash
# What the Claude Code hooks cost the agent, measured with the real client
# (the pinned version of the hooks' end-to-end test) on a scripted session:
# each hook's time as the client runs it, whether the agent waits for it,
# and the whole session's time, against the same session without hooks; in
# a repository of one commit and one of 50,000, with the app running, not
# running and stopped (SIGSTOP). It ends by naming every hook the agent
# waits for whose median took 100 ms or more, or whose longest 150 ms.
#
#   Benchmarks/run-hook-cost.sh [REF] [RUNS]
#
# With REF (a git revision), that revision's hooks are measured beside the
# working tree's. The app is the program named by TUFTKINS_PROGRAM, else a
# stand-in that answers every post. Needs npm (the client is installed into
# build/) and runs in a network namespace of its own when it can (the app's
# port is fixed).
set -euo pipefail
cd "$(dirname "$0")/.."
ref="${1:-}"
runs="${2:-5}"
export TUFTKINS_CLIENT_DIR="${TUFTKINS_CLIENT_DIR:-$PWD/build/claude-code-client}"
versions=("now=$PWD/Integrations/claude-code")
if [ -n "$ref" ]; then
    before=$(mktemp -d)
    trap 'rm -rf "$before"' EXIT
    git archive "$ref" Integrations/claude-code | tar -x -C "$before"
    versions=("$ref=$before/Integrations/claude-code" "${versions[@]}")
fi
python3 Benchmarks/hook-cost.py --runs "$runs" "${versions[@]}"
