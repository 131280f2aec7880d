#!/usr/bin/env python3
"""The export commands as the interface meets them, through zelto-invoke inside a real
keyring (run under testsupport/keyring-session), against a fake Miro on 127.0.0.1 reached
through ZELTO_MIRO_URL, with http_proxy pointing at a dead port.

    export_cli_test.py ZELTO_INVOKE FAKE_HTTP_PY
"""

import importlib.util
import json
import os
import socket
import stat
import subprocess
import sys
import tempfile
import threading
import time

invoke, fake_py = sys.argv[1], sys.argv[2]
spec = importlib.util.spec_from_file_location("fake_http", fake_py)
fake = importlib.util.module_from_spec(spec)
spec.loader.exec_module(fake)

SERVICE = "app.zelto.zelto"
passed = 0
failed = 0


def check(name, expected, actual):
    global passed, failed
    if expected == actual:
        passed += 1
    else:
        failed += 1
        print(f"FAIL {name}:\n  expected {expected!r}\n  got      {actual!r}")


def dead_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


work = tempfile.mkdtemp()
server = fake.Server(("127.0.0.1", 0), fake.Handler)
threading.Thread(target=server.serve_forever, kwargs={"poll_interval": 0.05}, daemon=True).start()
base = "http://127.0.0.1:%d" % server.server_address[1]
env = dict(os.environ)
env["ZELTO_MIRO_URL"] = base + "/"
env["http_proxy"] = env["HTTP_PROXY"] = "http://127.0.0.1:%d" % dead_port()
no_keyring = dict(env, DBUS_SESSION_BUS_ADDRESS="unix:path=/nonexistent/bus")
env.pop("DISPLAY", None)


def run(data, cmd, args, environ=None):
    p = subprocess.run([invoke, "--data-dir", data, cmd, json.dumps(args)], capture_output=True,
                       text=True, env=environ or env, timeout=240)
    out = p.stdout.strip()
    try:
        return p.returncode, json.loads(out)
    except ValueError:
        return p.returncode, out  # a refusal of the call is plain text


def secret(account):
    p = subprocess.run(["secret-tool", "lookup", "service", SERVICE, "account", account],
                       capture_output=True, text=True)
    return p.stdout if p.returncode == 0 else None


def script(replies):
    fake.SCRIPT.reset()
    fake.SCRIPT.set(replies)


def files_under(folder):
    for dirpath, _, names in os.walk(folder):
        for n in names:
            yield os.path.join(dirpath, n)


data = os.path.join(work, "data")
root = os.path.join(work, "Project")
outside = os.path.join(work, "outside")
os.makedirs(os.path.join(root, "sub"))
os.makedirs(outside)
with open(os.path.join(root, "a.txt"), "w") as f:
    f.write("hi")
with open(os.path.join(root, "b.png"), "wb") as f:
    f.write(b"\x89PNG" + b"p" * 60)
with open(os.path.join(root, "사진.jpg"), "wb") as f:
    f.write(b"j" * 30)
with open(os.path.join(root, "sub", "c.pdf"), "wb") as f:
    f.write(b"%PDF" + b"d" * 20)
with open(os.path.join(outside, "secret.txt"), "w") as f:
    f.write("OUTSIDE-SECRET")

# Status on a fresh data dir, and the token in the keyring only.
rc, st = run(data, "export_status", {})
check("fresh status", (0, '{"notion_token":false,"miro_token":false,"notion_parent":null,"miro_board":null}'),
      (rc, json.dumps(st, separators=(",", ":"))))
