#!/usr/bin/env python3
"""The update commands as the interface meets them, through zelto-invoke, against a fake
update service on 127.0.0.1, with keys and signatures made by Debian's minisign.

    update_cli_test.py ZELTO_INVOKE FAKE_HTTP_PY
"""

import base64
import importlib.util
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

invoke, fake_py = sys.argv[1], sys.argv[2]
spec = importlib.util.spec_from_file_location("fake_http", fake_py)
fake = importlib.util.module_from_spec(spec)
spec.loader.exec_module(fake)

passed = 0
failed = 0


def check(name, expected, actual):
    global passed, failed
    if expected == actual:
        passed += 1
    else:
        failed += 1
        print(f"FAIL {name}:\n  expected {expected!r}\n  got      {actual!r}")


work = tempfile.mkdtemp()
server = fake.Server(("127.0.0.1", 0), fake.Handler)
threading.Thread(target=server.serve_forever, kwargs={"poll_interval": 0.05}, daemon=True).start()
site = "http://127.0.0.1:%d" % server.server_address[1]
base = site + "/zelto"


def keypair(name):
    pub, sec = os.path.join(work, name + ".pub"), os.path.join(work, name + ".key")
    subprocess.run(["minisign", "-G", "-W", "-p", pub, "-s", sec], check=True,
                   stdout=subprocess.DEVNULL)
    with open(pub, "rb") as f:
        return sec, base64.b64encode(f.read()).decode()


def sign(secret, data, comment, legacy=False):
    path = os.path.join(work, "package")
    with open(path, "wb") as f:
        f.write(data)
    cmd = ["minisign", "-S", "-s", secret, "-m", path, "-x", path + ".minisig"]
    if comment is not None:
        cmd += ["-t", comment]
    if legacy:
        cmd.append("-l")
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
    with open(path + ".minisig", "rb") as f:
        return base64.b64encode(f.read()).decode()


secret, pubkey = keypair("maker")
other_secret, _ = keypair("other")
env = dict(os.environ, ZELTO_UPDATE_URL=base, ZELTO_UPDATE_PUBKEY=pubkey)
data_dir = os.path.join(work, "data")


def run(cmd, args=None, events=False, extra_env=None, exe=invoke):
    argv = [exe, "--data-dir", data_dir] + (["--events"] if events else []) + [cmd]
    if args is not None:
        argv.append(json.dumps(args))
    p = subprocess.run(argv, capture_output=True, text=True, timeout=120,
                       env=dict(env, **(extra_env or {})))
    out = json.loads(p.stdout) if p.stdout.strip() else None
    evs = [json.loads(l) for l in p.stderr.splitlines() if l.startswith("{")] if events else []
    return p.returncode, out, evs


def requests():
    return fake.SCRIPT.entries()


def store():
    try:
        with open(os.path.join(data_dir, "update.json"), encoding="utf-8") as f:
            return f.read()
    except FileNotFoundError:
        return None


def failure(out):
    return (out or {}).get("code"), (out or {}).get("detail")


