#!/usr/bin/env python3
"""Drives a running Tuftkins through a soak and reports how it held up.

Run by Benchmarks/run-soak.sh, which builds and starts the program. Over the
run this sends a fixed number of control requests, spread evenly: valid ones
(status, speech, signals, moss, weather and season previews, the coding
agent's hook events in the form the shipped hook sends them) and hostile ones
(no X-Tuftkins header, a foreign host, unknown methods, oversized and
truncated requests, invalid UTF-8, slowly trickled requests, garbage). Beside
them windows open, move and close on the program's X display. It samples the
program's memory and CPU time from /proc and prints a report.

Every request goes to 127.0.0.1 only, and every loop is bounded in count and
in time. Exit status: 0 when the program lived to the end and its memory
shows no growth of more than 10 % past the warm-up (soak_memory.py says how
that is judged); 1 otherwise.
"""

import argparse
import collections
import os
import random
import socket
import subprocess
import threading
import time
import urllib.parse

import soak_memory

HOST = "127.0.0.1"  # the only address this driver ever connects to
PORT = 47920
REPLY_TIMEOUT = 30.0  # seconds a request waits for its answer
SLOW_SLOTS = 6  # trickled and truncated requests open at once, at most
SENDERS = 4  # requests in flight at once, besides the slow ones
MAX_WINDOWS = 6


# ---- The program's state from /proc ----

def proc_memory(pid):
    """VmRSS and VmHWM in KiB, or None once the process is gone."""
    try:
        with open(f"/proc/{pid}/status") as f:
            fields = dict(line.split(":", 1) for line in f if ":" in line)
        return int(fields["VmRSS"].split()[0]), int(fields["VmHWM"].split()[0])
    except (OSError, KeyError, ValueError):
        return None


