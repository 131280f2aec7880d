#!/usr/bin/env python3
"""The judging model choosing a preset for an ai_ask request, and rename_ai filling a naming
rule's AI fields, through zelto-invoke --session inside a real keyring (run under
testsupport/keyring-session) against a fake provider on 127.0.0.1. The scanned folder is
.../home/zbuser and USER is zbuser.

    ai_judge_cli_test.py ZELTO_INVOKE FAKE_HTTP_PY
"""

import json
import os
import shutil
import sys
import tempfile

invoke, fake_py = sys.argv[1], sys.argv[2]
sys.path.insert(0, os.path.dirname(os.path.abspath(fake_py)))
import invoke_session as t  # noqa: E402

fake = t.load_fake(fake_py)
check = t.Checks()
write = t.write

PRESETS = {
    "tidy-loose": "Tidy the files lying loose in the scanned folder (for example hundreds of "
                  "downloaded images): put them into a few new folders inside it by file type, "
                  "and group files whose names start alike.",
    "idle-games": "Move games that have not been played for a long time to another drive and "
                  "leave a link, so launchers still start them.",
    "idle-media": "Move films, shows, videos and music that have not been opened for a long "
                  "time to another drive.",
    "idle-dev": "Move development projects that have not been touched for a long time to "
                "another drive and leave a link, so tools keep working.",
    "archive-work": "Archive old work documents to another drive with a verified copy.",
    "protect-photos": "Move photo folders to another drive with a verified copy, because photos "
                      "cannot be recreated.",
    "free-space": "Free up space on a full drive by moving its largest folders to another "
                  "drive, each with the method that suits its purpose.",
    "link-library": "Build one library folder that links to every purpose folder, without "
                    "moving any data.",
    "none": "None of these fits what the user asked for.",
}
QIV_NONE_EN = "No preset matches that request. Pick one from the presets below."


