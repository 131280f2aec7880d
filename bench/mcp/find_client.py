#!/usr/bin/env python3
"""The timing half of bench/mcp/find: each round starts a zelto-invoke session serving MCP,
calls find_folders over HTTP, cold and then three times warm, then runs plocate and find on
the same tree, so that the four take turns on the same warm cache.

    find_client.py ZELTO_INVOKE DATA_DIR TREE PLOCATE_DB NAME RUNS
"""
import json
import os
import socket
import statistics
import subprocess
import sys
import threading
import time

invoke, data, tree, db, name, runs = sys.argv[1:7]
runs = int(runs)


class Session:
    def __init__(self):
        self.proc = subprocess.Popen([invoke, "--data-dir", data, "--session"], stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, text=True, bufsize=1)
        self.replies = {}
        self.cv = threading.Condition()
        self.next_id = 1
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            msg = json.loads(line)
            if "id" in msg:
                with self.cv:
                    self.replies[msg["id"]] = msg
                    self.cv.notify_all()

    def call(self, cmd, args=None):
        rid = self.next_id
        self.next_id += 1
        self.proc.stdin.write(json.dumps({"id": rid, "cmd": cmd, "args": args or {}}) + "\n")
        self.proc.stdin.flush()
        with self.cv:
            self.cv.wait_for(lambda: rid in self.replies, timeout=600)
            return self.replies[rid].get("reply")

    def peak_rss_kb(self):
        for line in open(f"/proc/{self.proc.pid}/status"):
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
        return 0

    def close(self):
        self.proc.stdin.close()
        self.proc.wait(timeout=60)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def find_folders(port, token, query):
    body = json.dumps({"jsonrpc": "2.0", "id": 1, "method": "tools/call",
                       "params": {"name": "find_folders", "arguments": {"name": query, "limit": 100}}}).encode()
    head = (f"POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer {token}\r\n"
            f"Content-Type: application/json\r\nConnection: close\r\nContent-Length: {len(body)}\r\n\r\n").encode()
    start = time.perf_counter()
    with socket.create_connection(("127.0.0.1", port)) as s:
        s.sendall(head + body)
        out = b""
        while chunk := s.recv(1 << 16):
            out += chunk
    took = time.perf_counter() - start
    result = json.loads(out.partition(b"\r\n\r\n")[2])["result"]["structuredContent"]
    return took, result


def timed(cmd):
    start = time.perf_counter()
    p = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start, p.stdout.count(b"\n")


def load():
    one, five, fifteen = os.getloadavg()
    return f"{one:.2f}, {five:.2f}, {fifteen:.2f}"


# One untimed round of the peers, so that every round finds the database and the tree cached.
timed(["plocate", "-d", db, "-i", name])
timed(["find", tree, "-iname", f"*{name}*"])
before = load()
cold, warm, plocate, find, rss = [], [], [], [], []
hits = more = lines_plocate = lines_find = 0
for _ in range(runs):
    s = Session()
    port = free_port()
    s.call("mcp_save", {"enabled": True, "port": port})
    token = s.call("mcp_token")
    base_rss = s.peak_rss_kb()
    took, r = find_folders(port, token, name)
    cold.append(took)
    warm.append(statistics.median(find_folders(port, token, name)[0] for _ in range(3)))
    hits, more = len(r["found"]) + len(r["files"]), r["more"]
    rss.append((base_rss, s.peak_rss_kb()))
    s.call("mcp_save", {"enabled": False, "port": port})
    s.close()
    took, lines_plocate = timed(["plocate", "-d", db, "-i", name])
    plocate.append(took)
    took, lines_find = timed(["find", tree, "-iname", f"*{name}*"])
    find.append(took)
after = load()

rows = [("find_folders cold", cold, f"hits shown {hits}, more {more}"), ("find_folders warm", warm, ""),
        ("plocate -i", plocate, f"lines {lines_plocate}"), ("find -iname", find, f"lines {lines_find}")]
print(f"tree {tree}; query {name!r}; {runs} rounds in turn (a new session: cold, 3 warm, then plocate, find)")
print(f"load average {before} before, {after} after, on {os.cpu_count()} processors")
print(f"{'tool':<19}{'median ms':>10}{'min ms':>9}{'max ms':>9}{'/ cold':>8}{'/ warm':>8}")
for label, xs, note in rows:
    per_cold = statistics.median(x / c for x, c in zip(xs, cold))
    per_warm = statistics.median(x / w for x, w in zip(xs, warm))
    print(f"{label:<19}{statistics.median(xs) * 1000:>10.1f}{min(xs) * 1000:>9.1f}{max(xs) * 1000:>9.1f}"
          f"{per_cold:>7.2f}x{per_warm:>7.2f}x   {note}".rstrip())
print("/ cold, / warm: median over the rounds of the tool's time over find_folders' in the same round")
before_rss, after_rss = max(b for b, _ in rss), max(a for _, a in rss)
print(f"session peak RSS {after_rss / 1024:.1f} MB (before the first search {before_rss / 1024:.1f} MB)")