try:
    # ---- the availability check --------------------------------------------------------
    fake.SCRIPT.reset()
    fake.SCRIPT.set([{"path": "/zelto/latest", "body": {"version": "1.2.0", "url": site + "/r/1.2.0"}}])
    before = int(time.time())
    rc, out, _ = run("update_check")
    log = requests()
    check("check request", ("GET", "/zelto/latest?os=linux&version=1.1.0"),
          (log[0]["method"], log[0]["path"] + "?" + log[0]["query"]) if log else None)
    check("check accept", "application/json",
          {k.lower(): v for k, v in log[0]["headers"]}.get("accept") if log else None)
    check("check reply", (0, "1.1.0", {"version": "1.2.0", "url": site + "/r/1.2.0", "notes": ""}),
          (rc, out["current"], out["latest"]))
    check("checked_at is now", True, before <= out["checked_at"] <= int(time.time()))
    rc, got, _ = run("update_get")
    check("update_get shows the stored check", out, got)
    good_store = store()

    # Completed checks without a notice: the time is kept, the notice cleared.
    for name, body in [("off-site url", {"version": "1.2.0", "url": "https://evil.example/r"}),
                       ("bare site url", {"version": "1.2.0", "url": site}),
                       ("not newer", {"version": "1.1.0", "url": site + "/r"}),
                       ("an array", [1, 2])]:
        fake.SCRIPT.set([{"path": "/zelto/latest", "body": body}])
        rc, out, _ = run("update_check")
        check(name, (0, None, True), (rc, out["latest"], isinstance(out["checked_at"], int)))

    # Checks that do not complete leave the store as it was.
    fake.SCRIPT.set([{"path": "/zelto/latest", "body": {"version": "1.2.0", "url": site + "/r/1.2.0"}}])
    run("update_check")
    good_store = store()
    for name, reply in [("503", {"status": 503, "body": "down"}),
                        ("11 MiB", {"fill": 11 * 1024 * 1024}),
                        ("bad JSON", {"body": "{\"version\": "}),
                        # fill_byte goes out as the first byte of its UTF-8 form: 0xC3.
                        ("not UTF-8", {"fill": 3, "fill_byte": "\xff"})]:
        fake.SCRIPT.set([dict(reply, path="/zelto/latest")])
        rc, out, _ = run("update_check")
        check(name, (1, ("update-failed", "")), (rc, failure(out)))
        check(name + " keeps the store", good_store, store())
    rc, out, _ = run("update_get")
    check("update_get after failures", {"version": "1.2.0", "url": site + "/r/1.2.0", "notes": ""},
          out["latest"])

    # A self-signed https service is refused.
    cert, key = os.path.join(work, "cert.pem"), os.path.join(work, "key.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key,
                    "-out", cert, "-days", "2", "-subj", "/CN=127.0.0.1",
                    "-addext", "subjectAltName=IP:127.0.0.1"],
                   check=True, capture_output=True)
    tls = subprocess.Popen([sys.executable, fake_py, "--tls", cert, key], stdout=subprocess.PIPE,
                           text=True)
    tls_port = int(tls.stdout.readline().split()[1])
    rc, out, _ = run("update_check", extra_env={"ZELTO_UPDATE_URL": "https://127.0.0.1:%d/zelto" % tls_port})
    tls.kill()
    tls.wait()
    check("self-signed https", (1, ("update-failed", "")), (rc, failure(out)))
    check("self-signed keeps the store", good_store, store())

    # Notes are cut to 400 characters, counted as characters.
    notes = ("é" * 250) + ("n" * 250)
    fake.SCRIPT.set([{"path": "/zelto/latest",
                      "body": {"version": "1.2.0", "url": site + "/r", "notes": notes}}])
    rc, out, _ = run("update_check")
    check("notes keep 400 characters", notes[:400], out["latest"]["notes"])

    # ---- the signed download -------------------------------------------------------------
    class Session:
        """One zelto-invoke --session; requests wait for their own answer, events are kept."""

        def __init__(self, exe=invoke):
            self.proc = subprocess.Popen([exe, "--data-dir", data_dir, "--session"],
                                         stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                         text=True, env=env)
            self.next_id = 0
            self.events = []

        def send(self, cmd, args=None):
            self.next_id += 1
            self.proc.stdin.write(json.dumps({"id": self.next_id, "cmd": cmd, "args": args or {}}) + "\n")
            self.proc.stdin.flush()
            return self.next_id

        def call(self, cmd, args=None):
            wanted = self.send(cmd, args)
            while True:
                line = self.proc.stdout.readline()
                if not line:
                    raise RuntimeError(f"session ended while waiting for {cmd}")
                msg = json.loads(line)
                if "event" in msg:
                    self.events.append(msg)
                elif msg.get("id") == wanted:
                    return msg

        def close(self):
            self.proc.stdin.close()
            self.proc.wait(timeout=120)

    query_path = "/zelto/update/linux/x86_64/1.1.0"
    package = "#!/bin/sh\necho \"restarted $*\" > \"$ZELTO_TEST_MARK\"\n" + "#" * 300000 + "\n"
    signature = sign(secret, package.encode(), "timestamp:1\tversion:1.2.0")
    release = {"version": "1.2.0", "notes": "Faster maps", "pub_date": "2026-12-01T00:00:00Z",
               "url": site + "/pkg/zelto-1.2.0", "signature": signature}

    def serve(rel, pkg=None):
        fake.SCRIPT.reset()
        fake.SCRIPT.set([{"path": query_path, "body": rel},
                         pkg or {"path": "/pkg/zelto-1.2.0", "body": package}])

    def paths():
        return [e["path"] for e in requests()]

    # The temporary copy of the program that the install replaces.
    bindir = os.path.join(work, "bin")
    os.makedirs(bindir)
    copy = os.path.join(bindir, "zelto-invoke")
    shutil.copy2(invoke, copy)
    mark = os.path.join(work, "mark")
    env["ZELTO_TEST_MARK"] = mark

    serve(release)
    s = Session(copy)
    got = s.call("update_download")
    check("download reply", {"version": "1.2.0", "notes": "Faster maps", "bytes": len(package)},
          got.get("reply"))
    check("download requests", [query_path, "/pkg/zelto-1.2.0"], paths())
    pkg_headers = {k.lower(): v for k, v in requests()[1]["headers"]} if len(requests()) > 1 else {}
    check("package accept", "application/octet-stream", pkg_headers.get("accept"))
    work_events = [e["payload"] for e in s.events if e["event"] == "work-progress"]
    check("progress ends at done = total, then end",
          ({"stage": "update", "done": len(package), "total": len(package)},
           {"stage": "end", "done": 0, "total": 0}),
          tuple({k: p[k] for k in ("stage", "done", "total")} for p in work_events[-2:]))
    check("progress is only update and end", {"update", "end"}, {p["stage"] for p in work_events})
    fake.SCRIPT.reset()
    again = s.call("update_download")
    check("second download answers from memory", got.get("reply"), again.get("reply"))
    check("second download sends nothing", [], paths())
    # The install replaces the copy and starts it with the same arguments.
    s.send("update_apply")
    s.proc.stdin.close()
    s.proc.wait(timeout=120)
    with open(copy, encoding="utf-8") as f:
        check("installed program", package, f.read())
    check("installed mode", 0o755, os.stat(copy).st_mode & 0o777)
    with open(mark, encoding="utf-8") as f:
        check("restarted with the same arguments", "restarted --data-dir %s --session\n" % data_dir,
              f.read())
    check("no leftovers", ["zelto-invoke"], sorted(os.listdir(bindir)))

    # Signature faults.
    for name, sig in [("another key", sign(other_secret, package.encode(), "version:1.2.0")),
                      ("another version", sign(secret, package.encode(), "version:1.3.0")),
                      ("no version", sign(secret, package.encode(), "timestamp:1")),
                      ("not Base64", "@@@"),
                      ("altered comment", None)]:
        if sig is None:
            text = base64.b64decode(signature).decode().replace("version:1.2.0", "version:1.2.0 x")
            sig = base64.b64encode(text.encode()).decode()
        serve(dict(release, signature=sig))
        rc, out, _ = run("update_download")
        check(name, (1, "update-bad-signature"), (rc, failure(out)[0]))
    # The legacy (not prehashed) form verifies too.
    serve(dict(release, signature=sign(secret, package.encode(), "version:1.2.0", legacy=True)))
    rc, out, _ = run("update_download")
    check("legacy signature", 0, rc)

    # Query answers.
    for name, reply, want in [
            ("204", {"status": 204, "body": ""}, ("update-none", "")),
            ("503", {"status": 503, "body": "down"}, ("update-failed", "HTTP 503")),
            ("off-site", {"body": dict(release, url="https://evil.example/pkg")},
             ("update-failed", "download link is not on Calvendoprisma")),
            ("platforms only", {"body": {"version": "1.2.0", "platforms": {"linux-x86_64": {"url": site + "/p"}}}},
             ("update-failed", "download link is not on Calvendoprisma")),
            ("not newer", {"body": dict(release, version="1.1.0")}, ("update-none", ""))]:
        fake.SCRIPT.reset()
        fake.SCRIPT.set([dict(reply, path=query_path)])
        rc, out, _ = run("update_download")
        check(name, (1, want), (rc, failure(out)))
    fake.SCRIPT.reset()
    fake.SCRIPT.set([{"path": query_path, "body": "{\"url\": "}])
    rc, out, _ = run("update_download")
    check("bad JSON names the place", ("update-failed", True),
          (failure(out)[0], "line 1, column" in (failure(out)[1] or "")))

    # Package downloads that fail.
    for name, pkg, detail in [
            ("package 503", {"status": 503, "body": "x"}, "Download request failed with status: 503"),
            ("cut off", {"body": package, "cut_after": 1000}, None)]:
        serve(release, dict(pkg, path="/pkg/zelto-1.2.0"))
        rc, out, evs = run("update_download", events=True)
        check(name, "update-failed", failure(out)[0])
        if detail:
            check(name + " detail", detail, failure(out)[1])
        check(name + " still ends", "end",
              [e["payload"]["stage"] for e in evs if e["event"] == "work-progress"][-1:][0]
              if evs else None)

    # update_apply before any download.
    rc, out, _ = run("update_apply")
    check("apply without download", (1, ("update-none", "")), (rc, failure(out)))

    # update_open opens the stored page; none stored: update-failed.
    rc, out, _ = run("update_open", extra_env={"ZELTO_UPDATE_URL": "http://127.0.0.1:1/zelto"})
    check("update_open off the site", (1, ("update-failed", "")), (rc, failure(out)))

    # A kill in the middle of an install leaves one whole program at the path.
    big = "#!/bin/sh\nexit 0\n" + "#" * (48 * 1024 * 1024) + "\n"
    shutil.copy2(invoke, copy)
    with open(copy, "rb") as f:
        old = f.read()
    serve(dict(release, signature=sign(secret, big.encode(), "version:1.2.0")),
          {"path": "/pkg/zelto-1.2.0", "body": big})
    s = Session(copy)
    check("big download", True, "reply" in s.call("update_download"))
    s.send("update_apply")
    deadline = time.monotonic() + 120
    while time.monotonic() < deadline:
        if any(n.startswith(".zelto-update-") for n in os.listdir(bindir)) or s.proc.poll() is not None:
            break
        time.sleep(0.001)
    s.proc.send_signal(signal.SIGKILL)
    s.proc.wait(timeout=60)
    with open(copy, "rb") as f:
        now = f.read()
    check("one whole program after kill -9", True, now == old or now == big.encode())
finally:
    shutil.rmtree(work, ignore_errors=True)
    server.shutdown()

print(f"{passed} passed, {failed} failed")
sys.exit(1 if failed else 0)