work = tempfile.mkdtemp()
base, server = t.serve(fake)
try:
    home = os.path.join(work, "home")
    root = os.path.join(home, "zbuser")
    masked_root = os.path.join(home, "{USER}")
    for i in range(6):
        write(os.path.join(root, "Games", "OldGame", f"data{i}.pak"), 4096)
    write(os.path.join(root, "Games", "OldGame", "game.exe"), 8192)
    for i in range(3):
        write(os.path.join(root, f"IMG_{i:04}.jpg"), 100)
    write(os.path.join(root, "notes.txt"), 10)

    env = dict(os.environ, USER="zbuser")
    data = os.path.join(work, "data")
    os.makedirs(data)
    with open(os.path.join(data, "presets.json"), "w") as f:
        f.write('{"idle_days": 30, "min_bytes": 1073741824}')
    s = t.Session(invoke, data, env)
    check("scanned", root, s.call("scan_folder", {"root": root}).get("reply", {}).get("root"))
    r = s.call("ai_save", {"kind": "qiv", "baseUrl": base, "model": "qiv-test",
                           "apiKey": "qk-test-4321"})
    check("judge saved", True, "reply" in r)

    def judged(choice):
        return {"path": "/v1/quarnelix", "body": {"answers": {"preset": {
            "type": "choice", "choice": choice, "confidence": 0.9}}, "model": "qiv-1"}}

    def ask(prompt="  Delete my old games  ", lang="en"):
        args = {"prompt": prompt, "all": False}
        if lang is not None:
            args["lang"] = lang
        return s.call("ai_ask", args)

    # One request with the single choice question and the key-sorted, masked state.
    t.script(fake, [judged("none")])
    r = ask()
    entries = fake.SCRIPT.entries()
    check("one request", 1, len(entries))
    check("to the judging path", "/v1/quarnelix", entries[0]["path"])
    body = json.loads(entries[0]["body"])
    check("compact and key-sorted body",
          json.dumps(body, separators=(",", ":"), sort_keys=True, ensure_ascii=False),
          entries[0]["body"])
    check("one question", ["preset"], list(body["questions"]))
    q = body["questions"]["preset"]
    check("choice", "choice", q["type"])
    check("instructions",
          "The field `request` is what the user asked the disk organizer to do, in their own "
          "language. Choose the one clean-up plan that does what they asked.",
          q["instructions"])
    check("the eight presets and none", PRESETS, q["criteria"])
    state = body["state"]
    check("state members", ["drives", "idle_days_threshold", "loose_files", "min_folder_gb",
                            "purpose_gb", "request", "scanned", "target"], list(state))
    check("request trimmed", "Delete my old games", state["request"])
    check("scanned masked", masked_root, state["scanned"])
    check("idle days from presets.json", 30, state["idle_days_threshold"])
    check("min folder", 1.0, state["min_folder_gb"])
    check("drives", True, 1 <= len(state["drives"]) <= 8 and all(
        list(d) == ["drive", "free_gb", "total_gb"] for d in state["drives"]))
    check("target is a drive's Zelto folder or none", True,
          state["target"] is None or state["target"].endswith("/Zelto"))
    check("games counted", True, "game" in state["purpose_gb"])
    check("loose files", {"count": 4, "images": 3}, state["loose_files"])
    check("no user name sent", False, "zbuser" in entries[0]["body"])
    check("bearer key", "Bearer qk-test-4321",
          dict((n.lower(), v) for n, v in entries[0]["headers"]).get("authorization"))
    none_answer = {"text": QIV_NONE_EN, "preview": None, "confidences": [], "preset": None,
                   "tools_used": [], "refusal": {"reasons": ["delete"], "windows_made": False}}
    check("none answer", t.compact(none_answer), t.compact(r.get("reply")))

    t.script(fake, [judged("not-a-preset")])
    check("unknown id answers none", t.compact(none_answer), t.compact(ask().get("reply")))
    t.script(fake, [judged("IDLE-GAMES")])
    check("ids are exact", QIV_NONE_EN, ask().get("reply", {}).get("text"))
    t.script(fake, [{"path": "/v1/quarnelix", "body": {"answers": {}}}])
    check("no answer is none", QIV_NONE_EN, ask().get("reply", {}).get("text"))
    t.script(fake, [judged("none")])
    r = ask("move old games", lang=None)
    check("Korean by default, no refusal",
          ("요청에 맞는 프리셋이 없습니다. 아래 프리셋 중에서 골라 주세요.", None),
          (r.get("reply", {}).get("text"), r.get("reply", {}).get("refusal")))
    t.script(fake, [judged("idle-games")])
    # The chosen preset is run: the fixture's game was just written and is far below 1 GiB.
    r = ask().get("reply", {})
    check("a chosen preset's run",
          ("idle-games", "Move idle games — No folders match the conditions.", None, None),
          (r.get("preset"), r.get("text"), r.get("preview"), r.get("refusal")))
    t.script(fake, [{"path": "/v1/quarnelix", "status": 503,
                     "body": {"error": {"message": "overloaded"}}}])
    check("503", {"code": "ai-failed", "detail": "HTTP 503: overloaded (busy, try again)"},
          ask().get("error"))

    # rename_ai: 250 files and 3 folders; the folders sort first and are dropped.
    names_dir = os.path.join(work, "names")
    for i in range(250):
        write(os.path.join(names_dir, f"f{i:03}.txt"), 1)
    for d in ("d1", "d2", "d3"):
        os.makedirs(os.path.join(names_dir, d))

    def rename_ai(template="{ai:subject} {ai:subject}", folder=names_dir, lang="de"):
        return s.call("rename_ai", {"folder": folder, "template": template, "lang": lang})

    check("judging model can't name", {"code": "rename-ai-qiv", "detail": ""},
          rename_ai().get("error"))
    s.call("ai_save", {"kind": "open_ai_compatible", "baseUrl": base, "model": "gpt-test",
                       "apiKey": "sk-test-4321"})

    def chat(content, status=200):
        return {"path": "/v1/chat/completions", "status": status,
                "body": {"choices": [{"message": {"role": "assistant", "content": content},
                                      "finish_reason": "stop"}]}}

    values = {"files": [{"i": 3, "subject": "  Q3   report "},
                        {"i": "4", "name": "f004.txt", "subject": "a/b"},
                        {"i": 0, "subject": "   "}]}
    t.script(fake, [chat("Here you go: " + json.dumps(values))])
    r = rename_ai()
    reqs = t.requests(fake)
    check("one naming request", 1, len(reqs))
    system = reqs[0]["messages"][0]["content"]
    check("subject asked once", True,
          'each field: "subject". ' in system and
          system.endswith('{"files": [{"i": <index>, "subject": "..."}]}'))
    check("reply language", True, "Write values in Deutsch, 1 to 4 words" in system)
    check("the first 200 names, compact",
          t.compact({"files": [{"i": i, "name": f"f{i:03}.txt"} for i in range(200)]}),
          reqs[0]["messages"][1]["content"])
    check("values by file name", '{"f003.txt":{"subject":"Q3 report"},"f004.txt":{"subject":"ab"}}',
          t.compact(r.get("reply")))

    # The batch-rename dialog feeds them to the preview, which finds them by name.
    r = s.call("rename_preview", {"folder": names_dir, "category": "other",
                                  "template": "{ai:subject}.{ext}", "aiValues": r.get("reply")})
    ops = (r.get("reply", {}).get("preview") or {}).get("plan", {}).get("ops", [])
    check("preview renames by the AI's values",
          [{"op": "rename", "src": os.path.join(names_dir, "f003.txt"), "new_name": "Q3 report.txt"},
           {"op": "rename", "src": os.path.join(names_dir, "f004.txt"), "new_name": "ab.txt"}],
          ops)

    errors = [
        ("no ai field", lambda: rename_ai("{date:yyyy}"), "rename-ai-no-field", ""),
        ("a bad rule", lambda: rename_ai("{ai:"), "rename-bad-template", None),
        ("a missing folder", lambda: rename_ai(folder=os.path.join(work, "gone")), "scan-failed",
         None),
    ]
    for name, call, code, detail in errors:
        t.script(fake, [])
        err = call().get("error") or {}
        check(name, code, err.get("code"))
        if detail is not None:
            check(name + ": detail", detail, err.get("detail"))
        check(name + ": nothing sent", 0, len(fake.SCRIPT.entries()))
    t.script(fake, [chat("Sorry, I can't tell from the names.")])
    check("a reply without JSON", {"code": "rename-ai-none", "detail": ""}, rename_ai().get("error"))
    t.script(fake, [chat(json.dumps({"files": []}))])
    check("no usable values", {}, rename_ai().get("reply"))
    t.script(fake, [{"path": "/v1/chat/completions", "status": 503,
                     "body": {"error": {"message": "overloaded"}}}])
    check("503 naming", {"code": "ai-failed", "detail": "HTTP 503: overloaded (busy, try again)"},
          rename_ai().get("error"))
    s.close()
finally:
    server.shutdown()
    shutil.rmtree(work, ignore_errors=True)

sys.exit(check.summary("ai judge cli"))