rc, st = run(data, "export_token_save", {"kind": "miro", "token": "  tok\n"})
check("token saved", (0, True, False), (rc, st["miro_token"], st["notion_token"]))
check("keyring holds the trimmed token", "tok", secret("export-token:miro"))
leaked = [p for p in files_under(data) if b"tok" in open(p, "rb").read()]
check("no file holds the token", [], leaked)
rc, st = run(data, "export_token_save", {"kind": "notion", "token": "   "})
check("blank token for a service without one", (0, False), (rc, st["notion_token"]))
rc, err = run(data, "export_token_save", {"kind": "miro", "token": "x"}, no_keyring)
check("no Secret Service", (1, "err-generic"), (rc, err["code"]))
rc, _ = run(data, "export_token_save", {"kind": "slack", "token": "x"})
check("unknown kind refused", 2, rc)

# Plans.
rc, plan_ko = run(data, "export_plan", {"root": root, "kind": "miro", "lang": None})
check("korean intro", (0, "젤토에서 보낸 폴더"), (rc, plan_ko["intro"]))
rc, plan = run(data, "export_plan", {"root": root, "kind": "miro", "lang": "en-US"})
check("english intro", "Folder sent from Zelto", plan["intro"])
check("plan title and files", ("Project", ["a.txt", "b.png", "사진.jpg", "sub/c.pdf"]),
      (plan["title"], [f["path"] for f in plan["files"]]))
check("plan json form", {"path": "b.png", "bytes": 64, "action": {"how": "upload", "media": "image", "mime": "image/png"}},
      plan["files"][1])
rc, err = run(data, "export_plan", {"root": os.path.join(root, "a.txt"), "kind": "notion"})
check("plan of a file", (1, "err-generic", "폴더가 아니다"), (rc, err["code"], err["detail"]))

# Without a Secret Service the send has no token and says why.
rc, err = run(data, "export_send", {"input": {"root": root, "plan": plan, "place": None}}, no_keyring)
check("send without keyring", (1, "export-unauthorized"), (rc, err["code"]))
check("keyring text given", True, len(err["detail"]) > 0)
check("nothing written without a token", False, os.path.exists(os.path.join(data, "export.json")))

# A send to a new board.
script([
    {"method": "POST", "path": "/v2/boards", "status": 201,
     "body": {"id": "uXjVO=", "viewLink": "https://miro.com/app/board/uXjVO=/"}},
    {"method": "POST", "prefix": "/v2/boards/uXjVO=/", "status": 201, "body": {"id": "i"}},
])
p = subprocess.run([invoke, "--data-dir", data, "--events", "export_send",
                    json.dumps({"input": {"root": root, "plan": plan, "place": "  "}})],
                   capture_output=True, text=True, env=env, timeout=240)
sent = json.loads(p.stdout)
check("sent", (0, "https://miro.com/app/board/uXjVO=/", 3, 1, []),
      (p.returncode, sent["url"], sent["uploaded"], sent["inlined"], sent["failed"]))
events = [json.loads(line) for line in p.stderr.splitlines() if line.startswith("{")]
progress = [e["payload"] for e in events if e["event"] == "export-progress"]
check("first and last progress", (True, {"done": 4, "total": 4, "current": "", "bytes_done": 120, "bytes_total": 120}),
      (len(progress) >= 2, progress[-1]))
log = fake.SCRIPT.entries()
check("requests", ["/v2/boards", "/v2/boards/uXjVO=/docs", "/v2/boards/uXjVO=/docs", "/v2/boards/uXjVO=/images",
                   "/v2/boards/uXjVO=/images", "/v2/boards/uXjVO=/documents"], [e["path"] for e in log])
headers = dict((n.lower(), v) for n, v in log[0]["headers"])
check("agent and token", ("zelto/1.1.0", "Bearer tok"), (headers.get("user-agent"), headers.get("authorization")))
check("pretty board body", '{\n  "name": "Project",\n  "description": "Folder sent from Zelto"\n}', log[0]["body"])
summary = json.loads(log[1]["body"])
check("summary doc", ({"x": -900.0, "y": 0.0}, "markdown"), (summary["position"], summary["data"]["contentType"]))
check("summary text", "# Project\n\nFolder sent from Zelto\n\n- a.txt · 2 B\n- b.png · 64 B\n- 사진.jpg · 30 B\n- sub/c.pdf · 24 B\n",
      summary["data"]["content"])
