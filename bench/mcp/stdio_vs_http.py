"""The figures of bench/mcp/stdio: per-call times of zelto_status through the bridge and
over HTTP, in blocks of 100 taken in turn; prints the medians and the median of the block
pair ratios with the machine's load.

    stdio_vs_http.py ZELTO_INVOKE ZELTO_DESKTOP CALLS
"""
import http.client
import json
import os
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time

invoke, desktop, calls = sys.argv[1], sys.argv[2], int(sys.argv[3])
BLOCK = 100
work = tempfile.mkdtemp()
data = os.path.join(work, "data")
session = subprocess.Popen([invoke, "--data-dir", data, "--session"], stdin=subprocess.PIPE,
                           stdout=subprocess.PIPE, text=True)


def call(i, cmd, args):
    session.stdin.write(json.dumps({"id": i, "cmd": cmd, "args": args}) + "\n")
    session.stdin.flush()
    while True:
        m = json.loads(session.stdout.readline())
        if m.get("id") == i:
            return m["reply"]


s = socket.socket()
s.bind(("127.0.0.1", 0))
port = s.getsockname()[1]
s.close()
call(1, "mcp_save", {"enabled": True, "port": port})
token = call(2, "mcp_token", {})
# Every call sends an activity event on the session's output; it is read and dropped so
# that the session never waits on a full pipe.
threading.Thread(target=lambda: [None for _ in session.stdout], daemon=True).start()
status = json.dumps({"jsonrpc": "2.0", "id": 7, "method": "tools/call",
                     "params": {"name": "zelto_status", "arguments": {}}})

bridge = subprocess.Popen([desktop, "--mcp-stdio"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                          env=dict(os.environ, ZELTO_DATA_DIR=data), text=True, bufsize=1)


def through_bridge(line):
    bridge.stdin.write(line + "\n")
    bridge.stdin.flush()
    return json.loads(bridge.stdout.readline())


init = through_bridge(json.dumps({"jsonrpc": "2.0", "id": 1, "method": "initialize", "params": {
    "protocolVersion": "2025-06-18", "capabilities": {}, "clientInfo": {"name": "bench", "version": "1"}}}))
assert "result" in init, init
conn = http.client.HTTPConnection("127.0.0.1", port)
headers = {"Authorization": "Bearer " + token, "Content-Type": "application/json",
           "Accept": "application/json, text/event-stream"}


def over_http():
    conn.request("POST", "/mcp", status, headers)
    r = conn.getresponse()
    return json.loads(r.read())


def block(fn, arg=None):
    times = []
    for _ in range(BLOCK):
        t0 = time.perf_counter()
        answer = fn(arg) if arg is not None else fn()
        times.append((time.perf_counter() - t0) * 1000)
        assert answer["result"]["structuredContent"]["app"] == "Zelto", answer
    return times


try:
    print("load:", " ".join(open("/proc/loadavg").read().split()[:3]))
    a_all, b_all, ratios = [], [], []
    for _ in range(max(1, calls // BLOCK)):
        a = block(through_bridge, status)
        b = block(over_http)
        a_all += a
        b_all += b
        ratios.append(statistics.median(a) / statistics.median(b))
    print(f"stdio bridge: {len(a_all)} calls, median {statistics.median(a_all):.3f} ms")
    print(f"HTTP, kept connection: {len(b_all)} calls, median {statistics.median(b_all):.3f} ms")
    ratio = statistics.median(ratios)
    print(f"median of {len(ratios)} block pair ratios (stdio / HTTP): {ratio:.2f}")
    sys.exit(0 if ratio <= 2 else 1)
finally:
    bridge.stdin.close()
    bridge.wait(timeout=60)
    session.stdin.close()
    session.wait(timeout=60)
    shutil.rmtree(work, ignore_errors=True)
