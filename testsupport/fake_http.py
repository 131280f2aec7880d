#!/usr/bin/env python3
"""A scriptable HTTP server on 127.0.0.1 for tests of outside services.

    fake_http.py [--port-file FILE] [--script FILE] [--stdin] [--tls CERT KEY]

It binds a free port, prints "PORT <n>" on stdout (and writes the number to --port-file),
and answers every request with the first scripted reply that matches it. Every request
except the control ones is logged.

A reply (a JSON object; every member optional):
  method, path, prefix   what it answers: the method, the exact path (no query) or a prefix
  times                  how many requests it answers before it is used up (default: all)
  status, reason         the status line (default 200)
  headers                {name: value} or [[name, value], ...], sent in order
  body                   a text, or any other JSON value sent as JSON (content-type JSON
                         unless headers name one); in a text, {{header:NAME}} becomes that
                         request header and {{body}} the request body
  fill, fill_byte        instead of body: `fill` bytes of `fill_byte` ("x")
  delay_ms               silence before the status line
  cut_after              send the full Content-Length, then only this many body bytes, close
  chunked                send the body with chunked transfer encoding
  echo                   the body is the request's log entry as JSON
No matching reply: 404 {"error": "no scripted reply"}.

Control, over HTTP (not logged): GET /__fake/log, POST /__fake/script (a list of replies,
replacing the script), POST /__fake/add (one reply, appended), POST /__fake/reset.
With --stdin the same commands come as JSON lines on stdin, each answered by one line on
stdout: {"cmd": "script", "replies": [...]}, {"cmd": "add", "reply": {...}},
{"cmd": "log"} -> {"log": [...]}, {"cmd": "reset"}; end of stdin stops the server.
"""

import argparse
import base64
import json
import os
import socket
import ssl
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer


class Script:
    def __init__(self):
        self.lock = threading.Lock()
        self.replies = []
        self.log = []

    def set(self, replies):
        with self.lock:
            self.replies = [dict(r) for r in replies]

    def add(self, reply):
        with self.lock:
            self.replies.append(dict(reply))

    def reset(self):
        with self.lock:
            self.replies = []
            self.log = []

    def entries(self):
        with self.lock:
            return list(self.log)

    def take(self, method, path, entry):
        with self.lock:
            self.log.append(entry)
            for r in self.replies:
                if "method" in r and r["method"].upper() != method:
                    continue
                if "path" in r and r["path"] != path:
                    continue
                if "prefix" in r and not path.startswith(r["prefix"]):
                    continue
                if "times" in r:
                    if r["times"] <= 0:
                        continue
                    r["times"] -= 1
                return dict(r)
        return None


SCRIPT = Script()


def header_pairs(spec):
    if spec is None:
        return []
    if isinstance(spec, dict):
        return list(spec.items())
    return [(n, v) for n, v in spec]


