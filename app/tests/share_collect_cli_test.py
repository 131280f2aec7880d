#!/usr/bin/env python3
"""The exchange's folder collection, link opening and service client as zelto-invoke meets
them: a fixture folder against b3sum, the opens a collection makes under strace, a cancel
while a large sparse file is hashed, contact links to a recording https handler, and the
commands against the scriptable fake service through ZELTO_VESKARO_URL.

    share_collect_cli_test.py ZELTO_INVOKE FAKE_HTTP_PY
"""

import json
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import time

invoke, fake_path = sys.argv[1], sys.argv[2]
sys.path.insert(0, os.path.dirname(fake_path))
import invoke_session as t  # noqa: E402

check = t.Checks()
work = tempfile.mkdtemp()
data = os.path.join(work, "data")
env = dict(os.environ, ZELTO_VESKARO_URL="mock")


def run(cmd, args, extra=None, prefix=()):
    p = subprocess.run([*prefix, invoke, "--data-dir", data, cmd, json.dumps(args)],
                       capture_output=True, text=True, env=dict(env, **(extra or {})), timeout=300)
    out = p.stdout.strip().splitlines()
    return p.returncode, (json.loads(out[-1]) if out else None)


def b3sum(path):
    out = subprocess.run(["b3sum", "--no-names", path], capture_output=True, text=True, check=True)
    return "blake3:" + out.stdout.strip()


def write(path, data_bytes):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data_bytes)