def proc_cpu_seconds(pid):
    """User plus system CPU seconds, or None once the process is gone."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
    except (OSError, IndexError, ValueError):
        return None


def alive(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] not in ("Z", "X")
    except OSError:
        return False


# ---- One request on one connection ----

def exchange(data, pieces=None, hold=0.0):
    """Sends `data` (or `pieces`, one at a time with their pauses), keeps the
    connection open `hold` seconds more, and reads the answer. Returns the
    outcome: the HTTP status as text, "closed" (no answer), "reset",
    "timeout", "refused" or "odd reply"."""
    try:
        s = socket.create_connection((HOST, PORT), timeout=5)
    except ConnectionRefusedError:
        return "refused"
    except OSError:
        return "connect failed"
    s.settimeout(REPLY_TIMEOUT)
    answer = b""
    try:
        if pieces is None:
            s.sendall(data)
        else:
            for piece, pause in pieces:
                s.sendall(piece)
                time.sleep(pause)
        if hold > 0:
            time.sleep(hold)
        while len(answer) < 1 << 20:
            chunk = s.recv(65536)
            if not chunk:
                break
            answer += chunk
    except socket.timeout:
        return "timeout" if not answer else status_of(answer)
    except (ConnectionResetError, BrokenPipeError):
        return "reset" if not answer else status_of(answer)
    except OSError:
        return "error"
    finally:
        s.close()
    return status_of(answer) if answer else "closed"


def status_of(answer):
    head = answer.split(b"\r\n", 1)[0].split()
    if len(head) >= 2 and head[0] == b"HTTP/1.1" and head[1].isdigit():
        return head[1].decode()
    return "odd reply"


def request(method, target, host="127.0.0.1:47920", header=True, body=b"", extra=b""):
    lines = [f"{method} {target} HTTP/1.1".encode()]
    if host is not None:
        lines.append(b"Host: " + host.encode())
    if header:
        lines.append(b"X-Tuftkins: 1")
    if method.upper() == "POST":
        lines.append(b"Content-Length: " + str(len(body)).encode())
    lines.append(b"Connection: close")
    return b"\r\n".join(lines) + b"\r\n" + extra + b"\r\n" + body


def query(path, params):
    # The hook's own encoding: every value percent-encoded, spaces as %20.
    return path + "?" + urllib.parse.urlencode(params, quote_via=urllib.parse.quote)


# ---- The requests ----

class Tally:
    """What every sender shares: the outcomes and the slow slots."""

    def __init__(self):
        self.lock = threading.Lock()
        self.counts = collections.Counter()
        self.slow = threading.BoundedSemaphore(SLOW_SLOTS)
        self.slow_threads = []

    def record(self, kind, outcome):
        with self.lock:
            self.counts[(kind, outcome)] += 1


class Traffic:
    """One sender's requests: chooses them and records their outcomes."""

    PHRASES = ["hello there", "tea time \u2615", "d\u00e9j\u00e0 vu", "\u3053\u3093\u306b\u3061\u306f",
               "<b>bold</b> & \"quoted\"", "a+b%20c", "line\nbreak", "x" * 300]
    SIGNALS = ["wave", "dance", "sleep", "wake", "pass", "fail", "done", "special", "water", "stretch"]
    SKIES = ["clear", "cloudy", "fog", "drizzle", "rain", "storm", "snow", "wind", "live", "hail"]
    SEASONS = ["winter", "spring", "summer", "autumn", "fall", "7", "auto", "13"]
    # One coding session as the hook reports it, event by event.
    SESSION = [
        {"event": "start"},
        {"event": "start"},
        {"event": "tool", "tool": "Edit"},
        {"event": "tool", "tool": "Edit"},
        {"event": "tool", "tool": "TodoWrite", "todos": "4", "done": "1"},
        {"event": "tool", "tool": "Bash", "kind": "test"},
        {"event": "toolfail", "tool": "Bash"},
        {"event": "attention", "kind": "permission"},
        {"event": "helperdone"},
        {"event": "compact"},
        {"event": "done", "summary": "Done: all 12 tests pass"},
        {"event": "end"},
    ]

    def __init__(self, rng, tally, sender):
        self.rng = rng
        self.tally = tally
        self.sender = sender
        self.sessions = collections.defaultdict(int)
        self.kinds = [
            # valid
            ("status", 20, self.status),
            ("say", 8, self.say),
            ("signal", 10, self.signal),
            ("react", 3, self.react),
            ("moss", 4, self.moss),
            ("weather preview", 4, self.weather),
            ("season/night preview", 4, self.season),
            ("claude hook event", 15, self.claude),
            ("home", 2, self.home),
            # a busy day: keepsakes written, demos played, expeditions and
            # boosts, each of which records a highlight clip
            ("keepsake", 2, self.keepsake),
            ("demo", 1, self.demo),
            ("expedition or boost", 2, self.adventure),
            # hostile
            ("no X-Tuftkins header", 4, self.no_header),
            ("bad host", 4, self.bad_host),
            ("unknown method", 3, self.bad_method),
            ("unknown path", 2, self.unknown_path),
            ("bad parameters", 2, self.bad_parameters),
            ("oversized", 2, self.oversized),
            ("invalid UTF-8", 2, self.invalid_utf8),
            ("garbage", 3, self.garbage),
            ("connect and close", 1, self.empty),
            ("truncated body", 2, self.truncated),
            ("slow trickle", 2, self.trickle),
        ]
        self.weights = [w for _, w, _ in self.kinds]

    def send_one(self):
        kind, _, make = self.rng.choices(self.kinds, self.weights)[0]
        outcome = make()
        if outcome is not None:  # None: handed to a slow thread, which records it
            self.tally.record(kind, outcome)

    # valid

    def status(self):
        return exchange(request("GET", "/status"))

    def say(self):
        params = {"text": self.rng.choice(self.PHRASES), "seconds": str(self.rng.choice([2, 3, 8, 60]))}
        return exchange(request("POST", query("/say", params)))

    def signal(self):
        return exchange(request("POST", "/" + self.rng.choice(self.SIGNALS)))

    def react(self):
        name = self.rng.choice(["screenshot", "plugged", "offline", "online", "hungry", "fed", "music", "back"])
        return exchange(request("POST", query("/react", {"name": name})))

    def moss(self):
        return exchange(request("POST", query("/moss", {"minutes": str(self.rng.randint(0, 120))})))

    def weather(self):
        return exchange(request("POST", query("/weather", {"sky": self.rng.choice(self.SKIES)})))

    def season(self):
        if self.rng.random() < 0.3:
            return exchange(request("POST", query("/night", {"on": self.rng.choice(["1", "0", "auto"])})))
        return exchange(request("POST", query("/season", {"name": self.rng.choice(self.SEASONS)})))

    def claude(self):
        session = f"soak-{self.sender}-{self.rng.randint(1, 3)}"
        step = self.SESSION[self.sessions[session] % len(self.SESSION)]
        self.sessions[session] += 1
        params = {"event": step["event"], "session": session, "project": f"soakproj{session[-1]}",
                  "pid": str(os.getpid())}
        params.update({k: v for k, v in step.items() if k != "event"})
        return exchange(request("POST", query("/claude", params), host="127.0.0.1:47920"))

    def home(self):
        path = self.rng.choice(["/jar", "/porch", query("/porch", {"what": "clear"}),
                                query("/pantry", {"n": str(self.rng.randint(0, 9))})])
        return exchange(request("POST", path))

    def keepsake(self):
        return exchange(request("POST", "/" + self.rng.choice(["snapshot", "forest", "card", "wrapped", "recap"])))

    def demo(self):
        return exchange(request("POST", query("/demo", {"seconds": "20"})))

    def adventure(self):
        return exchange(request("POST", "/" + self.rng.choice(["expedition", "boost"])))

    # hostile

    def no_header(self):
        return exchange(request(self.rng.choice(["GET", "POST"]), "/status", header=False))

    def bad_host(self):
        host = self.rng.choice(["evil.example", "127.0.0.2", "[::1]:47920", "localhost.evil.example", "", None])
        return exchange(request("GET", "/status", host=host))

    def bad_method(self):
        method = self.rng.choice(["PUT", "DELETE", "HEAD", "OPTIONS", "TRACE", "CONNECT", "PATCH", "BREW"])
        return exchange(request(method, "/status"))

    def unknown_path(self):
        path = self.rng.choice(["/nosuchthing", "/../../etc/passwd", "/%00", "/status/../say", "/" + "a" * 2000])
        return exchange(request("POST", path))

    def bad_parameters(self):
        path = self.rng.choice(["/say?text=%ZZ&seconds=NaN", "/moss?minutes=1e999", "/moss?minutes=-inf",
                                "/season?name=%FF", "/pantry?n=99999999999999999999999", "/say?&&==&=&a",
                                "/claude?event=start&pid=-1&session=" + "s" * 4000])
        return exchange(request("POST", path))

    def oversized(self):
        size = self.rng.choice([9000, 20000, 65536, 200000])
        if self.rng.random() < 0.5:
            return exchange(request("POST", "/say?text=big", body=b"x" * size))
        return exchange(request("GET", "/status", extra=b"X-Filler: " + b"y" * size + b"\r\n"))

    def invalid_utf8(self):
        bad = self.rng.choice([b"\xff\xfe", b"\xc3\x28", b"\xe2\x82", b"\xf0\x9f\x98"])
        if self.rng.random() < 0.5:
            return exchange(b"GET /status?x=" + bad + b" HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Tuftkins: 1\r\n\r\n")
        return exchange(request("POST", "/say?text=hi", body=b"caf" + bad))

    def garbage(self):
        if self.rng.random() < 0.5:
            return exchange(os.urandom(self.rng.randint(1, 3000)))
        junk = "".join(self.rng.choice("ab \r\n:/?&=%GET") for _ in range(self.rng.randint(1, 500)))
        return exchange(junk.encode())

    def empty(self):
        try:
            socket.create_connection((HOST, PORT), timeout=5).close()
        except OSError:
            return "refused"
        return "closed by us"

    def start_slow(self, kind, run):
        if not self.tally.slow.acquire(blocking=False):
            self.tally.record(kind, "not sent: slow slots busy")
            return None

        def body():
            try:
                self.tally.record(kind, run())
            finally:
                self.tally.slow.release()

        t = threading.Thread(target=body, daemon=True)
        t.start()
        with self.tally.lock:
            self.tally.slow_threads.append(t)
        return None

    def truncated(self):
        # Promises more body than it sends and waits: the server answers on its
        # own deadline.
        body = b'{"partial": '
        data = (b"POST /say?text=t HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Tuftkins: 1\r\n"
                b"Content-Length: 400\r\n\r\n" + body)
        return self.start_slow("truncated body", lambda: exchange(data, hold=0.1))

    def trickle(self):
        data = request("GET", "/status")
        step = self.rng.choice([1, 3, 8])
        pause = self.rng.choice([0.05, 0.2, 0.5])
        pieces = [(data[i:i + step], pause) for i in range(0, len(data), step)][:40]  # at most 40 pauses
        return self.start_slow("slow trickle", lambda: exchange(None, pieces=pieces))


