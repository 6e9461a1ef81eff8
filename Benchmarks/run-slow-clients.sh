#!/usr/bin/env bash
# The control server against a crowd of slow clients: runs the optimised
# program under a private Xvfb with its own settings folder and the usual
# descriptor limit (1024), opens 1000 connections to 127.0.0.1:47920 that
# each send one byte every 0.8 s (a client whose connection the server closed
# opens a new one when it next means to send; with CROWD=hammer it opens it
# the moment the server closes the old one, which keeps the server accepting
# as fast as it can), and meanwhile
#   - times /status round trips (median and maximum; goal: under 100 ms),
#   - sends "moss" with minutes=77, which saves the moss record within a
#     second, and looks for it in the settings file,
#   - counts the program's open descriptors,
# and at the end checks that the program is still running. Exits non-zero
# when a check fails. Only the loopback address is ever contacted; every loop
# is bounded in time and count.
# Usage: Benchmarks/run-slow-clients.sh [seconds] [clients]
# With TUFTKINS_PROGRAM set, that build of the program runs and nothing is built.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-30}"
clients="${2:-1000}"
goal_ms="${GOAL_MS:-100}"
port=47920

port_taken() {
    python3 -c "import socket,sys; s=socket.socket(); sys.exit(s.connect_ex(('127.0.0.1', $port)) != 0)"
}
if [ -n "${SLOW_CLIENTS_NETNS:-}" ]; then
    ip link set lo up
elif port_taken && [ "$(id -u)" -eq 0 ] && command -v unshare >/dev/null && command -v ip >/dev/null; then
    # Another program holds the port: run everything in a private network
    # namespace, whose loopback is ours alone.
    echo "127.0.0.1:$port is taken; running in a private network namespace"
    exec unshare --net env SLOW_CLIENTS_NETNS=1 bash "$PWD/Benchmarks/run-slow-clients.sh" "$@"
fi
source Benchmarks/perf-desk.sh
[ -n "${TUFTKINS_PROGRAM:-}" ] || perf_build

if port_taken; then
    echo "error: 127.0.0.1:$port is taken by another program" >&2
    exit 1
fi

# The program keeps the usual limit; the clients raise their own below.
ulimit -Sn 1024
perf_start_xvfb
perf_start_app kindlet,flurrie,dandelet
app_pid=""
for _ in $(seq 100); do
    app_pid="$(pgrep -P "$time_pid" || true)"
    [ -n "$app_pid" ] && curl -s -m 1 -H 'X-Tuftkins: 1' "http://127.0.0.1:$port/status" >/dev/null && break
    sleep 0.1
done
if [ -z "$app_pid" ] || ! kill -0 "$app_pid" 2>/dev/null; then
    echo "error: the program did not start" >&2
    cat "$work/stderr.txt" >&2 || true
    exit 1
fi
echo "program $app_pid, descriptor limit $(awk '/Max open files/ { print $4 }' "/proc/$app_pid/limits")"

# The crowd: one process, non-blocking sockets, runs for $seconds and stops.
cat >"$work/crowd.py" <<'PY'
import errno, random, selectors, socket, sys, time

seconds, clients, port, report = float(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
hammer = sys.argv[5] == "hammer"
end = time.monotonic() + seconds
# A request whose head never ends, one byte per gap.
TEXT = b"GET /status HTTP/1.1\r\nHost: localhost\r\nX-Tuftkins: 1\r\nX-Pad: " + b"a" * 4096
GAP = 0.8
MAX_CONNECTS = 2_000_000
sel = selectors.DefaultSelector()
stats = {"connects": 0, "connectFailures": 0, "closedByServer": 0, "answered": 0, "mostOpen": 0}
conns = {}


def open_one(delay):
    if stats["connects"] >= MAX_CONNECTS:
        return
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    s.setblocking(False)
    err = s.connect_ex(("127.0.0.1", port))
    stats["connects"] += 1
    if err not in (0, errno.EINPROGRESS):
        stats["connectFailures"] += 1
        s.close()
        time.sleep(0.01)  # the server is not there: do not spin
        return
    conns[s.fileno()] = [s, time.monotonic() + delay, 0]
    if hammer:
        sel.register(s, selectors.EVENT_READ)
    stats["mostOpen"] = max(stats["mostOpen"], len(conns))


def close_one(fd):
    s = conns.pop(fd)[0]
    if hammer:
        sel.unregister(s)
    s.close()


for i in range(clients):
    open_one(random.uniform(0, GAP))
while time.monotonic() < end:
    now = time.monotonic()
    due = min((c[1] for c in conns.values()), default=now + 0.1)
    wait = max(0.0, min(due - now, end - now, 0.1))
    if hammer:
        events = sel.select(timeout=wait)
    else:
        events = []
        time.sleep(wait)
    for key, _ in events:
        fd = key.fd
        try:
            data = conns[fd][0].recv(4096)
        except (BlockingIOError, InterruptedError):
            continue
        except OSError:
            data = b""
        stats["answered" if data else "closedByServer"] += 1
        close_one(fd)
        open_one(random.uniform(0, GAP))
    now = time.monotonic()
    for fd, c in list(conns.items()):
        if c[1] > now:
            continue
        try:
            c[0].send(TEXT[c[2] : c[2] + 1])
            c[2] = (c[2] + 1) % len(TEXT)
            c[1] = now + GAP
        except (BlockingIOError, InterruptedError):
            c[1] = now + 0.05  # still connecting
        except OSError:
            stats["closedByServer"] += 1
            close_one(fd)
            open_one(random.uniform(0, GAP))
for fd in list(conns):
    close_one(fd)
with open(report, "w") as out:
    out.write(" ".join(f"{k}={v}" for k, v in stats.items()) + "\n")
PY

# The measurements, in a process of their own so the crowd's work does not
# delay their clock.
cat >"$work/measure.py" <<'PY'
import json, os, socket, statistics, sys, time

seconds, port, app_pid, settings, goal_ms = float(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3]), sys.argv[4], float(sys.argv[5])
with_moss = sys.argv[6] == "1"
failures = []


