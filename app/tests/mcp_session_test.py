#!/usr/bin/env python3
"""The MCP endpoint as clients meet it: a zelto-invoke session runs the server, raw sockets
and JSON-RPC calls drive it. Run under testsupport/keyring-session, or with
--no-secret-service where no Secret Service can be reached.

    mcp_session_test.py ZELTO_INVOKE [--no-secret-service]
"""
import json
import os
import re
import select
import socket
import subprocess
import sys
import tempfile
import threading
import time

INVOKE = sys.argv[1]
NO_SERVICE = "--no-secret-service" in sys.argv[2:]
WAIT = 30.0  # generous: the machine may be loaded

failures = []
passed = 0


def check(name, expected, actual):
    global passed
    if expected == actual:
        passed += 1
    else:
        failures.append(name)
        print(f"FAIL {name}:\n  expected {expected!r}\n  got      {actual!r}")


def wait_for(what, condition, timeout=WAIT):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.02)
    raise AssertionError(f"timed out waiting for {what}")


def listens_on(pid, port):
    """Whether process pid holds a listening TCP socket on port."""
    inodes = set()
    for fd in os.listdir(f"/proc/{pid}/fd"):
        try:
            target = os.readlink(f"/proc/{pid}/fd/{fd}")
        except OSError:
            continue
        if target.startswith("socket:["):
            inodes.add(target[8:-1])
    for table in ("/proc/net/tcp", "/proc/net/tcp6"):
        with open(table) as f:
            next(f)
            for line in f:
                cols = line.split()
                local, state, inode = cols[1], cols[3], cols[9]
                if state == "0A" and int(local.rsplit(":", 1)[1], 16) == port and inode in inodes:
                    return True
    return False


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Session:
    """zelto-invoke --session: requests on stdin, answers and events read from stdout."""

    def __init__(self, data_dir, env=None):
        self.proc = subprocess.Popen([INVOKE, "--data-dir", data_dir, "--session"],
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     env=env, text=True, bufsize=1)
        self.replies = {}
        self.events = []
        self.lock = threading.Lock()
        self.next_id = 1
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            msg = json.loads(line, object_pairs_hook=lambda pairs: pairs)
            record = dict(msg)
            with self.lock:
                if "event" in record:
                    self.events.append(dict(record["payload"]))
                else:
                    self.replies[record["id"]] = record

    def call(self, cmd, args=None):
        """The reply (as key/value pairs, order kept) or the error record of one command."""
        with self.lock:
            rid = self.next_id
            self.next_id += 1
        self.proc.stdin.write(json.dumps({"id": rid, "cmd": cmd, "args": args or {}}) + "\n")
        self.proc.stdin.flush()
        return wait_for(f"reply to {cmd}", lambda: self.replies.get(rid))

    def close(self):
        self.proc.stdin.close()
        self.proc.wait(timeout=WAIT)


def pairs_to_obj(v):
    if isinstance(v, list) and v and all(isinstance(p, tuple) for p in v):
        return {k: pairs_to_obj(x) for k, x in v}
    if isinstance(v, list):
        return [pairs_to_obj(x) for x in v]
    return v


def reply_of(record):
    r = dict(record)
    return pairs_to_obj(r["reply"]) if "reply" in r else ("error", pairs_to_obj(r["error"]))


def exchange(port, data, read_all=True, timeout=WAIT):
    """Sends raw bytes on a new connection and reads until the server closes (or one answer)."""
    with socket.create_connection(("127.0.0.1", port), timeout=timeout) as s:
        s.sendall(data)
        return read_answer(s) if not read_all else read_to_end(s)


def read_to_end(s):
    out = b""
    while True:
        try:
            chunk = s.recv(65536)
        except ConnectionResetError:
            return out + b"<reset>"
        if not chunk:
            return out
        out += chunk