hangul = log[4]["body"]
check("data then resource", True,
      0 <= hangul.find('name="data"') < hangul.find('name="resource"'))
check("filename* of a Hangul name", True,
      "filename=\"사진.jpg\"; filename*=UTF-8''%EC%82%AC%EC%A7%84.jpg\r\nContent-Type: image/jpeg" in hangul)
check("grid", [{"x": 0.0, "y": 0.0}, {"x": 600.0, "y": 0.0}, {"x": 1200.0, "y": 0.0}, {"x": 1800.0, "y": 0.0}],
      [json.loads(log[2]["body"])["position"]] +
      [json.loads(e["body"][e["body"].index("{"):e["body"].index("}}") + 2])["position"] for e in log[3:6]])
store = os.path.join(data, "export.json")
check("export.json", '{\n  "notion_parent": null,\n  "miro_board": null\n}', open(store).read())
check("export.json mode", 0o600, stat.S_IMODE(os.stat(store).st_mode))

# A named board is remembered; an unreadable store is kept aside first.
with open(store, "w") as f:
    f.write("[not an object")
script([{"method": "GET", "prefix": "/v2/boards/", "status": 403}])
rc, err = run(data, "export_send", {"input": {"root": root, "plan": plan,
                                              "place": " https://miro.com/app/board/uXjVO%3D/?share=1 "}})
check("403 board", (1, "export-parent-not-shared"), (rc, err["code"]))
check("requested board", "/v2/boards/uXjVO=", fake.SCRIPT.entries()[0]["path"])
check("destination remembered", '{\n  "notion_parent": null,\n  "miro_board": "https://miro.com/app/board/uXjVO%3D/?share=1"\n}',
      open(store).read())
check("unreadable store kept aside", "[not an object", open(store + ".bad").read())
script([])
rc, err = run(data, "export_send", {"input": {"root": root, "plan": plan, "place": "abc"}})
check("bad board id", (1, "export-bad-target", []), (rc, err["code"], fake.SCRIPT.entries()))
script([{"method": "POST", "path": "/v2/boards", "status": 403,
         "body": {"code": "forbidden", "message": "Maximum number of boards reached"}}])
rc, err = run(data, "export_send", {"input": {"root": root, "plan": plan}})
check("board limit", (1, "export-too-many-boards"), (rc, err["code"]))
script([{"method": "POST", "path": "/v2/boards", "status": 500,
         "body": {"code": "internal", "message": "Maximum number of boards reached"}}])
rc, err = run(data, "export_send", {"input": {"root": root, "plan": plan}})
check("500 is no board limit", (1, "export-api", "500 internal"), (rc, err["code"], err["detail"]))

# A tampered plan and a folder swapped for a link after planning: failed entries, and
# nothing from outside the folder reaches the service.
tampered = json.loads(json.dumps(plan))
tampered["files"].append({"path": "../outside/secret.txt", "bytes": 14, "action": {"how": "inline"}})
tampered["files"].append({"path": "b.png", "bytes": 64, "action": {"how": "upload", "media": "image", "mime": "text/html"}})
os.rename(os.path.join(root, "sub"), os.path.join(work, "sub-moved"))
os.symlink(outside, os.path.join(root, "sub"))
with open(os.path.join(outside, "c.pdf"), "w") as f:
    f.write("OUTSIDE-SECRET")
script([
    {"method": "POST", "path": "/v2/boards", "status": 201, "body": {"id": "abcd"}},
    {"method": "POST", "prefix": "/v2/boards/abcd/", "status": 201, "body": {}},
])
rc, sent = run(data, "export_send", {"input": {"root": root, "plan": tampered}})
check("tampered send", (0, 2, 1, 3), (rc, sent["uploaded"], sent["inlined"], len(sent["failed"])))
check("failed paths", ["sub/c.pdf", "../outside/secret.txt", "b.png"], [f[0] for f in sent["failed"]])
check("view link fallback", "https://miro.com/app/board/abcd/", sent["url"])
check("nothing from outside", [], [e["path"] for e in fake.SCRIPT.entries() if "OUTSIDE-SECRET" in e["body"]])

