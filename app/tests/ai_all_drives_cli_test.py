#!/usr/bin/env python3
"""An ai_ask request across all drives: two loop-mounted ext4 volumes (in a private mount
namespace, so they vanish with the test) are scanned whole, cached_drives lists both, and
the planner sees them merged and may move a folder from one to the other. Runs under
testsupport/keyring-session as root; without loop mounts it is skipped (exit 77).

    ai_all_drives_cli_test.py ZELTO_INVOKE FAKE_HTTP_PY
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile

if os.environ.get("ZELTO_IN_NAMESPACE") != "1":
    env = dict(os.environ, ZELTO_IN_NAMESPACE="1")
    try:
        os.execvpe("unshare", ["unshare", "-m", "--propagation", "private", "--",
                               sys.executable] + sys.argv, env)
    except OSError:
        pass
    print("skipped: no private mount namespace")
    sys.exit(77)

invoke, fake_py = sys.argv[1], sys.argv[2]
sys.path.insert(0, os.path.dirname(os.path.abspath(fake_py)))
import invoke_session as t  # noqa: E402

fake = t.load_fake(fake_py)
check = t.Checks()
write = t.write


work = tempfile.mkdtemp()
mounted = []
base, server = t.serve(fake)
try:
    r1 = os.path.join(work, "R1")
    r2 = os.path.join(work, "R2")
    for mount in (r1, r2):
        image = mount + ".img"
        os.makedirs(mount)
        with open(image, "wb") as f:
            f.truncate(16 * 1024 * 1024)
        made = subprocess.run(["mkfs.ext4", "-q", image], capture_output=True)
        if made.returncode != 0 or subprocess.run(["mount", "-o", "loop", image, mount],
                                                  capture_output=True).returncode != 0:
            print("skipped: no loop mount here")
            sys.exit(77)
        mounted.append(mount)
    for i in range(6):
        write(os.path.join(r1, "Games", "OldGame", f"data{i}.pak"), 4096)
    write(os.path.join(r1, "Games", "OldGame", "game.exe"), 8192)
    for i in range(8):
        write(os.path.join(r2, "Music", "Album", f"track{i:02}.mp3"), 3000)

    data = os.path.join(work, "data")
    s = t.Session(invoke, data, dict(os.environ, USER="zbuser"))
    s.call("ai_save", {"kind": "open_ai_compatible", "baseUrl": base, "model": "gpt-test",
                       "apiKey": "sk-test-4321"})

    def ask(all_drives):
        return s.call("ai_ask", {"prompt": "Move my old game to the other drive", "lang": "en",
                                 "all": all_drives})

    check("scanned R1", r1, s.call("scan_folder", {"root": r1}).get("reply", {}).get("root"))
    check("one drive is too few", {"code": "ai-all-needs-drives", "detail": ""},
          ask(True).get("error"))
    check("scanned R2", r2, s.call("scan_folder", {"root": r2}).get("reply", {}).get("root"))
    # A sub-folder of a drive is no drive.
    s.call("scan_folder", {"root": os.path.join(r1, "Games")})
    drives = s.call("cached_drives", {}).get("reply", [])
    check("cached_drives lists both volumes", sorted([r1, r2]), sorted(d["root"] for d in drives))

    game = os.path.join(r1, "Games", "OldGame")
    dst = os.path.join(r2, "Archive", "OldGame")
    plan = {"plan_id": "p1", "summary": "Moved across.",
            "ops": [{"op": "relocate", "mode": "move", "src": game, "dst": dst}]}

    def answer(text):
        return {"path": "/v1/chat/completions",
                "body": {"choices": [{"message": {"role": "assistant", "content": text},
                                      "finish_reason": "stop"}]}}

    t.script(fake, [answer(json.dumps(plan))])
    r = ask(True)
    reqs = t.requests(fake)
    check("one request", 1, len(reqs))
    sent = json.loads(reqs[0]["messages"][1]["content"]) if reqs else {}
    roots = [d["root"] for d in drives]
    check("scan_root of both drives", " + ".join(roots), sent.get("scan_root"))
    preview = (r.get("reply") or {}).get("preview") or {}
    check("a move between the drives",
          [{"op": "relocate", "mode": "move", "src": game, "dst": dst}],
          preview.get("plan", {}).get("ops"))
    check("nothing moved", (True, False), (os.path.isdir(game), os.path.exists(dst)))

    # The open scan (R1/Games) alone does not reach the other drive's folders.
    album = os.path.join(r2, "Music", "Album")
    plan["ops"] = [{"op": "relocate", "mode": "move", "src": album,
                    "dst": os.path.join(r1, "Album")}]
    t.script(fake, [answer(json.dumps(plan))])
    check("one scan's scope", {"code": "ai-plan-outside", "detail": album}, ask(False).get("error"))
    s.close()
finally:
    server.shutdown()
    for mount in mounted:
        subprocess.run(["umount", mount])
    shutil.rmtree(work, ignore_errors=True)

sys.exit(check.summary("ai all drives cli"))
