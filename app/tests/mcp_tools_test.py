#!/usr/bin/env python3
"""The MCP tools that search saved scans, sum up folders and preview, run and undo plans, as a
client meets them over HTTP, in zelto-invoke sessions. Run under testsupport/keyring-session.

    mcp_tools_test.py ZELTO_INVOKE
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import mcp_session_test as base  # noqa: E402  (the session, HTTP and check helpers)

from mcp_session_test import check, free_port, reply_of, rpc, wait_for  # noqa: E402


def write(path, size=0, text=None):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(text.encode() if text is not None else b"x" * size)


class Server:
    """A session with the MCP server on, and calls of one tool as (ok, value or text)."""

    def __init__(self, data, wrap=None):
        self.data = data
        if wrap is None:
            self.s = base.Session(data)
        else:
            self.s = base.Session.__new__(base.Session)
            self.s.proc = subprocess.Popen(wrap + [base.INVOKE, "--data-dir", data, "--session"],
                                           stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
            self.s.replies, self.s.events, self.s.lock, self.s.next_id = {}, [], threading.Lock(), 1
            threading.Thread(target=self.s._read, daemon=True).start()
        self.port = free_port()
        st = reply_of(self.s.call("mcp_save", {"enabled": True, "port": self.port}))
        assert st["running"], st
        self.token = reply_of(self.s.call("mcp_token"))

    def tool(self, name, arguments):
        res = rpc(self.port, self.token, "tools/call", {"name": name, "arguments": arguments})[1]["result"]
        if res["isError"]:
            return False, res["content"][0]["text"]
        return True, res["structuredContent"]

    def raw(self, name, arguments):
        """The reply body as text, to see the order of keys."""
        answer, _ = rpc(self.port, self.token, "tools/call", {"name": name, "arguments": arguments})
        return base.body_of(answer).decode()

    def events(self, kind):
        with self.s.lock:
            return [e for e in self.s.events if e is not None and (kind is None or kind(e))]

    def close(self):
        self.s.close()


def is_check(e):
    return dict(e).get("stage") == "check"


def search_fixture(root):
    write(f"{root}/Backroom/a.mkv", 100)
    write(f"{root}/backroom-big/b.mp4", 5000)
    write(f"{root}/backroom-big/sub/c.jpg", 300)
    write(f"{root}/backroom2/d.txt", 50)
    write(f"{root}/a/b/c/d/Back_Room_Deep/e.bin", 10)  # one level below the node depth
    write(f"{root}/xbackroomx/f.txt", 10)
    write(f"{root}/code/backrooms.ts", 20)
    write(f"{root}/other/g.txt", 10)


def tree_files(data):
    d = os.path.join(data, "scan-cache", "trees")
    return sorted(os.listdir(d)) if os.path.isdir(d) else []


def find_and_scan(work):
    data = os.path.join(work, "data")
    srv = Server(data)
    ok, r = srv.tool("find_folders", {"name": "anything"})
    check("no saved scan", (True, [], [], [], 0), (ok, r["found"], r["files"], r["searched"], r["more"]))
    check("no saved scan note", True, r["note"].startswith("Zelto has no saved scan yet."))
    for name, args in [("missing", {}), ("blank", {"name": "  "}), ("number", {"name": 3})]:
        check(f"find_folders name {name}", (False, "`name` is required"), srv.tool("find_folders", args))

    root = os.path.join(work, "fixture")
    search_fixture(root)
    scanned = reply_of(srv.s.call("scan_folder", {"root": root}))
    check("fixture scanned", root, scanned["root"])

    ok, r = srv.tool("find_folders", {"name": " back room "})
    check("query trimmed, not folded", "back room", r["query"])
    check("folder hits in order",
          [("Backroom", "exact", 100), ("backroom-big", "prefix", 5300), ("backroom2", "prefix", 50),
           ("Back_Room_Deep", "prefix", None), ("xbackroomx", "contains", 10)],
          [(f["name"], f["match"], f["bytes"]) for f in r["found"]])
    deep = r["found"][3]
    check("name-only folder", (None, None, [], root + "/a/b/c/d/Back_Room_Deep"),
          (deep["size"], deep["files"], deep["kinds"], deep["path"]))
    big = r["found"][1]
    check("subtree files and kinds", (2, ["video", "image"], "4.9 KB"),
          (big["files"], [k["kind"] for k in big["kinds"]], big["kinds"][0]["size"]))
    check("file hit", [(root + "/code/backrooms.ts", root + "/code", "prefix", "code")],
          [(f["path"], f["folder"], f["match"], f["kind"]) for f in r["files"]])
    check("searched", [(root, None, False, 4)],
          [(s["root"], s["updated_at"], s["network"], s["folder_depth"]) for s in r["searched"]])
    check("found note", True, r["note"].startswith("Only the roots under `searched`"))
    check("keys in byte order", ["files", "found", "more", "note", "query", "searched"], list(r))
    ok, r = srv.tool("find_folders", {"name": "backroom", "limit": 0})
    check("limit 0: one of each, the rest in more", (1, 1, 4), (len(r["found"]), len(r["files"]), r["more"]))
    for limit in ["3", -3, 2.5]:
        ok, r = srv.tool("find_folders", {"name": "backroom", "limit": limit})
        check(f"limit {limit!r} counts as 20", (5, 0), (len(r["found"]), r["more"]))
    ok, r = srv.tool("find_folders", {"name": "no-such-thing-here"})
    check("not found note", (True, True), (r["found"] == [], r["note"].startswith("Not found in Zelto's saved scans")))

    # scan_folder: an unscanned folder is read by a job, then answered from the cache.
    wide = os.path.join(work, "wide")
    for i in range(90):
        write(f"{wide}/sub{i:02}/f.txt", i + 1)
    ok, first = srv.tool("scan_folder", {"path": wide})
    check("first summary read from disk", (True, False, 90, 80),
          (ok, first["from_saved_result"], first.get("dirs"), len(first.get("subfolders", []))))
    view = reply_of(srv.s.call("scan_folder", {"root": wide}))
    check("figures equal the cached view's", (view["total_bytes"], view["dirs"], view["files"]),
          (first["total_bytes"], first["dirs"], first["files"]))
    ok, again = srv.tool("scan_folder", {"path": wide + "/"})
    check("then from the saved scan", (True, True), (ok, again["from_saved_result"]))
    ok, fresh = srv.tool("scan_folder", {"path": wide, "refresh": True})
    check("refresh reads again", (True, False), (ok, fresh["from_saved_result"]))
    check("summary keys", sorted(first), list(first))
    # Refused folders, each with the catalogue's id where the walk refuses it.
    for name, path, answer in [
            ("a file", f"{wide}/sub00/f.txt", f"not a folder: {wide}/sub00/f.txt"),
            ("/proc", "/proc", "scan-virtual: /proc"),
            ("/sys", "/sys", "scan-virtual: /sys")]:
        check(f"scan_folder of {name}", (False, answer),
              srv.tool("scan_folder", {"path": path, "refresh": True}))

    # A corrupt tree file goes with one search; one that cannot be read just now stays.
    other = os.path.join(work, "other")
    write(f"{other}/backroomz/x.txt", 5)
    before = set(tree_files(data))
    reply_of(srv.s.call("scan_folder", {"root": other}))
    new = sorted(set(tree_files(data)) - before)
    check("one tree file for the new scan", 1, len(new))
    srv.close()
    return data, root, other, new[0] if new else ""


def broken_trees(work, data, other, tree):
    path = os.path.join(data, "scan-cache", "trees", tree)
    # Unreadable just now: every read of that file fails with EIO.
    srv = Server(data, wrap=["strace", "-f", "-qq", "-o", "/dev/null", "--seccomp-bpf", "-P", path,
                             "-e", "trace=read,pread64", "-e", "inject=read,pread64:error=EIO"])
    ok, r = srv.tool("find_folders", {"name": "backroomz"})
    check("EIO: the tree is skipped", (True, []), (ok, r["found"]))
    check("EIO: its file stays", True, os.path.exists(path))
    srv.close()

    with open(path, "r+b") as f:
        f.write(b"garbage!")
    srv = Server(data)
    ok, r = srv.tool("find_folders", {"name": "backroomz"})
    check("corrupt: skipped, the others searched", (True, [], False, True),
          (ok, r["found"], other in [s["root"] for s in r["searched"]],
           os.path.join(work, "fixture") in [s["root"] for s in r["searched"]]))
    check("corrupt: its file gone", False, os.path.exists(path))
    srv.close()


def slow_walk(work):
    data = os.path.join(work, "slow-data")
    slow = os.path.join(work, "slow")
    write(f"{slow}/inner/f.txt", 10)
    elsewhere = os.path.join(work, "elsewhere")
    os.makedirs(elsewhere)
    # The first listing of the folder takes 30 s, so the job outlives the 20 s wait.
    srv = Server(data, wrap=["strace", "-f", "-qq", "-o", "/dev/null", "--seccomp-bpf", "-P", slow,
                             "-e", "trace=getdents64", "-e", "inject=getdents64:delay_enter=30000000:when=1"])
    start = time.monotonic()
    ok, r = srv.tool("scan_folder", {"path": slow})
    took = time.monotonic() - start
    check("reading reply", (True, "reading", slow), (ok, r.get("status"), r.get("root")))
    check("after about 20 s", True, 19 <= took < 29)
    check("reading keys", ["bytes", "dirs", "elapsed_seconds", "files", "note", "root", "size", "status"], list(r))
    check("another folder meanwhile",
          (False, f"Zelto is already reading {slow} for an agent (a large drive takes minutes). "
                  "Call scan_folder with that path to follow it, then ask for this folder."),
          srv.tool("scan_folder", {"path": elsewhere}))
    tid = None
    # The session runs under strace: the job thread is in the traced child.
    pids = subprocess.run(["pgrep", "-P", str(srv.s.proc.pid)], capture_output=True, text=True).stdout.split()
    for pid in pids + [str(srv.s.proc.pid)]:
        for t in os.listdir(f"/proc/{pid}/task"):
            try:
                if open(f"/proc/{pid}/task/{t}/comm").read().strip() == "zelto-mcp-scan":
                    tid = t
            except OSError:
                pass
    io = subprocess.run(["ionice", "-p", tid], capture_output=True, text=True).stdout.strip() if tid else ""
    check("job thread at idle I/O priority", "idle", io)
    ok, r = srv.tool("scan_folder", {"path": slow + "/"})
    check("followed with a trailing slash: the summary", (True, slow, False),
          (ok, r.get("root"), r.get("from_saved_result")))
    check("the slot is free again", True, srv.tool("scan_folder", {"path": elsewhere})[0])
    srv.close()


def plans(work):
    data = os.path.join(work, "plan-data")
    root = os.path.join(work, "plans")
    write(f"{root}/big.bin", 3000)
    write(f"{root}/note.txt", text="n")
    os.makedirs(f"{root}/dest")
    outside = os.path.join(work, "outside")
    write(f"{outside}/o.txt", 1)
    os.symlink(outside, f"{root}/link")
    srv = Server(data)
    reloc = {"op": "relocate", "src": f"{root}/big.bin", "dst": f"{root}/dest/big.bin", "mode": "move"}
    ren = {"op": "rename", "src": f"{root}/note.txt", "new_name": "notes.txt"}

    listing = sorted(os.walk(root))
    checks_before = len(srv.events(is_check))
    raw = srv.raw("preview_plan", {"root": root, "summary": "tidy", "ops": [reloc, ren]})
    body = json.loads(raw)["result"]["structuredContent"]
    check("preview", (True, "2.9 KB", 3000, []), (body["ready"], body["total"], body["total_bytes"], body["issues"]))
    check("preview rows", [(0, "relocate", "move", 3000), (1, "rename", None, 0)],
          [(o["index"], o["kind"], o["mode"], o["bytes"]) for o in body["ops"]])
    check("preview keys in byte order", True,
          raw.find('"issues"') < raw.find('"ops"') < raw.find('"ready"') < raw.find('"total"')
          and '"bytes":3000,"dst"' in raw.replace(" ", ""))
    wait_for("the check event", lambda: len(srv.events(is_check)) == checks_before + 1)
    check("disk unchanged by a preview", listing, sorted(os.walk(root)))
    check("no journal after a preview", False, os.path.exists(os.path.join(data, "journal")) and
          any(os.listdir(os.path.join(data, "journal"))))

    outside_msg = ("outside the allowed folders: {} (sources must be inside root; destinations inside "
                   "root or a local drive; links-from-duplicates ops are not allowed)")
    refusals = [
        ("no ops", {"root": root}, "`ops` is not a list of relocate/rename ops: "),
        ("empty", {"root": root, "ops": []}, "`ops` is empty"),
        ("201 ops", {"root": root, "ops": [ren] * 201}, "at most 200 ops per plan"),
        ("no mode", {"root": root, "ops": [{k: v for k, v in reloc.items() if k != "mode"}]},
         "`ops` is not a list of relocate/rename ops: "),
        ("link op", {"root": root, "ops": [{"op": "replace_with_link", "src": f"{root}/big.bin",
                                             "hold": f"{root}/h", "target": f"{root}/note.txt"}]},
         outside_msg.format(f"{root}/big.bin")),
        ("source outside", {"root": root, "ops": [dict(reloc, src=f"{outside}/o.txt")]},
         outside_msg.format(f"{outside}/o.txt")),
        ("dot-dot", {"root": root, "ops": [dict(reloc, src=f"{root}/../outside/o.txt")]},
         outside_msg.format(f"{root}/../outside/o.txt")),
        ("through a link", {"root": root, "ops": [dict(reloc, src=f"{root}/link/o.txt")]},
         outside_msg.format(f"{root}/link/o.txt")),
        ("root a file", {"root": f"{root}/big.bin", "ops": []}, f"not a folder: {root}/big.bin"),
    ]
    for name, args, message in refusals:
        ok, text = srv.tool("preview_plan", args)
        check(f"refused: {name}", (False, True), (ok, text.startswith(message) if message.endswith(": ") else text == message))
    ok, r = srv.tool("preview_plan", {"root": root, "ops": [ren] * 200})
    check("200 ops are read", True, ok)
    for bad in ["a/b", "", ".."]:
        ok, r = srv.tool("preview_plan", {"root": root, "ops": [dict(ren, new_name=bad)]})
        check(f"new name {bad!r}: the check's issue", (True, False, [
            {"op_index": 0, "kind": "invalid_name", "path": f"{root}/note.txt"}]),
              (ok, r.get("ready") if ok else r, r.get("issues") if ok else None))
        ok, text = srv.tool("run_plan", {"root": root, "ops": [dict(ren, new_name=bad)]})
        check(f"new name {bad!r}: not run", (False, True),
              (ok, text.startswith("plan has issues, nothing was changed: [")))
    check("note.txt kept its name", True, os.path.isfile(f"{root}/note.txt"))

    # A plan with issues changes nothing and leaves no note.
    notes = os.path.join(data, "plan-notes.json")
    for name, op in [("missing source", dict(reloc, src=f"{root}/gone.bin")),
                     ("destination in /etc", dict(reloc, dst="/etc/zelto-test-big.bin"))]:
        ok, text = srv.tool("run_plan", {"root": root, "ops": [op]})
        check(f"run refused: {name}", (False, "plan has issues, nothing was changed: ["),
              (ok, text[:len("plan has issues, nothing was changed: [")]))
    check("no note after refused runs", False, os.path.exists(notes))

    ran_before = len(srv.events(lambda e: "plan_id" in dict(e) and "client" in dict(e)))
    ok, r = srv.tool("run_plan", {"root": root, "summary": "  move big  ", "ops": [reloc]})
    check("run", (True, 1, "move big"), (ok, r.get("done"), r.get("summary")))
    check("moved", (False, True), (os.path.exists(f"{root}/big.bin"), os.path.exists(f"{root}/dest/big.bin")))
    plan_id = r["plan_id"]
    note = open(notes).read()
    check("note", '{\n  "%s": {\n    "source": "mcp",\n    "client": "MCP",\n    "summary": "move big"\n  }\n}' % plan_id,
          note.rstrip("\n"))
    ran = wait_for("mcp-ran", lambda: [dict(e) for e in srv.events(lambda e: dict(e).get("plan_id") == plan_id)])
    check("mcp-ran", [{"client": "MCP", "done": 1, "plan_id": plan_id, "summary": "move big"}], ran)
    ok, h = srv.tool("history", {})
    first = h["plans"][0]
    check("history's first row", (plan_id, 1, "mcp", "MCP", "move big", True, f"{root}/big.bin"),
          (first["plan_id"], first["ops"], first["source"], first["client"], first["summary"],
           first["can_undo"], first["first"]["src"]))
    write(f"{root}/two.txt", 2)
    ok, r = srv.tool("run_plan", {"root": root, "ops": [ren, dict(ren, src=f"{root}/two.txt", new_name="2.txt")]})
    check("empty summary", f"MCP: 2 ops under {root}", r.get("summary"))
    ok, h = srv.tool("history", {"limit": 0})
    check("history limit 0", 1, len(h["plans"]))

    ok, u = srv.tool("undo_plan", {"plan_id": f"  {plan_id} "})
    check("undo", (True, {"plan_id": plan_id, "undone": 1}), (ok, u))
    check("undone event", True, bool(wait_for("undo event", lambda: [
        e for e in srv.events(lambda e: dict(e).get("undone") == 1 and dict(e).get("plan_id") == plan_id)])))
    check("undo_plan without id", (False, "`plan_id` is required"), srv.tool("undo_plan", {"plan_id": "  "}))
    srv.close()


def main():
    work = tempfile.mkdtemp()
    try:
        data, root, other, tree = find_and_scan(work)
        if tree:
            broken_trees(work, data, other, tree)
        plans(work)
        slow_walk(work)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return base.finish()


if __name__ == "__main__":
    sys.exit(main())
