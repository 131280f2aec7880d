#!/usr/bin/env python3
"""The material exchange's commands as zelto-invoke meets them, against the offline
exchange (ZELTO_VESKARO_URL=mock): the meta reply, the demo board and its file, posting,
refusals, deleting, a damaged board and twenty posts at once in one session.

    share_cli_test.py ZELTO_INVOKE
"""

import json
import os
import shutil
import stat
import subprocess
import sys
import tempfile

invoke = sys.argv[1]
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
data = os.path.join(work, "data")
board = os.path.join(data, "share-mock.json")
mine_file = os.path.join(data, "shares-mine.json")


def run(cmd, args, url="mock"):
    env = dict(os.environ)
    env.pop("ZELTO_VESKARO_URL", None)
    if url is not None:
        env["ZELTO_VESKARO_URL"] = url
    p = subprocess.run([invoke, "--data-dir", data, cmd, json.dumps(args)], capture_output=True,
                       text=True, env=env, timeout=120)
    out = p.stdout.strip()
    return p.returncode, (json.loads(out) if out else None)


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def error_of(cmd, args):
    rc, reply = run(cmd, args)
    return reply if rc == 1 else ("not refused", rc, reply)


try:
    # ---- share_meta ----------------------------------------------------------------------
    rc, meta = run("share_meta", {"lang": "de-AT"})
    check("meta members", ["nickname_suggestion", "contact_methods", "base", "my_posts"],
          list(meta))
    check("de methods", ["telegram", "signal", "threema", "email", "whats_app", "matrix",
                         "kakao_talk", "line", "we_chat", "qq", "discord", "google_chat",
                         "messenger"], [m["id"] for m in meta["contact_methods"]])
    check("method row", {"id": "threema", "label": "Threema", "input_kind": "handle",
                         "example": "ABCD1234"}, meta["contact_methods"][2])
    de_words = ("Flinker Munterer Froher Kluger Mutiger Ruhiger Sanfter Heiterer Wacher Lustiger "
                "Freundlicher Tapferer Gemuetlicher Heller Kuehner Schlauer Geduldiger Neugieriger "
                "Sonniger Leiser Fleissiger Goldener Silberner Treuer Freier Bunter").split()
    check("de nickname", True, any(meta["nickname_suggestion"].startswith(w) for w in de_words))
    check("mock base", "mock", meta["base"])
    check("no posts", [], meta["my_posts"])
    check("meta writes nothing", False, os.path.exists(data))
    for url, want in [(None, "live"), ("   ", "live"), ("HTTPS://x", "mock"), ("ftp://x", "mock"),
                      ("  https://example.org/api//  ", "live")]:
        check(f"base for {url!r}", want, run("share_meta", {}, url)[1]["base"])

    # ---- the demo board ------------------------------------------------------------------
    rc, page = run("share_list", {"query": {}})
    check("nine demo posts", 9, len(page["items"]))
    times = [p["created_at"] for p in page["items"]]
    check("newest first", sorted(times, reverse=True), times)
    check("last page", None, page["next"])
    check("board mode", 0o600, stat.S_IMODE(os.stat(board).st_mode))
    text = read(board)
    check("board layout", True, text.startswith('{\n  "format": 1,\n  "posts": [\n    {\n      "post": {\n        "id": "d-1'))
    check("no line break at the end", "}", text[-1])
    digests_ok = True
    store = json.loads(text)
    for s in store["posts"]:
        for f in (s["post"]["folder"] or {"files": []})["files"]:
            b3 = subprocess.run(["b3sum", "--no-names"], input=f["path"].encode(),
                                capture_output=True).stdout.decode().strip()
            digests_ok &= f["hash"] == "blake3:" + b3
    check("demo digests are b3sum of the path", True, digests_ok)
    rc, page = run("share_list", {"query": {"kind": "want", "lang": "KO"}})
    check("filtered", ["d-2p8r3t"], [p["id"] for p in page["items"]])

    # ---- posting ----------------------------------------------------------------------
    offer = {"kind": "offer", "nickname": " CalmOtter12 ", "title": "  City   maps ",
             "tags": "a, #a, A ,,b", "category": "work",
             "folder": {"name": "Maps", "files": [{"path": "north/a.png", "bytes": 5}],
                        "file_count": 1, "total_bytes": 5, "truncated": False, "skipped": 0},
             "contacts": [{"method": "telegram", "value": ""},
                          {"method": "telegram", "value": "john_doe"},
                          {"method": "telegram", "value": "@john_doe"}]}
    rc, posted = run("share_post", {"input": offer, "lang": "en"})
    check("posted", (0, ["id", "url", "kept"], True), (rc, list(posted), posted["kept"]))
    rc, post = run("share_get", {"id": posted["id"]})
    check("one contact", [{"method": "telegram", "value": "@john_doe"}], post["contacts"])
    check("tags", ["a", "b"], post["tags"])
    check("title", "City maps", post["title"])
    check("no hash key", {"path": "north/a.png", "bytes": 5}, post["folder"]["files"][0])
    own = json.loads(read(mine_file))
    mock_token = [s for s in json.loads(read(board))["posts"]
                  if s["post"]["id"] == posted["id"]][0]["delete_token"]
    check("own entry", (posted["id"], "City maps", mock_token),
          (own[0]["id"], own[0]["title"], own[0]["delete_token"]))
    check("mine mode", 0o600, stat.S_IMODE(os.stat(mine_file).st_mode))
    rc, meta = run("share_meta", {})
    check("my posts without token", [{"id": posted["id"], "kind": "offer", "title": "City maps",
                                      "created_at": own[0]["created_at"], "url": posted["url"]}],
          meta["my_posts"])

    before = read(board)
    refusals = [
        ({"title": " "}, "title:empty"),
        ({"nickname": "x"}, "nickname:format"),
        ({"contacts": [{"method": "email", "value": " "}]}, "contacts:required"),
        ({"contacts": [{"method": "email", "value": ""}, {"method": "email", "value": "bad"}]},
         "contacts.1:format"),
        ({"contacts": [{"method": "Email", "value": "a@b.cd"}]}, "contacts.0:format"),
        ({"contacts": [{"method": "email", "value": ""}, {"method": "viber", "value": "x"}]},
         "contacts.1:phone"),
        ({"contacts": [{"method": "telegram", "value": "http://t.me/x"}]}, "contacts.0:url_scheme"),
        ({"contacts": [{"method": "telegram", "value": "https://x.org/x"}]},
         "contacts.0:url_domain"),
        ({"contacts": [{"method": "whats_app", "value": "+49 151 12345678"}]}, "contacts.0:phone"),
        ({"contacts": [{"method": "discord", "value": "x" * 65}]}, "contacts.0:too_long"),
        ({"contacts": [{"method": "email", "value": "a@b.cd"}] * 5}, "contacts:too_many"),
        ({"tags": ",".join(str(i) for i in range(9))}, "tags:too_many"),
        ({"category": "Work"}, "category:format"),
        ({"folder": None}, "folder:required"),
        ({"folder": dict(offer["folder"], files=[{"path": "../x", "bytes": 1}])},
         "folder.files:format"),
    ]
    for change, want in refusals:
        err = error_of("share_post", {"input": dict(offer, **change)})
        check(f"refused {want}", {"code": "share-invalid", "detail": want}, err)
    check("refusals leave the board", before, read(board))

    # ---- deleting ----------------------------------------------------------------------
    rc, left = run("share_delete", {"id": posted["id"]})
    check("deleted", (0, []), (rc, left))
    check("gone from the board", [], [s for s in json.loads(read(board))["posts"]
                                      if s["post"]["id"] == posted["id"]])
    check("gone from mine", "[]", read(mine_file))
    check("then not mine", {"code": "share-not-mine", "detail": posted["id"]},
          error_of("share_delete", {"id": posted["id"]}))
    check("get after delete", {"code": "share-not-found", "detail": ""},
          error_of("share_get", {"id": posted["id"]}))
    rc, posted = run("share_post", {"input": offer})
    own = json.loads(read(mine_file))
    own[0]["delete_token"] = "0" * 32
    with open(mine_file, "w") as f:
        json.dump(own, f)
    check("changed token", {"code": "share-rejected",
                            "detail": "403 bad_token: delete token does not match"},
          error_of("share_delete", {"id": posted["id"]}))
    check("entry kept", [posted["id"]], [p["id"] for p in json.loads(read(mine_file))])
    check("report", (0, None), run("share_report", {"id": "d-1k4m7q", "reason": " spam "}))
    check("report reason", {"code": "share-invalid", "detail": "reason:empty"},
          error_of("share_report", {"id": "d-1k4m7q", "reason": "  "}))

    whole = read(board)
    with open(board, "w") as f:
        f.write(whole[: len(whole) // 2])
    cut = read(board)
    err = error_of("share_list", {"query": {}})
    check("cut-off board", ("share-bad-response", True),
          (err.get("code"), err.get("detail", "").startswith(board + ": ")))
    check("cut-off board untouched", cut, read(board))
    with open(board, "w") as f:
        f.write(whole)

    # ---- twenty posts at once ------------------------------------------------------------
    with open(mine_file, "w") as f:
        f.write("garbage")
    env = dict(os.environ, ZELTO_VESKARO_URL="mock")
    lines = "".join(json.dumps({"id": i, "cmd": "share_post",
                                "args": {"input": dict(offer, title=f"Post {i}")}}) + "\n"
                    for i in range(20))
    p = subprocess.run([invoke, "--data-dir", data, "--session"], input=lines, text=True,
                       capture_output=True, env=env, timeout=300)
    replies = [json.loads(l) for l in p.stdout.splitlines() if l.startswith('{"id"')]
    check("twenty replies", 20, sum(1 for r in replies if "reply" in r and r["reply"]["kept"]))
    posts_now = json.loads(read(board))["posts"]
    check("twenty more posts", 10 + 20, len(posts_now))
    own = json.loads(read(mine_file))
    check("twenty own entries", 20, len(own))
    tokens = {s["post"]["id"]: s["delete_token"] for s in posts_now}
    check("every token is the board's", True, all(tokens.get(o["id"]) == o["delete_token"]
                                                  for o in own))
    check("garbage kept aside", "garbage", read(mine_file + ".bad"))

    # ---- ten processes, three posts each, on one data folder ---------------------------
    before = len(posts_now)
    lines = lambda n: "".join(json.dumps({"id": i, "cmd": "share_post", "args": {
        "input": dict(offer, title=f"Process {n} post {i}")}}) + "\n" for i in range(3))
    procs = [subprocess.Popen([invoke, "--data-dir", data, "--session"], stdin=subprocess.PIPE,
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                              env=env) for _ in range(10)]
    for n, proc in enumerate(procs):
        proc.stdin.write(lines(n))
        proc.stdin.close()
    kept = 0
    for proc in procs:
        out = proc.stdout.read()
        proc.wait(timeout=300)
        kept += sum(1 for l in out.splitlines()
                    if l.startswith('{"id"') and (json.loads(l).get("reply") or {}).get("kept"))
    check("thirty replies kept", 30, kept)
    posts_now = json.loads(read(board))["posts"]
    check("every post on the board", before + 30, len(posts_now))
    own = json.loads(read(mine_file))
    check("every delete token kept", 20 + 30, len(own))
    tokens = {s["post"]["id"]: s["delete_token"] for s in posts_now}
    check("every kept token is the board's", True,
          all(tokens.get(o["id"]) == o["delete_token"] for o in own))
finally:
    shutil.rmtree(work, ignore_errors=True)

print(f"share cli: {passed} passed, {failed} failed")
sys.exit(1 if failed else 0)
