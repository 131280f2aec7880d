#!/usr/bin/env python3
"""zelto_desktop --mcp-stdio between a line-based client and a fake MCP endpoint on the
configured port. Run under testsupport/keyring-session.

    mcp_stdio_test.py ZELTO_DESKTOP FAKE_HTTP_PY
"""
import importlib.util
import json
import os
import socket
import subprocess
import sys
import tempfile
import threading

exe, fake_py = sys.argv[1], sys.argv[2]
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import mcp_session_test as base  # noqa: E402  (the check helpers)

check = base.check
spec = importlib.util.spec_from_file_location("fake_http", fake_py)
fake = importlib.util.module_from_spec(spec)
spec.loader.exec_module(fake)

SERVICE = "app.zelto.zelto"
TOKEN = "zlt_" + "ab" * 32
NO_TOKEN = "Zelto MCP is not set up on this PC: open Zelto → Settings → MCP and turn the server on."
NOT_RUNNING = "Zelto is not running or its MCP server is off (Zelto → Settings → MCP)."
REFUSED = "Zelto refused the MCP token: open Zelto → Settings → MCP."

def serve(server):
    threading.Thread(target=server.serve_forever, kwargs={"poll_interval": 0.05}, daemon=True).start()
    return server.server_address[1]


def data_dir_for(port):
    d = tempfile.mkdtemp()
    with open(os.path.join(d, "settings.json"), "w") as f:
        json.dump({"mcp_enabled": True, "mcp_port": port}, f)
    return d


def bridge(port, stdin, env=None, stdout=subprocess.PIPE):
    e = dict(env if env is not None else os.environ)
    e["ZELTO_DATA_DIR"] = data_dir_for(port)
    p = subprocess.run([exe, "--mcp-stdio", "ignored"], input=stdin, stdout=stdout,
                       stderr=subprocess.PIPE, env=e, timeout=120)
    return p.returncode, (p.stdout or b"").decode(), p.stderr


def err(rid, message):
    return json.dumps({"error": {"code": -32000, "message": message}, "id": rid, "jsonrpc": "2.0"},
                      ensure_ascii=False, separators=(",", ":")) + "\n"


def dead_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def store_token(value):
    subprocess.run(["secret-tool", "store", "--label=z", "service", SERVICE, "account", "mcp-token"],
                   input=value, text=True, check=True)


def clear_token():
    subprocess.run(["secret-tool", "clear", "service", SERVICE, "account", "mcp-token"], check=False)


server = fake.Server(("127.0.0.1", 0), fake.Handler)
port = serve(server)
script, log = fake.SCRIPT, fake.SCRIPT.entries

# ---- no token: answered at once, nothing contacted ---------------------------------------
clear_token()
script.reset()
lines = b'{"jsonrpc":"2.0","id":1,"method":"ping"}\n{"jsonrpc":"2.0","method":"notifications/initialized"}\n'
rc, out, stderr = bridge(port, lines)
check("no token: exit, reply, silence", (0, err(1, NO_TOKEN), b""), (rc, out, stderr))
check("no token: nothing contacted", [], log())

# ---- server off ----------------------------------------------------------------------------
store_token(TOKEN)
rc, out, _ = bridge(dead_port(), b'{"jsonrpc":"2.0","id":"abc","method":"ping"}\n{"id":null,"method":"x"}\nnot json\n')
check("server off: not running, text id kept", (0, err("abc", NOT_RUNNING)), (rc, out))

# ---- against a fake endpoint ----------------------------------------------------------------
cases = [
    ("401", {"status": 401, "body": {"error": "unauthorized"}}, err(7, REFUSED)),
    ("500", {"status": 500, "body": "boom"}, err(7, "Zelto MCP server answered HTTP 500")),
    ("200 re-sorted", {"body": '{"result":{"b":1,"a":[1, 2]},"jsonrpc":"2.0","id":7}',
                       "headers": {"Content-Type": "application/json"}},
     '{"id":7,"jsonrpc":"2.0","result":{"a":[1,2],"b":1}}\n'),
    ("200 not JSON", {"body": "event: message\n", "headers": {"Content-Type": "text/event-stream"}},
     err(7, "Zelto MCP server answered HTTP 200")),
    ("202", {"status": 202, "body": ""}, ""),
]
for name, reply, expected in cases:
    script.reset()
    script.set([dict(reply, path="/mcp")])
    rc, out, _ = bridge(port, b'{"jsonrpc":"2.0","id":7,"method":"ping"}\n')
    check(f"fake {name}", (0, expected), (rc, out))