def read_answer(s):
    """One HTTP answer: the head, then Content-Length bytes."""
    buf = b""
    while b"\r\n\r\n" not in buf:
        chunk = s.recv(65536)
        if not chunk:
            return buf
        buf += chunk
    head, _, body = buf.partition(b"\r\n\r\n")
    m = re.search(rb"\r\nContent-Length: (\d+)", head)
    length = int(m.group(1)) if m else 0
    while len(body) < length:
        chunk = s.recv(65536)
        if not chunk:
            break
        body += chunk
    return head + b"\r\n\r\n" + body


def post(body, token, extra=b"", target=b"/mcp", method=b"POST"):
    if isinstance(body, str):
        body = body.encode()
    auth = b"Authorization: Bearer " + token.encode() + b"\r\n" if token is not None else b""
    return (method + b" " + target + b" HTTP/1.1\r\nHost: 127.0.0.1\r\n" + auth + extra +
            b"Content-Length: " + str(len(body)).encode() + b"\r\n\r\n" + body)


def status_line(answer):
    return answer.split(b"\r\n", 1)[0].decode()


def body_of(answer):
    return answer.partition(b"\r\n\r\n")[2]


def rpc(port, token, method, params=None, rid=1, extra=b""):
    msg = {"jsonrpc": "2.0", "id": rid, "method": method}
    if params is not None:
        msg["params"] = params
    with socket.create_connection(("127.0.0.1", port), timeout=WAIT) as s:
        s.sendall(post(json.dumps(msg), token, extra))
        answer = read_answer(s)
    return answer, json.loads(body_of(answer)) if body_of(answer) else None


def call_tool(port, token, name, arguments=None, extra=b""):
    params = {"name": name}
    if arguments is not None:
        params["arguments"] = arguments
    return rpc(port, token, "tools/call", params, extra=extra)[1]["result"]


def no_secret_service(work):
    s = Session(os.path.join(work, "data"))
    port = free_port()
    st = reply_of(s.call("mcp_save", {"enabled": True, "port": port}))
    check("no service: not running", False, st["running"])
    check("no service: token error", True, (st["error"] or "").startswith("token: "))
    check("no service: no tail", None, st["token_tail"])
    tok = reply_of(s.call("mcp_token"))
    check("no service: mcp_token fails", ("error", "err-generic"), (tok[0], tok[1]["code"]))
    with socket.socket() as probe:
        check("no service: nothing listens", True, probe.connect_ex(("127.0.0.1", port)) != 0)
    s.close()
    settings = open(os.path.join(work, "data", "settings.json")).read()
    check("no service: no token in the settings", False, "zlt_" in settings)