# ---- Windows on the display ----

class Windows:
    def __init__(self, rng, display, until):
        self.rng = rng
        self.env = dict(os.environ, DISPLAY=display)
        self.until = until
        self.open = []  # (process, title)
        self.serial = 0
        self.counts = collections.Counter()

    def run(self, stop):
        deadline_steps = int((self.until - time.monotonic()) / 2) + 2
        for _ in range(deadline_steps):  # bounded in count and, below, in time
            if stop.is_set() or time.monotonic() >= self.until:
                break
            self.step()
            stop.wait(self.rng.uniform(1.0, 3.0))
        self.close_all()

    def step(self):
        choice = self.rng.random()
        if not self.open or (choice < 0.4 and len(self.open) < MAX_WINDOWS):
            self.open_one()
        elif choice < 0.8:
            self.move_one()
        else:
            self.close_one()

    def open_one(self):
        self.serial += 1
        title = f"soak-window-{self.serial}"
        x, y = self.rng.randint(0, 1500), self.rng.randint(80, 900)
        lifetime = str(int(max(10, self.until - time.monotonic() + 30)))
        if self.rng.random() < 0.6:
            cols, rows = self.rng.randint(20, 120), self.rng.randint(4, 40)
            argv = ["xterm", "-T", title, "-geometry", f"{cols}x{rows}+{x}+{y}", "-e", "sleep", lifetime]
        else:
            argv = ["timeout", lifetime, "xmessage", "-title", title, "-geometry", f"+{x}+{y}",
                    "A soak window " + "." * self.rng.randint(0, 80)]
        try:
            p = subprocess.Popen(argv, env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        except OSError:
            self.counts["open failed"] += 1
            return
        self.open.append((p, title))
        self.counts["opened"] += 1

    def move_one(self):
        _, title = self.rng.choice(self.open)
        x, y = self.rng.randint(0, 1700), self.rng.randint(0, 1000)
        try:
            ids = subprocess.run(["xdotool", "search", "--name", f"^{title}$"], env=self.env, capture_output=True,
                                 text=True, timeout=10).stdout.split()
            for wid in ids[:2]:
                subprocess.run(["xdotool", "windowmove", wid, str(x), str(y)], env=self.env, capture_output=True,
                               timeout=10)
            self.counts["moved" if ids else "not found to move"] += 1
        except subprocess.TimeoutExpired:
            self.counts["move timed out"] += 1

    def close_one(self):
        p, _ = self.open.pop(self.rng.randrange(len(self.open)))
        self.stop(p)
        self.counts["closed"] += 1

    @staticmethod
    def stop(p):
        p.terminate()
        try:
            p.wait(timeout=5)
        except subprocess.TimeoutExpired:
            p.kill()
            p.wait()

    def close_all(self):
        for p, _ in self.open:
            self.stop(p)
        self.open.clear()


# ---- The run ----

def mib(kib):
    return f"{kib / 1024:.1f} MiB"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pid", type=int, required=True)
    parser.add_argument("--minutes", type=float, default=60)
    parser.add_argument("--requests", type=int, default=10000)
    parser.add_argument("--display", required=True)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()

    seconds = args.minutes * 60
    rng = random.Random(args.seed)
    start = time.monotonic()
    end = start + seconds
    tally = Tally()
    traffic = [Traffic(random.Random(rng.random()), tally, k) for k in range(SENDERS)]
    windows = Windows(random.Random(rng.random()), args.display, end)
    stop = threading.Event()

    def send(k):
        # Sender k sends requests k, k + SENDERS, ... each at its time.
        interval = seconds / max(1, args.requests)
        for i in range(k, args.requests, SENDERS):  # bounded in count and, below, in time
            at = start + i * interval
            while not stop.is_set() and time.monotonic() < at:
                stop.wait(min(0.5, at - time.monotonic()))
            if stop.is_set() or time.monotonic() >= end:
                break
            traffic[k].send_one()

    senders = [threading.Thread(target=send, args=(k,), daemon=True) for k in range(SENDERS)]
    mover = threading.Thread(target=windows.run, args=(stop,), daemon=True)

    cpu_start = proc_cpu_seconds(args.pid)
    for t in senders:
        t.start()
    mover.start()

    samples = []  # (seconds since start, VmRSS KiB)
    died_at = None
    next_sample = 0.0
    # Enough samples for each judged window's median to ride out the noise.
    every = max(5.0, seconds / 120)
    while True:  # ends at `end`, or when the program is gone
        now = time.monotonic()
        if not alive(args.pid):
            died_at = now - start
            break
        memory = proc_memory(args.pid)
        if memory and now - start >= next_sample:
            samples.append((now - start, memory[0]))
            next_sample += every
        if now >= end:
            break
        time.sleep(min(1.0, end - now))

    memory_end = proc_memory(args.pid)
    cpu_end = proc_cpu_seconds(args.pid)
    elapsed = time.monotonic() - start
    alive_at_end = died_at is None and alive(args.pid)
    stop.set()
    for t in senders:
        t.join(timeout=REPLY_TIMEOUT + 10)
    mover.join(timeout=60)
    for t in list(tally.slow_threads):
        t.join(timeout=REPLY_TIMEOUT + 30)

    print(f"== soak: {args.minutes:g} min, {args.requests} requests planned, windows on {args.display}")
    print(f"app alive at the end: {'yes' if alive_at_end else f'NO (gone after {died_at:.0f} s)'}")
    if memory_end:
        print(f"peak memory (VmHWM): {mib(memory_end[1])}")
    if memory_end:
        print(f"memory (VmRSS) at {elapsed:.0f} s (the end): {mib(memory_end[0])}")
    memory = soak_memory.judge(samples, seconds)
    if memory.judged:
        print("memory (VmRSS) medians of the last three quarters, a window each: " +
              ", ".join(mib(m) for m in memory.medians) + f" ({100 * memory.growth:+.1f} % from the first)")
    else:
        print("memory (VmRSS): too few samples past the warm-up to judge a trend")
    shown = samples[::max(1, len(samples) // 24)]
    print("memory (VmRSS) over the run: " + ", ".join(f"{t:.0f} s {mib(r)}" for t, r in shown))
    if cpu_start is not None and cpu_end is not None:
        print(f"app CPU over the run (user + system from /proc/{args.pid}/stat): "
              f"{100 * (cpu_end - cpu_start) / elapsed:.2f} % of one core ({cpu_end - cpu_start:.1f} s)")

    sent = sum(n for (_, outcome), n in tally.counts.items() if not outcome.startswith("not sent"))
    print(f"requests sent: {sent} of {args.requests}")
    by_outcome = collections.Counter()
    for (_, outcome), n in tally.counts.items():
        by_outcome[outcome] += n
    print("answers: " + ", ".join(f"{o} x{n}" for o, n in sorted(by_outcome.items())))
    print("by kind:")
    kinds = collections.defaultdict(list)
    for (kind, outcome), n in sorted(tally.counts.items()):
        kinds[kind].append(f"{outcome} x{n}")
    for kind, _, _ in traffic[0].kinds:
        if kind in kinds:
            print(f"  {kind:22} {', '.join(kinds[kind])}")
    print("windows: " + ", ".join(f"{k} {n}" for k, n in sorted(windows.counts.items())))

    failed = False
    if not alive_at_end:
        print("FAIL: the app died during the soak")
        failed = True
    if memory.failure:
        print("FAIL: " + memory.failure)
        failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    raise SystemExit(main())