def fill_template(text, headers, body):
    out = text.replace("{{body}}", body.decode("utf-8", "replace"))
    while "{{header:" in out:
        start = out.index("{{header:")
        end = out.find("}}", start)
        if end < 0:
            break
        name = out[start + 9:end]
        out = out[:start] + (headers.get(name) or "") + out[end + 2:]
    return out


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def read_body(self):
        if self.headers.get("Transfer-Encoding", "").lower() == "chunked":
            data = b""
            while True:
                size = int(self.rfile.readline().strip() or b"0", 16)
                if size == 0:
                    self.rfile.readline()
                    return data
                data += self.rfile.read(size)
                self.rfile.readline()
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length else b""

    def send_plain(self, status, value):
        data = json.dumps(value).encode()
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def control(self, path, body):
        if path == "/__fake/log":
            self.send_plain(200, SCRIPT.entries())
        elif path == "/__fake/script":
            SCRIPT.set(json.loads(body or b"[]"))
            self.send_plain(200, {"ok": True})
        elif path == "/__fake/add":
            SCRIPT.add(json.loads(body))
            self.send_plain(200, {"ok": True})
        elif path == "/__fake/reset":
            SCRIPT.reset()
            self.send_plain(200, {"ok": True})
        else:
            self.send_plain(404, {"error": "unknown control path"})

    def handle_any(self):
        body = self.read_body()
        path, _, query = self.path.partition("?")
        if path.startswith("/__fake/"):
            self.control(path, body)
            return
        entry = {
            "method": self.command,
            "path": path,
            "query": query,
            "headers": [[n, v] for n, v in self.headers.items()],
            "body": body.decode("utf-8", "replace"),
            "body_b64": base64.b64encode(body).decode(),
        }
        reply = SCRIPT.take(self.command, path, entry)
        if reply is None:
            self.send_plain(404, {"error": "no scripted reply"})
            return
        self.answer(reply, entry, body)

    def answer(self, reply, entry, body):
        if reply.get("delay_ms"):
            time.sleep(reply["delay_ms"] / 1000.0)
        headers = header_pairs(reply.get("headers"))
        if reply.get("echo"):
            data = json.dumps(entry).encode()
            headers.append(("Content-Type", "application/json"))
        elif "fill" in reply:
            data = reply.get("fill_byte", "x").encode()[:1] * int(reply["fill"])
        else:
            value = reply.get("body", "")
            if isinstance(value, str):
                data = fill_template(value, self.headers, body).encode()
            else:
                data = json.dumps(value).encode()
                if not any(n.lower() == "content-type" for n, _ in headers):
                    headers.append(("Content-Type", "application/json"))
        self.send_response(int(reply.get("status", 200)), reply.get("reason"))
        for name, value in headers:
            self.send_header(name, value)
        if reply.get("chunked"):
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            step = 65536
            for at in range(0, len(data), step):
                piece = data[at:at + step]
                self.wfile.write(b"%x\r\n" % len(piece) + piece + b"\r\n")
            self.wfile.write(b"0\r\n\r\n")
            return
        self.send_header("Content-Length", str(len(data)))
        if "cut_after" in reply:
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(data[: int(reply["cut_after"])])
            self.wfile.flush()
            self.close_connection = True
            try:
                self.connection.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            return
        self.end_headers()
        self.wfile.write(data)

    do_GET = do_POST = do_PUT = do_PATCH = do_DELETE = do_HEAD = handle_any


class Server(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def handle_error(self, request, client_address):
        pass  # a client that hangs up mid-reply is part of several tests


def stdin_loop(server):
    for line in sys.stdin:
        line = line.strip()
        if not line:
            continue
        try:
            cmd = json.loads(line)
            kind = cmd.get("cmd")
            if kind == "script":
                SCRIPT.set(cmd.get("replies", []))
                out = {"ok": True}
            elif kind == "add":
                SCRIPT.add(cmd["reply"])
                out = {"ok": True}
            elif kind == "log":
                out = {"log": SCRIPT.entries()}
            elif kind == "reset":
                SCRIPT.reset()
                out = {"ok": True}
            else:
                out = {"error": "unknown command"}
        except (ValueError, KeyError, TypeError) as e:
            out = {"error": str(e)}
        sys.stdout.write(json.dumps(out) + "\n")
        sys.stdout.flush()
    server.shutdown()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--port-file")
    ap.add_argument("--script")
    ap.add_argument("--stdin", action="store_true")
    ap.add_argument("--tls", nargs=2, metavar=("CERT", "KEY"))
    args = ap.parse_args()
    if args.script:
        with open(args.script, encoding="utf-8") as f:
            SCRIPT.set(json.load(f))
    server = Server(("127.0.0.1", 0), Handler)
    if args.tls:
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.load_cert_chain(args.tls[0], args.tls[1])
        server.socket = ctx.wrap_socket(server.socket, server_side=True)
    port = server.server_address[1]
    if args.port_file:
        tmp = args.port_file + ".tmp"
        with open(tmp, "w", encoding="utf-8") as f:
            f.write(str(port))
        os.replace(tmp, args.port_file)
    sys.stdout.write("PORT %d\n" % port)
    sys.stdout.flush()
    if args.stdin:
        threading.Thread(target=stdin_loop, args=(server,), daemon=True).start()
    server.serve_forever(poll_interval=0.05)


if __name__ == "__main__":
    main()