script.reset()
script.set([{"path": "/mcp", "times": 1, "headers": {"mcp-session-id": "s-1 x"},
             "body": {"jsonrpc": "2.0", "id": 1, "result": {}}},
            {"path": "/mcp", "headers": {"mcp-session-id": "s-2\u00e9"},
             "body": {"jsonrpc": "2.0", "id": 2, "result": {}}}])
rc, out, _ = bridge(port, b'  {"jsonrpc":"2.0","id":1,"method":"initialize"}\r\n\r\n   \n'
                          b'{"jsonrpc":"2.0","id":2,"method":"ping"}\r\n{"jsonrpc":"2.0","id":3,"method":"ping"}')
requests = log()
check("three posts, blank lines skipped", 3, len(requests))
heads = [dict((n.lower(), v) for n, v in r["headers"]) for r in requests]
check("body trimmed, no CR", '{"jsonrpc":"2.0","id":1,"method":"initialize"}', requests[0]["body"])
check("headers", ("Bearer " + TOKEN, "application/json", "application/json, text/event-stream",
                  "zelto-mcp-stdio", None),
      (heads[0].get("authorization"), heads[0].get("content-type"), heads[0].get("accept"),
       heads[0].get("user-agent"), heads[0].get("mcp-session-id")))
check("lower-case session id sent back", ["s-1 x", "s-1 x"],
      [h.get("mcp-session-id") for h in heads[1:]])
check("last line without a line end answered", 3, out.count("\n"))

# ---- the token reaches no proxy and no other user's listener ------------------------------
proxy = fake.Server(("127.0.0.1", 0), fake.Handler)
proxy_port = serve(proxy)
script.reset()
script.set([{"body": {"jsonrpc": "2.0", "id": 1, "result": {}}}])
env = dict(os.environ, http_proxy=f"http://127.0.0.1:{proxy_port}", HTTP_PROXY=f"http://127.0.0.1:{proxy_port}",
           all_proxy=f"http://127.0.0.1:{proxy_port}")
rc, out, _ = bridge(dead_port(), b'{"jsonrpc":"2.0","id":1,"method":"ping"}\n', env)
check("proxy set: not running", err(1, NOT_RUNNING), out)
check("proxy set: the proxy saw nothing", [], log())

if os.getuid() == 0:
    other = dead_port()
    # The kernel records the user who made a socket, so it is made after setuid.
    listener = subprocess.Popen([sys.executable, "-c", f"""
import os, socket
os.setuid(65534)
s = socket.socket(); s.bind(("127.0.0.1", {other})); s.listen()
print("ready", flush=True)
s.settimeout(20)
got = b""
try:
    c, _ = s.accept(); c.settimeout(5); got = c.recv(65536)
except OSError:
    pass
print(repr(got), flush=True)
"""], stdout=subprocess.PIPE, stdin=subprocess.PIPE, text=True)
    check("other user's listener up", "ready", listener.stdout.readline().strip())
    rc, out, _ = bridge(other, b'{"jsonrpc":"2.0","id":1,"method":"ping"}\n')
    check("other user's listener: not running", err(1, NOT_RUNNING), out)
    # The bridge may have connected and left without a byte; if not, connect ourselves so
    # the listener stops waiting, with nothing sent.
    try:
        with socket.create_connection(("127.0.0.1", other)):
            pass
    except ConnectionRefusedError:
        pass
    check("other user's listener got nothing", "b''", listener.stdout.readline().strip())
    listener.wait(timeout=30)

# ---- the bridge stops quietly ---------------------------------------------------------------
script.reset()
script.set([{"body": {"jsonrpc": "2.0", "id": 1, "result": {}}}])
rc, out, _ = bridge(port, b'{"jsonrpc":"2.0","id":1,"method":"ping"}\n\xff\xfe\n{"jsonrpc":"2.0","id":2,"method":"ping"}\n')
check("invalid UTF-8 ends it", (0, 1), (rc, len(log())))
script.reset()
script.set([{"body": {"jsonrpc": "2.0", "id": 1, "result": {}}}])
e = dict(os.environ, ZELTO_DATA_DIR=data_dir_for(port))
p = subprocess.run(f"printf '%s\\n%s\\n' '{{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"ping\"}}' "
                   f"'{{\"jsonrpc\":\"2.0\",\"id\":2,\"method\":\"ping\"}}' | '{exe}' --mcp-stdio | head -c0; "
                   "echo ${PIPESTATUS[1]}", shell=True, executable="/bin/bash", env=e,
                   capture_output=True, text=True, timeout=60)
check("closed output: exit 0", "0", p.stdout.strip())

clear_token()
sys.exit(base.finish())