# A Notion plan goes to the Notion sender, through ZELTO_NOTION_URL.
env["ZELTO_NOTION_URL"] = base
rc, _ = run(data, "export_token_save", {"kind": "notion", "token": "ntok"})
rc, nplan = run(data, "export_plan", {"root": os.path.join(work, "sub-moved"), "kind": "notion", "lang": "en"})
script([{"method": "POST", "path": "/v1/pages", "body": {"id": "01234567-89ab-cdef-0123-456789abcdef"}},
        {"method": "POST", "path": "/v1/file_uploads", "body": {"id": "u1"}},
        {"method": "POST", "prefix": "/v1/file_uploads/", "body": {"status": "uploaded"}},
        {"method": "PATCH", "prefix": "/v1/blocks/", "body": {}}])
rc, sent = run(data, "export_send", {"input": {"root": os.path.join(work, "sub-moved"), "plan": nplan,
                                               "place": "https://www.notion.so/My-Page-0123456789abcdef0123456789ABCDEF?pvs=4#h"}})
check("notion send", (0, "https://www.notion.so/0123456789abcdef0123456789abcdef", 1),
      (rc, sent["url"], sent["uploaded"]))
page = fake.SCRIPT.entries()[0]
check("notion page", ("/v1/pages", {"page_id": "01234567-89ab-cdef-0123-456789abcdef"}),
      (page["path"], json.loads(page["body"])["parent"]))
check("notion version", "2026-12-01", dict((n.lower(), v) for n, v in page["headers"]).get("notion-version"))
script([])
rc, err = run(data, "export_send", {"input": {"root": root, "plan": nplan, "place": "0123456789abcdef0123456789abcde"}})
check("31 hex digits", (1, "export-bad-target", []), (rc, err["code"], fake.SCRIPT.entries()))

# A wait with every file done sends no more than one progress event per 150 ms: the last
# append of blocks, after the last file, is asked to come back in a second.
script([{"method": "POST", "path": "/v1/pages", "body": {"id": "01234567-89ab-cdef-0123-456789abcdef"}},
        {"method": "POST", "path": "/v1/file_uploads", "body": {"id": "u1"}},
        {"method": "POST", "prefix": "/v1/file_uploads/", "body": {"status": "uploaded"}},
        {"method": "PATCH", "prefix": "/v1/blocks/", "times": 1, "status": 429,
         "headers": {"retry-after": "1"}},
        {"method": "PATCH", "prefix": "/v1/blocks/", "body": {}}])
p = subprocess.run([invoke, "--data-dir", data, "--events", "export_send",
                    json.dumps({"input": {"root": os.path.join(work, "sub-moved"), "plan": nplan}})],
                   capture_output=True, text=True, env=env, timeout=240)
events = [json.loads(line) for line in p.stderr.splitlines() if line.startswith("{")]
progress = [e for e in events if e["event"] == "export-progress"]
finished = [e["ms"] for e in progress if e["payload"]["done"] == e["payload"]["total"]]
patches = [e for e in fake.SCRIPT.entries() if e["method"] == "PATCH"]
check("sent after one wait", (0, 2), (p.returncode, len(patches)))
gaps = [b - a for a, b in zip(finished, finished[1:])]
check("while waiting, progress at most every 150 ms", True, all(g >= 150 for g in gaps))
check("and some during the wait", True, 3 <= len(finished) <= 9)
print(f"export wait of 1 s after the last file: {len(finished)} progress events, gaps {gaps} ms")