try:
    # ---- the fixture -------------------------------------------------------------------
    root = os.path.join(work, "Maps")
    for name, content in [("B", b"upper"), ("b", b"lower"), ("aa/x.txt", b"in aa"),
                          ("a.txt", b"first"), ("empty", b""), (".dot", b"d"),
                          (".zelto-hold/k", b"k"), ("Zelto Holding/k", b"k"),
                          ("젤토 보관함/k", b"k")]:
        write(os.path.join(root, name), content)
    os.symlink(os.path.join(root, "a.txt"), os.path.join(root, "link"))
    os.mkfifo(os.path.join(root, "fifo"))
    sock = socket.socket(socket.AF_UNIX)
    sock.bind(os.path.join(root, "sock"))

    trace = os.path.join(work, "trace")
    rc, meta = run("share_collect", {"root": "  " + root + "  "},
                   prefix=("strace", "-f", "-qq", "-e", "trace=open,openat,openat2", "-o", trace))
    check("collected", 0, rc)
    check("members", ["name", "files", "file_count", "total_bytes", "truncated", "skipped"],
          list(meta))
    check("order", ["a.txt", "aa/x.txt", "B", "b", "empty"], [f["path"] for f in meta["files"]])
    check("counts", ("Maps", 5, 20, False, 7),
          (meta["name"], meta["file_count"], meta["total_bytes"], meta["truncated"],
           meta["skipped"]))
    check("digests", [b3sum(os.path.join(root, f["path"])) for f in meta["files"]],
          [f.get("hash") for f in meta["files"]])
    opens = open(trace).read().splitlines()
    for f in meta["files"]:
        lines = [x for x in opens if re.search(r'open\w*\(.*"(%s|%s)"' % (re.escape(f["path"]),
                                               re.escape(os.path.join(root, f["path"]))), x)]
        check("opened once " + f["path"], 1, len(lines))
        check("opened safely " + f["path"], True,
              all("O_NOFOLLOW" in x and "O_NONBLOCK" in x for x in lines))

    # ---- names Linux allows and the exchange refuses -------------------------------------
    odd = os.path.join(work, "Odd")
    for name in ["a:b.txt", "c\\d.txt", "one.txt", "two.txt", "three.txt"]:
        write(os.path.join(odd, name), b"x")
    rc, meta = run("share_collect", {"root": odd})
    check("refused names left out", (0, ["one.txt", "three.txt", "two.txt"], 2),
          (rc, [f["path"] for f in meta["files"]], meta["skipped"]))
    check("and named", ["a:b.txt", "c\\d.txt"], sorted(meta.get("left_out", [])))
    post = {"kind": "offer", "nickname": "CalmOtter12", "title": "Odd names", "folder": meta,
            "contacts": [{"method": "email", "value": "a@example.com"}]}
    rc, posted = run("share_post", {"input": post})
    check("the post goes through", 0, rc)
    rc, got = run("share_get", {"id": (posted or {}).get("id", "")})
    check("with the three files", ["one.txt", "three.txt", "two.txt"],
          [f["path"] for f in got["folder"]["files"]] if rc == 0 else got)

    # ---- a virtual file system is never walked ----------------------------------------
    rc, meta = run("share_collect", {"root": "/proc"})
    check("/proc lists nothing", (0, 0), (rc, meta["file_count"]))
    rc, meta = run("share_collect", {"root": "/sys/kernel"})
    check("/sys lists nothing", (0, 0), (rc, meta["file_count"]))
    # A proc mounted inside the folder, in a private mount namespace where one can be made.
    below = os.path.join(work, "below")
    os.makedirs(os.path.join(below, "sub", "proc"))
    write(os.path.join(below, "sub", "plain.txt"), b"plain")
    for ns in (["unshare", "--mount", "--propagation", "private"],
               ["unshare", "--map-root-user", "--mount", "--propagation", "private"]):
        if subprocess.run([*ns, "true"], capture_output=True).returncode == 0:
            mount = [*ns, "sh", "-c", 'mount -t proc proc "$0" && exec "$@"',
                     os.path.join(below, "sub", "proc")]
            rc, meta = run("share_collect", {"root": below}, prefix=mount)
            check("a proc mounted below the folder is left out", (0, ["sub/plain.txt"]),
                  (rc, [f["path"] for f in meta["files"]]))
            break
    else:
        print("note: no mount namespace here; the proc below the folder is not tried")

    many = os.path.join(work, "many")
    os.makedirs(many)
    for i in range(5001):
        open(os.path.join(many, "f%04d" % i), "w").close()
    rc, meta = run("share_collect", {"root": many})
    check("5001 files", (0, 5000, 5001, True),
          (rc, len(meta["files"]), meta["file_count"], meta["truncated"]))
    rc, err = run("share_collect", {"root": os.path.join(root, "a.txt")})
    check("file root", (1, {"code": "share-collect-failed", "detail": "폴더가 아니다"}), (rc, err))
    rc, err = run("share_collect", {"root": os.path.join(work, "nowhere")})
    check("missing root", (1, "share-collect-failed", "No such file or directory"),
          (rc, err["code"], err["detail"]))
    rc, err = run("share_cancel", {})
    check("cancel alone", (0, None), (rc, err))

    # ---- cancel while hashing an 8 GiB sparse file ------------------------------------
    big = os.path.join(work, "big")
    os.makedirs(big)
    with open(os.path.join(big, "sparse"), "wb") as f:
        f.truncate(8 << 30)
    s = subprocess.Popen([invoke, "--data-dir", data, "--session"], stdin=subprocess.PIPE,
                         stdout=subprocess.PIPE, text=True, env=env)

    def send(i, cmd, args):
        s.stdin.write(json.dumps({"id": i, "cmd": cmd, "args": args}) + "\n")
        s.stdin.flush()

    def until(pred):
        """Lines up to and including the first that pred accepts."""
        seen = []
        while True:
            line = s.stdout.readline()
            if not line:
                return seen
            msg = json.loads(line)
            seen.append(msg)
            if pred(msg):
                return seen

    def hashing(m):
        return m.get("event") == "share-progress" and m["payload"]["bytes_hashed"] > 0

    for round_, stopper in [(1, "share_cancel"), (3, "share_collect")]:
        send(round_, "share_collect", {"root": big})
        seen = until(hashing)
        events = [m for m in seen if m.get("event") == "share-progress"]
        check("first event all zero %d" % round_, {"files": 0, "bytes_hashed": 0, "total_bytes": 0},
              events[0]["payload"] if events else None)
        if round_ == 1:
            classes = set()
            for tid in os.listdir("/proc/%d/task" % s.pid):
                out = subprocess.run(["ionice", "-p", tid], capture_output=True, text=True).stdout
                classes.add(out.strip())
            check("a thread at idle priority", True, "idle" in classes)
        stopped_at = time.monotonic()
        send(round_ + 1, stopper, {"root": root} if stopper == "share_collect" else {})
        rest = until(lambda m: m.get("id") == round_)
        took = time.monotonic() - stopped_at
        answer = rest[-1] if rest else {}
        check("cancelled by " + stopper, "share-cancelled", answer.get("error", {}).get("code"))
        check("within a second " + stopper, True, took < 1.0)
        if stopper == "share_cancel":  # later events of a second collection have a clock of their own
            events += [m for m in rest if m.get("event") == "share-progress"]
        gaps = [b["ms"] - a["ms"] for a, b in zip(events, events[1:])]
        check("events 120 ms apart " + stopper, True, all(g >= 120 for g in gaps))
        second = [m for m in rest if m.get("id") == round_ + 1] or until(
            lambda m: m.get("id") == round_ + 1)[-1:]
        if stopper == "share_collect":
            check("the second runs to its end", 5,
                  (second[-1].get("reply") or {}).get("file_count") if second else None)
    s.stdin.close()
    s.wait(timeout=60)

    # ---- contact links ----------------------------------------------------------------
    apps = os.path.join(work, "xdg-data", "applications")
    os.makedirs(apps)
    os.makedirs(os.path.join(work, "xdg-config"))
    recorder = os.path.join(work, "recorder")
    with open(recorder, "w") as f:
        f.write('#!/bin/sh\nprintf "%%s\\n" "$1" >>"%s/opened"\n' % work)
    os.chmod(recorder, 0o755)
    with open(os.path.join(apps, "zelto-recorder.desktop"), "w") as f:
        f.write("[Desktop Entry]\nType=Application\nName=Recorder\nExec=%s %%u\n"
                "MimeType=x-scheme-handler/https;x-scheme-handler/http;x-scheme-handler/mailto;\n"
                % recorder)
    with open(os.path.join(work, "xdg-config", "mimeapps.list"), "w") as f:
        f.write("[Default Applications]\nx-scheme-handler/https=zelto-recorder.desktop\n"
                "x-scheme-handler/http=zelto-recorder.desktop\n"
                "x-scheme-handler/mailto=zelto-recorder.desktop\n")
    open_env = {"XDG_DATA_HOME": os.path.join(work, "xdg-data"),
                "XDG_CONFIG_HOME": os.path.join(work, "xdg-config")}
    for method, value in [("email", "kim@example.com"), ("discord", "http://discord.gg/abc"),
                          ("discord", "https://evil.example/discord.gg/abc"),
                          ("Discord", "https://discord.gg/abc"), ("whats_app", "+821012345678"),
                          ("telegram", "   "), ("signal", "https://discord.gg/abc")]:
        rc, err = run("share_open_link", {"method": method, "value": value}, open_env)
        check("bad link %s %s" % (method, value), (1, {"code": "share-bad-link", "detail": ""}),
              (rc, err))
    rc, out = run("share_open_link", {"method": "discord", "value": "HTTPS://DISCORD.GG/abc"},
                  open_env)
    check("opened", (0, None), (rc, out))
    opened = os.path.join(work, "opened")
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline and not os.path.exists(opened):
        time.sleep(0.05)
    check("handler got exactly the link", ["https://discord.gg/abc"],
          open(opened).read().splitlines() if os.path.exists(opened) else [])

    # ---- the service through ZELTO_VESKARO_URL ---------------------------------------
    fake = t.load_fake(fake_path)
    base, server = t.serve(fake)
    live = {"ZELTO_VESKARO_URL": "  " + base + "/api//  "}
    t.script(fake, [{"path": "/api/v1/shares", "body": {"items": [], "next": None}}])
    rc, page = run("share_list", {"query": {"q": "  two words ", "kind": "want", "page": 2}}, live)
    check("live list", (0, {"items": [], "next": None}), (rc, page))
    entries = fake.SCRIPT.entries()
    check("live request", ("/api/v1/shares", "q=two%20words&kind=want&page=2"),
          (entries[0]["path"], entries[0]["query"]) if entries else None)
    rc, meta = run("share_meta", {}, live)
    check("live meta", "live", meta["base"])
    t.script(fake, [{"status": 500, "body": "oops"}])
    rc, err = run("share_get", {"id": "d-1"}, live)
    check("500", (1, {"code": "share-rejected", "detail": "500 http_500: oops"}), (rc, err))
    t.script(fake, [{"status": 429, "body": ""}])
    rc, err = run("share_report", {"id": "d-1", "reason": "spam"}, live)
    check("429", (1, {"code": "share-rate-limited", "detail": ""}), (rc, err))
    rc, err = run("share_list", {"query": {}}, {"ZELTO_VESKARO_URL": "http://192.0.2.1/api"})
    check("plain http elsewhere", (1, "share-network"), (rc, err["code"]))
    server.shutdown()
finally:
    shutil.rmtree(work, ignore_errors=True)

sys.exit(check.summary("share collect"))
