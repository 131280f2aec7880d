#!/usr/bin/env python3
"""ai_ask as the interface meets it, through zelto-invoke --session inside a real keyring
(run under testsupport/keyring-session), against a fake provider on 127.0.0.1 scripted
round by round. The scanned folder is .../home/zbuser and USER is zbuser.

    ai_ask_cli_test.py ZELTO_INVOKE FAKE_HTTP_PY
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
Session = t.Session

work = tempfile.mkdtemp()
base, server = t.serve(fake)
try:
    home = os.path.join(work, "home")
    root = os.path.join(home, "zbuser")
    masked_root = os.path.join(home, "{USER}")

    for i in range(6):
        write(os.path.join(root, "Games", "OldGame", f"data{i}.pak"), 4096)
    write(os.path.join(root, "Games", "OldGame", "game.exe"), 8192)
    for i in range(8):
        write(os.path.join(root, "ZBUSER", f"track{i:02}.mp3"), 3000)
    for i in range(3):
        write(os.path.join(root, f"IMG_{i:04}.jpg"), 100)
    write(os.path.join(root, "Screenshot 1.png"), 50)
    write(os.path.join(home, "zbuserX", "stuff", "a.txt"), 10)
    write(os.path.join(work, "outside", "secret.txt"), 10)
    os.symlink(os.path.join(work, "outside"), os.path.join(root, "link"))

    env = dict(os.environ, USER="zbuser")
    data = os.path.join(work, "data")
    s = Session(invoke, data, env)

    r = s.call("ai_ask", {"prompt": "tidy", "lang": "en", "all": False})
    check("no scan: scan-needed", {"code": "scan-needed", "detail": ""}, r.get("error"))

    r = s.call("ai_save", {"kind": "open_ai_compatible", "baseUrl": base, "model": "gpt-test",
                           "apiKey": "sk-test-4321"})
    check("saved", True, "reply" in r)
    r = s.call("scan_folder", {"root": root})
    check("scanned", root, r.get("reply", {}).get("root"))

    def script(replies):
        t.script(fake, replies)

    def requests():
        return t.requests(fake)

    def chat(message):
        return {"path": "/v1/chat/completions",
                "body": {"choices": [{"message": message, "finish_reason": "stop"}]}}

    def calls(*names):
        return chat({"role": "assistant", "content": None, "tool_calls": [
            {"type": "function", "function": {"name": n, "arguments": "{}"}} for n in names]})

    def text(content):
        return chat({"role": "assistant", "content": content})

    def plan(*ops):
        return json.dumps({"plan_id": "p1", "summary": "Tidied.", "ops": list(ops)})

    def ask(prompt="Move my old game to Archive"):
        return s.call("ai_ask", {"prompt": prompt, "lang": "en", "all": False})

    # Two rounds: find_dirs and drives without ids, then a plan written with {USER}.
    game = os.path.join(masked_root, "Games", "OldGame")
    script([calls("find_dirs", "drives"),
            text(plan({"op": "relocate", "mode": "move", "src": game,
                       "dst": os.path.join(masked_root, "Archive", "OldGame")}))])
    r = ask()
    reqs = requests()
    check("two requests", 2, len(reqs))
    first = reqs[0]
    check("four tools", ["find_dirs", "folder_info", "list_children", "drives"],
          [t["function"]["name"] for t in first["tools"]])
    check("drives schema", {"type": "object", "properties": {}},
          first["tools"][3]["function"]["parameters"])
    check("tool_choice auto", "auto", first["tool_choice"])
    check("system first", "system", first["messages"][0]["role"])
    raw_input = first["messages"][1]["content"]
    parsed = json.loads(raw_input)
    check("input is compact and key-sorted",
          json.dumps(parsed, separators=(",", ":"), sort_keys=True, ensure_ascii=False), raw_input)
    check("scan_root masked", masked_root, parsed["scan_root"])
    check("reply language", "en", parsed["reply_language"])
    shelves = {t["type"]: t for t in parsed.get("loose_files", {}).get("types", [])}
    check("loose images", 4, shelves.get("images", {}).get("count"))
    check("name starts", [["img", 3], ["screenshot", 1]],
          shelves.get("images", {}).get("common_name_starts"))
    second = reqs[1]
    assistant = second["messages"][2]
    check("assistant ids", ["call_0", "call_1"], [c["id"] for c in assistant["tool_calls"]])
    check("assistant types", ["function", "function"], [c["type"] for c in assistant["tool_calls"]])
    results = [m for m in second["messages"] if m["role"] == "tool"]
    check("two results", ["call_0", "call_1"], [m["tool_call_id"] for m in results])
    check("no name on OpenAI results", False, any("name" in m for m in results))
    found = json.loads(results[0]["content"])
    check("find_dirs knows ZBUSER", True,
          any(f["path"] == os.path.join(masked_root, "ZBUSER") for f in found["folders"]))
    bodies = [e["body"] for e in fake.SCRIPT.entries()]
    check("zbuser in no request", [False, False], ["zbuser" in b for b in bodies])
    check("ZBUSER stays", True, "ZBUSER" in bodies[1])
    answer = r.get("reply", {})
    check("tools used", ["find_dirs", "drives"], answer.get("tools_used"))
    preview = answer.get("preview") or {}
    check("plan id", True, str(preview.get("plan", {}).get("plan_id", "")).startswith("pln_"))
    check("real source", os.path.join(root, "Games", "OldGame"),
          preview.get("plan", {}).get("ops", [{}])[0].get("src"))
    check("text", "Tidied.", answer.get("text"))
    check("refusal", None, answer.get("refusal"))
    check("disk unchanged", [True, False],
          [os.path.isdir(os.path.join(root, "Games", "OldGame")),
           os.path.exists(os.path.join(root, "Archive"))])

    # Declined: exactly the refused answer.
    script([text(json.dumps({"plan_id": "p", "summary": "Nothing to do.", "ops": [],
                             "declined": ["delete"]}))])
    r = ask("Delete my old games")
    check("declined answer",
          '{"text":"Nothing to do.","preview":null,"confidences":[],"preset":null,'
          '"tools_used":[],"refusal":{"reasons":["delete"],"windows_made":false}}',
          t.compact(r.get("reply")))

    # Plans that leave the scanned folder.
    outside_cases = [
        ("source outside", {"op": "relocate", "mode": "move",
                            "src": os.path.join(work, "outside", "secret.txt"),
                            "dst": os.path.join(masked_root, "s.txt")},
         os.path.join(work, "outside", "secret.txt")),
        ("link replacement", {"op": "replace_with_link", "src": game,
                              "hold": os.path.join(masked_root, "h"),
                              "target": os.path.join(masked_root, "t")},
         os.path.join(root, "Games", "OldGame")),
        ("dot-dot destination", {"op": "relocate", "mode": "move", "src": game,
                                 "dst": os.path.join(masked_root, "..", "x")},
         os.path.join(root, "..", "x")),
        ("sibling", {"op": "relocate", "mode": "move",
                     "src": os.path.join(home, "{USER}X", "stuff"),
                     "dst": os.path.join(masked_root, "stuff")},
         os.path.join(home, "zbuserX", "stuff")),
        ("through a link", {"op": "relocate", "mode": "move",
                            "src": os.path.join(masked_root, "link", "secret.txt"),
                            "dst": os.path.join(masked_root, "secret.txt")},
         os.path.join(root, "link", "secret.txt")),
    ]
    for name, op, path in outside_cases:
        script([text(plan(op))])
        r = ask()
        check("outside: " + name, {"code": "ai-plan-outside", "detail": path}, r.get("error"))
    # A new name that is no plain name is the check's to judge: shown, never run.
    for new_name in ["..", "a/b", ""]:
        script([text(plan({"op": "rename", "src": os.path.join(masked_root, "ZBUSER"),
                           "new_name": new_name}))])
        issues = ((ask().get("reply") or {}).get("preview") or {}).get("issues")
        check("rename to " + repr(new_name),
              [{"op_index": 0, "kind": "invalid_name", "path": os.path.join(root, "ZBUSER")}], issues)
    check("nothing moved", True, os.path.isfile(os.path.join(work, "outside", "secret.txt")))

    # A first round refused for its tools: one plain request, no tools used.
    script([{"path": "/v1/chat/completions", "status": 400,
             "body": {"error": {"message": "Tools are not supported by this model"}}},
            text(plan())])
    r = ask()
    reqs = requests()
    check("fallback: two requests", 2, len(reqs))
    check("fallback: plain request", False, "tools" in reqs[1])
    check("fallback: answer", ([], "Tidied."),
          (r.get("reply", {}).get("tools_used"), r.get("reply", {}).get("text")))

    # Thirteen calls in one round: the thirteenth is answered with an error, not run.
    script([calls(*(["drives"] * 13)), text(plan())])
    r = ask()
    reqs = requests()
    results = [m for m in reqs[1]["messages"] if m["role"] == "tool"]
    check("13 results", 13, len(results))
    check("13th is an error", {"error": "too many tool calls in one round"},
          json.loads(results[12]["content"]))
    check("12 tools used", 12, len(r.get("reply", {}).get("tools_used", [])))

    # Endless calls: seven requests, the last forbids calls, the note comes before it.
    script([calls("drives")] * 7)
    r = ask()
    reqs = requests()
    check("seven requests", 7, len(reqs))
    check("last tool_choice none", "none", reqs[6]["tool_choice"])
    check("earlier tool_choice auto", ["auto"] * 6, [q["tool_choice"] for q in reqs[:6]])
    check("last still lists tools", 4, len(reqs[6]["tools"]))
    note = "Tool budget used up. Reply now with the plan JSON, using what you already have."
    check("note last in the seventh", {"role": "user", "content": note}, reqs[6]["messages"][-1])
    check("no note before", False, any(m.get("content") == note for m in reqs[5]["messages"]))
    check("empty answer", ("", ["drives"] * 6, None),
          (r.get("reply", {}).get("text"), r.get("reply", {}).get("tools_used"),
           r.get("reply", {}).get("preview")))

    # A server failure.
    script([{"path": "/v1/chat/completions", "status": 500,
             "body": {"error": {"message": "boom"}}}])
    r = ask()
    check("500", {"code": "ai-failed", "detail": "HTTP 500: boom"}, r.get("error"))

    # Anthropic's refusal.
    s.call("ai_save", {"kind": "anthropic", "baseUrl": base, "model": "claude-sonnet-5-5",
                       "apiKey": "sk-ant-4321"})
    script([{"path": "/v1/messages", "body": {"content": [], "stop_reason": "refusal",
                                               "stop_details": {"category": "cyber"}}}])
    r = ask()
    check("anthropic refusal", {"code": "ai-refused", "detail": "cyber"}, r.get("error"))
    check("anthropic offers tools", 4, len(requests()[0].get("tools", [])))

    # Ollama: one plain request with the table input.
    s.call("ai_save", {"kind": "ollama", "baseUrl": base, "model": "llama-test", "apiKey": None})
    script([{"path": "/api/chat", "body": {"message": {"role": "assistant", "content": plan()}}}])
    r = ask()
    reqs = requests()
    check("ollama: one request", 1, len(reqs))
    table = reqs[0]["messages"][1]["content"]
    check("ollama: table input",
          "request: Move my old game to Archive\nreply_language: en\ntoday: ",
          table[:table.index("today: ") + 7])
    check("ollama: masked root", True, f"\nscan_root: {masked_root}\n" in table)
    check("ollama: no tools", False, "tools" in reqs[0])
    check("ollama: answer", "Tidied.", r.get("reply", {}).get("text"))

    # Without a key.
    s.call("ai_save", {"kind": "open_ai_compatible", "baseUrl": base, "model": "gpt-test",
                       "apiKey": "   "})
    script([text(plan())])
    r = ask()
    check("no key", {"code": "ai-not-connected", "detail": ""}, r.get("error"))
    check("no key: nothing sent", 0, len(requests()))

    s.close()
finally:
    server.shutdown()
    shutil.rmtree(work, ignore_errors=True)

sys.exit(check.summary("ai ask cli"))
