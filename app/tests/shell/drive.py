#!/usr/bin/env python3
"""Runs one async JavaScript function body in the driven window's page and prints its
value as JSON: drive.py SOCKET BODY. Exit 1 when the script failed, 2 when the window
cannot be reached within the timeout (a window that stopped answering)."""
import json
import socket
import sys

sock_path, body = sys.argv[1], sys.argv[2]
timeout = float(sys.argv[3]) if len(sys.argv) > 3 else 20.0
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.settimeout(timeout)
try:
    s.connect(sock_path)
    s.sendall(body.replace("\n", " ").encode() + b"\n")
    data = b""
    while not data.endswith(b"\n"):
        chunk = s.recv(65536)
        if not chunk:
            break
        data += chunk
except (OSError, socket.timeout) as e:
    print(f"driver: {e}", file=sys.stderr)
    sys.exit(2)
reply = json.loads(data)
if not reply["ok"]:
    print(reply["error"], file=sys.stderr)
    sys.exit(1)
print(json.dumps(reply["value"], ensure_ascii=False))
