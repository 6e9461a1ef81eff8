#!/usr/bin/env python3
"""A stand-in for the public publish/subscribe relay, on 127.0.0.1.

  GET  /<topic>/json?since=<id or unix seconds>   streamed lines, one JSON object each
  POST /<topic>                                   publishes the body to every stream on the topic

Knobs for tests (all under /_control/):
  POST status?code=503      answer every subscription with that status (200 again: normal)
  POST drop                 close every open stream now
  POST inject?topic=<t>     send the body as one raw line to every stream on the topic
  GET  log                  the requests so far: [{"t": seconds, "method", "topic", "since"}]
  GET  messages             the published messages

Prints "port <n>" on its first line, then serves until killed.
"""
import json
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

lock = threading.Condition()
state = {"status": 200, "generation": 0, "messages": [], "injected": [], "log": [], "next": 1}
start = time.monotonic()


def log(method, topic, since=None):
    state["log"].append({"t": round(time.monotonic() - start, 3), "method": method, "topic": topic,
                         "since": since})


class Relay(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def reply(self, code, body=b"", kind="application/json"):
        self.send_response(code)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        parts = url.path.strip("/").split("/")
        if parts[0] == "_control":
            with lock:
                body = state["log"] if parts[1] == "log" else state["messages"]
                self.reply(200, json.dumps(body).encode())
            return
        if len(parts) != 2 or parts[1] != "json":
            self.reply(404)
            return
        topic = parts[0]
        since = urllib.parse.parse_qs(url.query).get("since", [""])[0]
        with lock:
            log("GET", topic, since)
            status = state["status"]
            generation = state["generation"]
        if status != 200:
            self.reply(status, b'{"error":"unavailable"}')
            return
        self.send_response(200)
        self.send_header("Content-Type", "application/x-ndjson")
        self.send_header("Connection", "close")
        self.end_headers()
        self.close_connection = True
        try:
            self.line({"event": "open", "topic": topic})
            with lock:
                sent = self.replay(topic, since)
                injected = len(state["injected"])
            while True:
                with lock:
                    lock.wait(0.2)
                    if state["generation"] != generation:
                        return
                    fresh = [m for m in state["messages"] if m["topic"] == topic][sent:]
                    sent += len(fresh)
                    lines = [l for (t, l) in state["injected"][injected:] if t == topic]
                    injected = len(state["injected"])
                for m in fresh:
                    self.line(m)
                for l in lines:
                    self.wfile.write(l.encode() + b"\n")
                    self.wfile.flush()
        except (BrokenPipeError, ConnectionResetError):
            return

    def replay(self, topic, since):
        """Sends what the relay holds after `since`; how many messages of the topic it passed."""
        mine = [m for m in state["messages"] if m["topic"] == topic]
        ids = [m["id"] for m in mine]
        if since in ids:
            after = mine[ids.index(since) + 1:]
        else:
            try:
                t = int(since)
            except ValueError:
                t = 0
            after = [m for m in mine if m["time"] >= t]
        for m in after:
            self.line(m)
        return len(mine)

    def line(self, obj):
        self.wfile.write(json.dumps(obj).encode() + b"\n")
        self.wfile.flush()

    def do_POST(self):
        url = urllib.parse.urlsplit(self.path)
        parts = url.path.strip("/").split("/")
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length).decode("utf-8", "replace")
        query = urllib.parse.parse_qs(url.query)
        with lock:
            if parts[0] == "_control":
                if parts[1] == "status":
                    state["status"] = int(query.get("code", ["200"])[0])
                elif parts[1] == "drop":
                    state["generation"] += 1
                elif parts[1] == "inject":
                    state["injected"].append((query.get("topic", [""])[0], body))
                lock.notify_all()
                self.reply(200, b"{}")
                return
            topic = parts[0]
            log("POST", topic)
            message = {"id": "m%d" % state["next"], "time": int(time.time()), "event": "message",
                       "topic": topic, "message": body}
            state["next"] += 1
            state["messages"].append(message)
            lock.notify_all()
        self.reply(200, json.dumps(message).encode())


class Server(ThreadingHTTPServer):
    def handle_error(self, request, client_address):
        pass  # a client that hangs up mid-stream is normal here


def main():
    server = Server(("127.0.0.1", int(sys.argv[1]) if len(sys.argv) > 1 else 0), Relay)
    server.daemon_threads = True
    print("port %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
