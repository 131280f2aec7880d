#!/usr/bin/env python3
"""The timing half of bench/mcp/find: a zelto-invoke session serves MCP; find_folders is
called over HTTP, cold in a new session and then warm, and plocate and find are timed on
the same tree.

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


cold, warm, rss = [], [], []
hits = more = 0
for _ in range(runs):
    s = Session()
    port = free_port()
    s.call("mcp_save", {"enabled": True, "port": port})
    token = s.call("mcp_token")
    base_rss = s.peak_rss_kb()
    took, r = find_folders(port, token, name)
    cold.append(took)
    for _ in range(3):
        warm.append(find_folders(port, token, name)[0])
    hits, more = len(r["found"]) + len(r["files"]), r["more"]
    rss.append((base_rss, s.peak_rss_kb()))
    s.call("mcp_save", {"enabled": False, "port": port})
    s.close()

plocate = [timed(["plocate", "-d", db, "-i", name]) for _ in range(runs)]
find = [timed(["find", tree, "-iname", f"*{name}*"]) for _ in range(runs)]


def ms(xs):
    return f"{statistics.median(xs) * 1000:9.1f} ms (min {min(xs) * 1000:.1f})"


print(f"tree {tree}; query {name!r}; {runs} runs each, medians")
print(f"find_folders cold   {ms(cold)}   hits shown {hits}, more {more}")
print(f"find_folders warm   {ms(warm)}")
print(f"plocate -i          {ms([t for t, _ in plocate])}   lines {plocate[0][1]}")
print(f"find -iname         {ms([t for t, _ in find])}   lines {find[0][1]}")
before, after = max(b for b, _ in rss), max(a for _, a in rss)
print(f"session peak RSS    {after / 1024:.1f} MB (before the first search {before / 1024:.1f} MB)")