def main():
    work = tempfile.mkdtemp()
    if NO_SERVICE:
        no_secret_service(work)
        return finish()
    data = os.path.join(work, "data")
    s = Session(data)
    port = free_port()

    # ---- the settings commands ------------------------------------------------------
    rec = s.call("mcp_save", {"enabled": True, "port": port})
    st = dict(rec["reply"])
    check("status members in order",
          ["enabled", "port", "running", "error", "url", "token_tail", "exe", "log"],
          [k for k, _ in rec["reply"]])
    check("running", (True, port, True, None), (st["enabled"], st["port"], st["running"], st["error"]))
    check("url", f"http://127.0.0.1:{port}/mcp", st["url"])
    check("exe", True, st["exe"].endswith("zelto-invoke"))
    token = reply_of(s.call("mcp_token"))
    check("token form", True, re.fullmatch(r"zlt_[0-9a-f]{64}", token) is not None)
    stored = subprocess.run(["secret-tool", "lookup", "service", "app.zelto.zelto",
                             "account", "mcp-token"], capture_output=True, text=True).stdout
    check("token as the keyring holds it", token, stored)
    check("token tail", token[-4:], st["token_tail"])
    check("port 1023 refused", ("error", {"code": "mcp-port-invalid", "detail": "1023"}),
          reply_of(s.call("mcp_save", {"enabled": True, "port": 1023})))
    same = reply_of(s.call("mcp_save", {"enabled": True, "port": port}))
    check("same port keeps running", (True, None), (same["running"], same["error"]))
    settings_text = open(os.path.join(data, "settings.json")).read()
    check("no token in the settings", False, token in settings_text)

    # ---- HTTP: refusals --------------------------------------------------------------
    ping = '{"jsonrpc":"2.0","id":1,"method":"ping"}'
    with socket.create_connection(("127.0.0.1", port), timeout=WAIT) as c:
        c.sendall(post(ping, None))
        a = read_answer(c)
        body = '{"error":"unauthorized","hint":"Authorization: Bearer <Zelto MCP token> (Zelto → 설정 → MCP)"}'.encode()
        check("401 head and body",
              b"HTTP/1.1 401 Unauthorized\r\nContent-Type: application/json\r\n"
              b"WWW-Authenticate: Bearer realm=\"zelto\"\r\nContent-Length: " +
              str(len(body)).encode() + b"\r\nConnection: keep-alive\r\n\r\n" + body, a)
        # The connection stays open after a refused token.
        c.sendall(post(ping, token))
        check("kept open after 401", b'{"id":1,"jsonrpc":"2.0","result":{}}', body_of(read_answer(c)))
    off_by_one = token[:-1] + ("0" if token[-1] != "0" else "1")
    for name, auth in [("last byte off", "Bearer " + off_by_one), ("capital scheme", "BEARER " + token),
                       ("no scheme", token), ("empty bearer", "Bearer ")]:
        a = exchange(port, post(ping, None, b"Authorization: " + auth.encode() + b"\r\nConnection: close\r\n"))
        check(f"401 {name}", "HTTP/1.1 401 Unauthorized", status_line(a))
    a = exchange(port, post(ping, None, b"Authorization: bearer " + token.encode() + b"\r\nConnection: close\r\n"))
    check("lower-case scheme accepted", "HTTP/1.1 200 OK", status_line(a))

    ok = exchange(port, post(ping, token, b"Connection: close\r\n"))
    check("ping exactly", b'{"id":1,"jsonrpc":"2.0","result":{}}', body_of(ok))
    check("ping head",
          b"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 36\r\nConnection: close\r\n\r\n",
          ok.partition(b"\r\n\r\n")[0] + b"\r\n\r\n")
    cases = [
        ("GET", post("", token, b"Connection: close\r\n", method=b"GET"), "HTTP/1.1 405 Method Not Allowed", b""),
        ("/mcp/", post(ping, token, b"Connection: close\r\n", target=b"/mcp/"), "HTTP/1.1 404 Not Found", b"not found"),
        ("/MCP", post(ping, token, b"Connection: close\r\n", target=b"/MCP"), "HTTP/1.1 404 Not Found", b"not found"),
        ("/mcp?x=1", post(ping, token, b"Connection: close\r\n", target=b"/mcp?x=1"), "HTTP/1.1 200 OK", None),
        ("origin 127.0.0.2", post(ping, token, b"Origin: http://127.0.0.2\r\nConnection: close\r\n"),
         "HTTP/1.1 403 Forbidden", b"origin not allowed"),
        ("origin localhostx", post(ping, token, b"Origin: http://localhostx:80\r\nConnection: close\r\n"),
         "HTTP/1.1 403 Forbidden", b"origin not allowed"),
        ("origin null", post(ping, token, b"Origin: null\r\nConnection: close\r\n"), "HTTP/1.1 403 Forbidden", None),
        ("origin localhost:5173", post(ping, token, b"Origin: http://localhost:5173\r\nConnection: close\r\n"),
         "HTTP/1.1 200 OK", None),
        ("origin [::1]", post(ping, token, b"Origin: https://[::1]:8080/app\r\nConnection: close\r\n"),
         "HTTP/1.1 200 OK", None),
        ("host rebinding", post(ping, token, b"Connection: close\r\n").replace(b"Host: 127.0.0.1", b"Host: evil.example:%d" % port),
         "HTTP/1.1 403 Forbidden", b"host not allowed"),
        ("host localhost", post(ping, token, b"Connection: close\r\n").replace(b"Host: 127.0.0.1", b"Host: localhost:%d" % port),
         "HTTP/1.1 200 OK", None),
        ("not JSON", post("{oops", token, b"Connection: close\r\n"), "HTTP/1.1 400 Bad Request", None),
        ("plus in Content-Length",
         b"POST /mcp HTTP/1.1\r\nAuthorization: Bearer " + token.encode() + b"\r\nContent-Length: +2\r\n\r\n{}",
         "HTTP/1.1 400 Bad Request", b"Bad Request"),
        ("notification only", post('{"jsonrpc":"2.0","method":"notifications/initialized"}', token,
                                   b"Connection: close\r\n"), "HTTP/1.1 202 Accepted", b""),
        ("empty batch", post("[]", token, b"Connection: close\r\n"), "HTTP/1.1 202 Accepted", b""),
    ]
    for name, request, line, body in cases:
        a = exchange(port, request)
        check(f"{name}: status", line, status_line(a))
        if body is not None:
            check(f"{name}: body", body, body_of(a))
    a = exchange(port, post("", token, b"Connection: close\r\n", method=b"GET"))
    check("405 head", b"HTTP/1.1 405 Method Not Allowed\r\nAllow: POST\r\nContent-Length: 0\r\nConnection: close\r\n\r\n", a)
    parse = json.loads(body_of(exchange(port, post("{oops", token, b"Connection: close\r\n"))))
    check("parse error record", (None, -32700, True),
          (parse["id"], parse["error"]["code"], parse["error"]["message"].startswith("parse error: ")))
    deep = "[" * 100000 + "]" * 100000
    a = exchange(port, post(deep, token, b"Connection: close\r\n"))
    check("100,000 nested arrays", (("HTTP/1.1 400 Bad Request"), -32700),
          (status_line(a), json.loads(body_of(a))["error"]["code"]))
    batch = json.loads(body_of(exchange(port, post(
        '[{"jsonrpc":"2.0","id":1,"method":"ping"},{"jsonrpc":"2.0","method":"x"},'
        '{"jsonrpc":"2.0","id":"abc","method":"nope"}]', token, b"Connection: close\r\n"))))
    check("batch", [{"id": 1, "jsonrpc": "2.0", "result": {}},
                    {"error": {"code": -32601, "message": "method not found: nope"}, "id": "abc", "jsonrpc": "2.0"}],
          batch)

    # ---- body sizes, 100 Continue --------------------------------------------------------
    mib = ping + " " * (1048576 - len(ping))
    a = exchange(port, post(mib, token, b"Connection: close\r\n"))
    check("1 MiB served", "HTTP/1.1 200 OK", status_line(a))
    a = exchange(port, post(mib + " ", token))
    check("a byte more: 413 and closed",
          b"HTTP/1.1 413 Payload Too Large\r\nContent-Type: text/plain; charset=utf-8\r\n"
          b"Content-Length: 17\r\nConnection: close\r\n\r\nPayload Too Large", a)
    chunked = b"POST /mcp HTTP/1.1\r\nAuthorization: Bearer " + token.encode() + \
        b"\r\nTransfer-Encoding: gzip, chunked\r\nConnection: close\r\n\r\n" + \
        b"%x\r\n%s\r\n0\r\n\r\n" % (len(ping), ping.encode())
    check("chunked body", b'{"id":1,"jsonrpc":"2.0","result":{}}', body_of(exchange(port, chunked)))
    big_head = b"POST /mcp HTTP/1.1\r\nX-Pad: " + b"a" * 16400 + b"\r\n\r\n"
    check("head over 16384 bytes", "HTTP/1.1 413 Payload Too Large", status_line(exchange(port, big_head)))
    with socket.create_connection(("127.0.0.1", port), timeout=WAIT) as c:
        full = post(ping, token, b"Expect: 100-continue\r\nConnection: close\r\n")
        head, _, body = full.partition(b"\r\n\r\n")
        c.sendall(head + b"\r\n\r\n")
        interim = b""
        while len(interim) < 25:
            interim += c.recv(25 - len(interim))
        check("100 Continue before the body", b"HTTP/1.1 100 Continue\r\n\r\n", interim)
        c.sendall(body)
        check("answer after 100 Continue", "HTTP/1.1 200 OK", status_line(read_to_end(c)))

    # ---- the idle limit: a second server, so that the rest can move and stop the first ----
    idle_session = Session(os.path.join(work, "idle"))
    idle_port = free_port()
    check("idle server", True, reply_of(idle_session.call("mcp_save", {"enabled": True, "port": idle_port}))["running"])
    idle = {}

    def idle_client():
        with socket.create_connection(("127.0.0.1", idle_port), timeout=120) as c:
            c.sendall(post(ping, None))  # refused, and kept open
            read_answer(c)
            start = time.monotonic()
            got = read_to_end(c)
            idle["answer"], idle["after"] = got, time.monotonic() - start

    idle_thread = threading.Thread(target=idle_client)
    idle_thread.start()

    # ---- JSON-RPC ------------------------------------------------------------------------
    a, init = rpc(port, token, "initialize",
                  {"protocolVersion": "2024-11-05", "clientInfo": {"name": "tester", "title": "Test Client"}})
    sid = re.search(rb"\r\nMcp-Session-Id: ([0-9a-f]+)\r\n", a)
    check("session id: 32 hex", 32, len(sid.group(1)) if sid else 0)
    check("version echoed", "2024-11-05", init["result"]["protocolVersion"])
    check("instructions bytes", 1276, len(init["result"]["instructions"].encode()))
    said = init["result"]["instructions"]
    check("instructions name Linux paths only",
          (True, []), ("/home/" in said, [w for w in ("Windows", "macOS", "C:", "D:", "\\") if w in said]))
    check("server info", {"name": "zelto", "title": "Zelto (젤토)", "version": "1.1.0"}, init["result"]["serverInfo"])
    check("initialize keys", ["capabilities", "instructions", "protocolVersion", "serverInfo"],
          [k for k, _ in json.loads(body_of(a), object_pairs_hook=lambda p: p)[2][1]])
    _, later = rpc(port, token, "initialize", {"protocolVersion": "2030-01-01"})
    check("unlisted version", "2025-11-25", later["result"]["protocolVersion"])
    a, _ = rpc(port, token, "tools/list")
    raw = body_of(a).decode()
    check("tools/list raw start",
          '{"id":1,"jsonrpc":"2.0","result":{"tools":[{"annotations":{"openWorldHint":false,"readOnlyHint":true},'
          '"description":"Zelto\'s version, drives, the folder currently open in Zelto and the saved scans that '
          'find_folders searches.","inputSchema":{"properties":{},"type":"object"},"name":"zelto_status",'
          '"title":"Zelto status"}', raw[:raw.index("},{") + 1])
    tools = json.loads(raw)["result"]["tools"]
    check("tool order", ["zelto_status", "scan_folder", "find_folders", "list_folder", "preview_plan",
                         "run_plan", "history", "undo_plan"], [t["name"] for t in tools])
    check("example path as written", True, '"Absolute folder path, e.g. /home/me/Downloads"' in raw)
    _, unknown = rpc(port, token, "tools/call", {})
    check("tools/call without name", {"code": -32602, "message": "unknown tool: "}, unknown["error"])

    # ---- tools -------------------------------------------------------------------------
    folder = os.path.join(work, "five hundred")
    os.makedirs(folder)
    for i in range(500):
        open(os.path.join(folder, f"f{i:03}.txt"), "w").close()
    session_hdr = b"Mcp-Session-Id: " + sid.group(1) + b"\r\n"
    res = call_tool(port, token, "list_folder", {"path": "  " + folder + " "}, session_hdr)
    sc = res["structuredContent"]
    check("list_folder 500: entries, count, truncated", (300, 500, True, folder),
          (len(sc["entries"]), sc["count"], sc["truncated"], sc["path"]))
    check("list_folder entry", {"bytes": 0, "is_dir": False, "kind": "text", "name": "f000.txt",
                                "path": folder + "/f000.txt"},
          {k: v for k, v in sc["entries"][0].items() if k != "modified"})
    check("modified as UTC text", True, re.fullmatch(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ", sc["entries"][0]["modified"]) is not None)
    check("text is pretty structuredContent", json.dumps(sc, indent=2, ensure_ascii=False), res["content"][0]["text"])
    res = call_tool(port, token, "list_folder", {"path": folder, "limit": 500}, session_hdr)
    check("limit 500", (500, False), (len(res["structuredContent"]["entries"]), res["structuredContent"]["truncated"]))
    for name, args, message in [("relative", {"path": "tmp"}, "`path` must be an absolute path"),
                                ("empty", {"path": ""}, "`path` is required"),
                                ("number", {"path": 5}, "`path` is required"),
                                ("file", {"path": folder + "/f000.txt"}, "not a folder: " + folder + "/f000.txt")]:
        res = call_tool(port, token, "list_folder", args, session_hdr)
        check(f"list_folder {name}", {"content": [{"type": "text", "text": message}], "isError": True}, res)
    res = call_tool(port, token, "history", {}, session_hdr)
    check("history of a new data folder", {"plans": []}, res["structuredContent"])
    st = call_tool(port, token, "zelto_status", {}, session_hdr)["structuredContent"]
    check("zelto_status", ("Zelto", "1.1.0", None, []),
          (st["app"], st["version"], st["open_folder"], st["saved_scans"]))
    check("zelto_status drive keys", ["fast_scan", "free", "fs", "kind", "label", "path", "total"],
          sorted(st["drives"][0].keys()) if st["drives"] else ["fast_scan", "free", "fs", "kind", "label", "path", "total"])
    for i in range(40):
        call_tool(port, token, "list_folder", {"path": folder, "limit": i + 1}, session_hdr)
    status = reply_of(s.call("mcp_status"))
    log = status["log"]
    check("log holds 40", 40, len(log))
    check("log newest first", True, all(log[i]["at"] >= log[i + 1]["at"] for i in range(39)))
    check("log entry", {"client": "Test Client", "tool": "list_folder", "ok": True, "detail": folder},
          {k: v for k, v in log[0].items() if k != "at"})
    check("log keys", ["at", "client", "tool", "ok", "detail"], list(log[0].keys()))
    wait_for("mcp-activity events", lambda: len(s.events) >= 48)
    check("mcp-activity payload", log[0], s.events[-1])

    # ---- 16 served; at the cap the longest-idle connection makes way ---------------------
    held = []
    for i in range(16):
        c = socket.create_connection(("127.0.0.1", port), timeout=WAIT)
        c.sendall(post(ping, token))
        check(f"connection {i + 1} served", "HTTP/1.1 200 OK", status_line(read_answer(c)))
        held.append(c)
    newcomer = socket.create_connection(("127.0.0.1", port), timeout=WAIT)
    newcomer.sendall(post(ping, token))
    check("the 17th: served", "HTTP/1.1 200 OK", status_line(read_answer(newcomer)))
    # The one idle longest as the server saw it: held[0] on a quiet machine, but a thread
    # descheduled after its answer marks itself idle late, so any one of them may go.
    readable, _, _ = select.select(held, [], [], WAIT)
    closed = [c for c in readable if read_to_end(c) == b""]
    check("one idle connection was closed", 1, len(closed))
    readable, _, _ = select.select([c for c in held if c not in closed], [], [], 0)
    check("and only one", [], readable)
    for c in closed:
        c.close()
    held = [c for c in held if c not in closed] + [newcomer]
    # A connection whose request has begun to arrive is never taken away: with all 16 in
    # the middle of a request, a newcomer waits, then hears 503 with a time to come back.
    for c in held:
        c.sendall(b"POST /mcp HTTP/1.1\r\n")
    busy = exchange(port, post(ping, token))
    check("all 16 busy: 503",
          b"HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain; charset=utf-8\r\n"
          b"Retry-After: 1\r\nContent-Length: 4\r\nConnection: close\r\n\r\nbusy", busy)
    for c in held:
        c.sendall(post(ping, token)[len(b"POST /mcp HTTP/1.1\r\n"):])
        check("a begun request is answered", "HTTP/1.1 200 OK", status_line(read_answer(c)))
    held.pop().close()
    wait_for("a free slot", lambda: status_line(exchange(port, post(ping, token, b"Connection: close\r\n")))
             == "HTTP/1.1 200 OK")

    # ---- a new token ---------------------------------------------------------------------
    renewed = reply_of(s.call("mcp_token_new"))
    new_token = reply_of(s.call("mcp_token"))
    check("new token differs", True, new_token != token and renewed["token_tail"] == new_token[-4:])
    kept = held[0]
    kept.sendall(post(ping, token))
    check("old token on a kept connection: 401", "HTTP/1.1 401 Unauthorized", status_line(read_answer(kept)))
    kept.sendall(post(ping, new_token))
    check("new token: 200", "HTTP/1.1 200 OK", status_line(read_answer(kept)))
    for other in held[1:]:
        other.close()

    # ---- a port change closes kept connections at once ------------------------------------
    port2 = free_port()
    start = time.monotonic()
    moved = reply_of(s.call("mcp_save", {"enabled": True, "port": port2}))
    check("moved", (True, port2, f"http://127.0.0.1:{port2}/mcp"), (moved["running"], moved["port"], moved["url"]))
    kept.settimeout(5)
    check("kept connection closed", b"", read_to_end(kept))
    check("closed within about a second", True, time.monotonic() - start < 3)
    kept.close()
    a = exchange(port2, post(ping, new_token, b"Connection: close\r\n"))
    check("new port answers", "HTTP/1.1 200 OK", status_line(a))
    # Another test may take the freed port at once, so ask whether this process still listens on it.
    # The accept thread closes the old listener once it sees the stop: wait for that.
    try:
        wait_for("the old listener to close", lambda: not listens_on(s.proc.pid, port), timeout=10)
    except AssertionError:
        pass
    check("old port closed", False, listens_on(s.proc.pid, port))

    # ---- a taken port --------------------------------------------------------------------
    taken = socket.socket()
    taken.bind(("127.0.0.1", 0))
    taken.listen()
    tp = taken.getsockname()[1]
    st = reply_of(s.call("mcp_save", {"enabled": True, "port": tp}))
    check("taken port", (False, "Address already in use"), (st["running"], st["error"]))
    taken.close()
    st = reply_of(s.call("mcp_save", {"enabled": False, "port": tp}))
    check("disabled", (False, False, None), (st["enabled"], st["running"], st["error"]))

    # ---- the empty keychain entry is replaced at the next start ---------------------------
    subprocess.run(["secret-tool", "store", "--label=z", "service", "app.zelto.zelto", "account", "mcp-token"],
                   input="", text=True, check=True)
    st = reply_of(s.call("mcp_save", {"enabled": True, "port": port2}))
    fresh = reply_of(s.call("mcp_token"))
    check("empty entry replaced", (True, True), (st["running"], fresh.startswith("zlt_") and fresh != new_token))

    idle_thread.join(timeout=150)
    check("60 s idle: 400 and closed", "HTTP/1.1 400 Bad Request", status_line(idle.get("answer", b"")))
    check("after about 60 s", True, 55 <= idle.get("after", 0) <= 100)
    idle_session.close()
    s.close()
    return finish()


def finish():
    print(f"{passed} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