# Retries and cancel: four 503 replies give the service's error; a cancel in a 60-second
# wait is answered at once.
script([{"method": "POST", "path": "/v2/boards", "status": 503, "body": {"code": "busy", "message": "later"}}])
t0 = time.monotonic()
rc, err = run(data, "export_send", {"input": {"root": root, "plan": plan}})
check("4x503", (1, "export-api", "503 busy", 4), (rc, err["code"], err["detail"], len(fake.SCRIPT.entries())))
check("waited 1+2+4 s", True, time.monotonic() - t0 >= 7)

script([{"method": "POST", "path": "/v2/boards", "status": 429, "headers": {"retry-after": "60"}}])
session = subprocess.Popen([invoke, "--data-dir", data, "--session"], stdin=subprocess.PIPE,
                           stdout=subprocess.PIPE, text=True, env=env)
session.stdin.write(json.dumps({"id": 1, "cmd": "export_send", "args": {"input": {"root": root, "plan": plan}}}) + "\n")
session.stdin.flush()
deadline = time.monotonic() + 120
while not fake.SCRIPT.entries() and time.monotonic() < deadline:
    time.sleep(0.05)
session.stdin.write(json.dumps({"id": 2, "cmd": "export_cancel", "args": {}}) + "\n")
session.stdin.flush()
cancelled_at = time.monotonic()
answer = None
while answer is None:
    line = session.stdout.readline()
    if not line:
        break
    msg = json.loads(line)
    if msg.get("id") == 1:
        answer = msg
took = time.monotonic() - cancelled_at
session.stdin.close()
session.wait(timeout=60)
check("cancel in a long wait", "export-cancelled", (answer or {}).get("error", {}).get("code"))
check("cancel answered within a second", True, took < 1.0)

# Opening: only the services' web hosts.
for url in ["http://miro.com/app/board/x/", "https://Miro.com/x", "https://miro.com:443/x",
            "https://evil.example/?u=https://miro.com/", "https://notion.site/x", "https://x.notion.site.evil/"]:
    rc, err = run(data, "export_open", {"url": url})
    check("refused " + url, (1, "err-generic", url), (rc, err["code"], err["detail"]))

# An accepted address goes to the default handler of https, a recorder of ours.
apps = os.path.join(work, "xdg-data", "applications")
os.makedirs(apps)
os.makedirs(os.path.join(work, "xdg-config"))
recorder = os.path.join(work, "recorder")
with open(recorder, "w") as f:
    f.write('#!/bin/sh\nprintf "%%s\\n" "$1" >>"%s/opened"\n' % work)
os.chmod(recorder, 0o755)
with open(os.path.join(apps, "zelto-recorder.desktop"), "w") as f:
    f.write("[Desktop Entry]\nType=Application\nName=Recorder\nExec=%s %%u\n"
            "MimeType=x-scheme-handler/https;\n" % recorder)
with open(os.path.join(work, "xdg-config", "mimeapps.list"), "w") as f:
    f.write("[Default Applications]\nx-scheme-handler/https=zelto-recorder.desktop\n")
open_env = dict(env, XDG_DATA_HOME=os.path.join(work, "xdg-data"), XDG_CONFIG_HOME=os.path.join(work, "xdg-config"))
for url in ["https://miro.com/app/board/uXjVO=/", "https://www.notion.so/p", "https://team.notion.site/x"]:
    rc, _ = run(data, "export_open", {"url": url}, open_env)
    check("opened " + url, 0, rc)
opened = os.path.join(work, "opened")
deadline = time.monotonic() + 60
while time.monotonic() < deadline and (not os.path.exists(opened) or len(open(opened).read().splitlines()) < 3):
    time.sleep(0.05)
check("handler got the addresses", ["https://miro.com/app/board/uXjVO=/", "https://team.notion.site/x", "https://www.notion.so/p"],
      sorted(open(opened).read().splitlines()) if os.path.exists(opened) else [])

print(f"{passed} passed, {failed} failed")
server.shutdown()
sys.exit(1 if failed else 0)