def round_trip(request):
    start = time.monotonic()
    with socket.create_connection(("127.0.0.1", port), timeout=10) as s:
        s.sendall(request)
        data = b""
        while True:
            chunk = s.recv(65536)
            if not chunk:
                break
            data += chunk
    return (time.monotonic() - start) * 1000, data


def descriptors():
    try:
        return len(os.listdir(f"/proc/{app_pid}/fd"))
    except OSError:
        return -1


status_request = b"GET /status HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Tuftkins: 1\r\n\r\n"
times, most_fds, moss_ms, saved = [], 0, None, None
end = time.monotonic() + seconds
half = time.monotonic() + seconds / 2
count = 0
while time.monotonic() < end and count < 10000:
    count += 1
    try:
        took, data = round_trip(status_request)
        times.append(took)
        if not data.startswith(b"HTTP/1.1 200 OK\r\n"):
            failures.append("status answered " + repr(data[:60]))
    except OSError as e:
        failures.append(f"status failed: {e}")
    most_fds = max(most_fds, descriptors())
    if with_moss and moss_ms is None and time.monotonic() >= half:
        try:
            moss_ms, data = round_trip(
                b"POST /moss?minutes=77 HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Tuftkins: 1\r\nContent-Length: 0\r\n\r\n")
            if b'"minutes":77' not in data:
                failures.append("moss answered " + repr(data[-80:]))
        except OSError as e:
            moss_ms = -1
            failures.append(f"moss failed: {e}")
        # The moss record reaches the file within a second of the command
        # (saves close together go out in one write).
        saved_by = time.monotonic() + 3
        while True:
            try:
                with open(settings) as f:
                    saved = json.load(f).get("moss.v1")
            except (OSError, ValueError) as e:
                failures.append(f"settings unreadable: {e}")
                break
            if saved == 77 or time.monotonic() >= saved_by:
                break
            time.sleep(0.1)
        if saved != 77:
            failures.append(f"settings hold moss.v1={saved!r}, not 77")
    time.sleep(0.1)

if times:
    print(f"status round trips: {len(times)}, median {statistics.median(times):.1f} ms, "
          f"95th percentile {sorted(times)[int(0.95 * (len(times) - 1))]:.1f} ms, max {max(times):.1f} ms "
          f"(goal under {goal_ms:.0f} ms)")
    if max(times) >= goal_ms:
        failures.append(f"slowest status round trip {max(times):.1f} ms")
else:
    failures.append("no status round trip")
if with_moss:
    print(f"moss command: {moss_ms if moss_ms is None else round(moss_ms, 1)} ms, settings file moss.v1={saved!r}")
print(f"program's open descriptors at most: {most_fds}")
for f in failures[:20]:
    print("FAIL: " + f)
sys.exit(1 if failures else 0)
PY

settings="$work/config/tuftkins/defaults.json"
status=0
python3 "$work/measure.py" 2 "$port" "$app_pid" "$settings" "$goal_ms" 0 >"$work/baseline.txt" || true
echo "before the crowd: $(head -1 "$work/baseline.txt")"
rm -f "$work/crowd.txt"
(
    ulimit -Sn $((clients + 512))
    exec python3 "$work/crowd.py" "$seconds" "$clients" "$port" "$work/crowd.txt" "${CROWD:-paced}"
) &
crowd_pid=$!
sleep 3  # the crowd connects and starts trickling
echo "with $clients slow clients (${CROWD:-paced}):"
python3 "$work/measure.py" "$((seconds - 5))" "$port" "$app_pid" "$settings" "$goal_ms" 1 || status=1
wait "$crowd_pid" || status=1
echo "crowd: $(cat "$work/crowd.txt" 2>/dev/null || echo 'no report')"

if kill -0 "$app_pid" 2>/dev/null; then
    echo "program still running: yes"
else
    echo "FAIL: the program ended"
    status=1
fi
if grep -q "Too many open files" "$work/stderr.txt"; then
    echo "FAIL: the program ran out of descriptors"
    status=1
fi
kill -TERM "$app_pid" 2>/dev/null || true
wait "$time_pid" || true
if [ -s "$work/stderr.txt" ]; then
    echo "== standard error (first lines)"
    head -20 "$work/stderr.txt"
fi
[ "$status" -eq 0 ] && echo "all checks passed" || echo "some checks failed"
exit "$status"
