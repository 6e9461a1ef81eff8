#!/usr/bin/env bash
# Builds the control request fuzzer with clang and runs it for a bounded
# time. Fails when clang++ is missing (the test command installs it); exits 77
# (skipped) when the clang found cannot build libFuzzer targets here.
# Usage: RunFuzz.sh <source root> <build dir> <seconds>
set -uo pipefail
source_root=$1
build_dir=$2
seconds=$3
here="$(cd "$(dirname "$0")" && pwd)"

clang=$(command -v clang++ || true)
if [ -z "$clang" ]; then
    echo "clang++ is not installed; the test command installs every program the tests use" >&2
    exit 1
fi
if ! cmake -S "$here" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
        -DCMAKE_CXX_COMPILER="$clang" -DTUFTKINS_SOURCE="$source_root" >"$build_dir.configure.log" 2>&1; then
    echo "skipped: clang cannot build the fuzzer (see $build_dir.configure.log)"
    exit 77
fi
cmake --build "$build_dir" -j 2 || exit 1

corpus="$build_dir/corpus"
mkdir -p "$corpus"
# A few real requests give the fuzzer a start.
printf 'GET /status HTTP/1.1\r\nHost: 127.0.0.1:47920\r\nX-Tuftkins: 1\r\n\r\n' >"$corpus/status"
printf 'POST /say?text=a+b%%20c&seconds=2.5 HTTP/1.1\r\nHost: localhost\r\nX-Tuftkins:\r\nContent-Length: 5\r\n\r\nhello' >"$corpus/say"
printf 'GET /chat HTTP/1.1\nHost: localhost\n\n' >"$corpus/bare"
printf '  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n   0: 0100007F:BB30 0100007F:D431 01 00000000:00000000 00:00000000 00000000  1000        0 12345 1\n' >"$corpus/table"

exec "$build_dir/control_request_fuzz" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 \
    -max_len=9000 -print_final_stats=1 "$corpus"
