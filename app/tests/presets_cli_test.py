#!/usr/bin/env python3
"""Presets and scheduled tidy-ups as the interface meets them, in one zelto-invoke --session
inside a real keyring (testsupport/keyring-session) and a private mount namespace: a
fixture of albums untouched for 200 days, a loop-mounted ext4 volume as the schedule's
target, and the judging model's fake on 127.0.0.1. Without loop mounts it is skipped (77).

    presets_cli_test.py ZELTO_INVOKE FAKE_HTTP_PY
"""

import hashlib
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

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

KEYS = ["id", "preset", "root", "every", "idle_days", "min_bytes", "target", "library",
        "images_only", "lang", "next_at", "last", "night_only", "postponed"]
PRESET_IDS = ["tidy-loose", "idle-games", "idle-media", "idle-dev", "archive-work",
              "protect-photos", "free-space", "link-library"]


def fnv1a(text):
    h = 0xcbf29ce484222325
    for b in text.encode():
        h = ((h ^ b) * 0x100000001b3) & 0xFFFFFFFFFFFFFFFF
    return h


def manifest(top):
    out = {}
    for d, _, files in os.walk(top):
        for name in files:
            p = os.path.join(d, name)
            with open(p, "rb") as f:
                out[os.path.relpath(p, top)] = hashlib.sha256(f.read()).hexdigest()
    return out


def age(top, days):
    """Every file and folder below `top` (itself included) last changed `days` ago."""
    when = time.time() - days * 86400
    for d, dirs, files in os.walk(top, topdown=False):
        for name in files + dirs:
            os.utime(os.path.join(d, name), (when, when), follow_symlinks=False)
        os.utime(d, (when, when))


work = tempfile.mkdtemp()
mount = os.path.join(work, "vol")
mounted = False
base, server = t.serve(fake)
try:
    image = mount + ".img"
    os.makedirs(mount)
    with open(image, "wb") as f:
        f.truncate(32 * 1024 * 1024)
    if subprocess.run(["mkfs.ext4", "-q", image], capture_output=True).returncode != 0 or \
            subprocess.run(["mount", "-o", "loop", image, mount],
                           capture_output=True).returncode != 0:
        print("skipped: no loop mount here")
        sys.exit(77)
    mounted = True

    home = os.path.join(work, "home")
    root = os.path.join(home, "zbuser")
    for album, tracks in (("Albums A", 9), ("Albums B", 8)):
        for i in range(tracks):
            write(os.path.join(root, album, f"track{i:02}.mp3"), 5000 + i)
    age(root, 200)
    music_name = "Music"  # "cat-music" in English

    data = os.path.join(work, "data")
    s = t.Session(invoke, data, dict(os.environ, USER="zbuser"))
    # Before any map the presets are listed all the same, with nothing counted.
    unscanned = s.call("preset_list", {"lang": "en"})
    check("without a map: the presets, uncounted",
          [[i, None] for i in PRESET_IDS],
          [[p["id"], p["candidates"]] for p in unscanned.get("reply", {}).get("presets", [])])
    check("without a map: the variables", True, "idle_days" in unscanned.get("reply", {}).get("vars", {}))
    check("scanned", root, s.call("scan_folder", {"root": root}).get("reply", {}).get("root"))

    # ---- presets -----------------------------------------------------------------------
    listed = s.call("preset_list", {"lang": "en"}).get("reply", {})
    presets = listed.get("presets", [])
    check("eight presets in order", PRESET_IDS, [p["id"] for p in presets])
    check("entry keys", ["id", "purposes", "idle_only", "uses_library", "loose", "candidates"],
          list(presets[0]) if presets else None)
    check("uses_library only for link-library", ["link-library"],
          [p["id"] for p in presets if p["uses_library"]])
    check("vars keys", ["idle_days", "min_bytes", "target", "library", "purpose_names",
                        "loose_images_only", "shelf_names"], list(listed.get("vars", {})))

    target_a = os.path.join(mount, "Zelto")
    r = s.call("preset_run", {"input": {"id": "idle-media", "judge": False, "idle_days": 30,
                                        "min_gb": 1.5, "target": target_a}, "lang": "en"})
    answer = r.get("reply", {})
    check("answer keys", ["text", "preview", "confidences", "preset", "tools_used", "refusal"],
          list(answer))
    with open(os.path.join(data, "presets.json")) as f:
        stored = json.load(f)
    check("min_gb 1.5 stored as bytes", 1610612736, stored.get("min_bytes"))
    check("target stored", target_a, stored.get("target"))
    check("nothing reaches 1.5 GiB", None, answer.get("preview"))
    check("its text", "Move idle films & music — No folders match the conditions.",
          answer.get("text"))
    check("unknown preset", {"code": "err-generic", "detail": "nope"},
          s.call("preset_run", {"input": {"id": "nope", "judge": False, "idle_days": 1,
                                          "min_gb": 0}}).get("error"))

    # The judging model picks among the candidates: 0.5 reaches the threshold, 0.49 not.
    s.call("ai_save", {"kind": "qiv", "baseUrl": base, "model": "qiv-test",
                       "apiKey": "qk-test-4321", "threshold": 0.5})
    t.script(fake, [{"path": "/v1/quarnelix", "body": {"answers": {
        "c0": {"type": "noul", "noul": 0.5}, "c1": {"type": "noul", "noul": 0.49}},
        "model": "qiv-1"}}])
    r = s.call("preset_run", {"input": {"id": "idle-media", "judge": True, "idle_days": 30,
                                        "min_gb": 0, "target": target_a}, "lang": "en"})
    answer = r.get("reply", {})
    bodies = [e["body"] for e in fake.SCRIPT.entries()]
    check("one judging request", 1, len(bodies))
    asked = json.loads(bodies[0]) if bodies else {}
    check("two questions", ["c0", "c1"], sorted(asked.get("questions", {})))
    check("no body carries the user's name", [False], ["zbuser" in b for b in bodies])
    check("only c0 picked", [0.5], answer.get("confidences"))
    ops = (answer.get("preview") or {}).get("ops", [])
    check("one operation: the larger album", [os.path.join(root, "Albums A")],
          [o["src"] for o in ops])
    check("into the target's music folder", [os.path.join(target_a, music_name, "Albums A")],
          [o["dst"] for o in ops])
    check("summary", "Move idle films & music — picked 1 of 2 candidates.", answer.get("text"))
    check("preset", "idle-media", answer.get("preset"))

    # ---- schedule store ----------------------------------------------------------------
    target = os.path.join(mount, "Archive")
    check("no store yet", [], s.call("schedule_list", {}).get("reply"))
    r = s.call("schedule_save", {"input": {"preset": "idle-media", "every": "weekly",
                                           "idle_days": 0, "min_gb": 0, "target": target},
                                 "lang": "en-US"})
    jobs = r.get("reply", [])
    check("one job", 1, len(jobs))
    job = jobs[0] if jobs else {}
    check("fourteen keys in order", KEYS, list(job))
    check("FNV-1a id", "idle-media-%016x" % fnv1a("idle-media\n" + root.lower()), job.get("id"))
    check("idle_days 0 stored as 1", 1, job.get("idle_days"))
    check("lang en-US stored as en", "en", job.get("lang"))
    check("target folder made on the volume", True, os.path.isdir(target))
    with open(os.path.join(data, "schedules.json"), encoding="utf-8") as f:
        text = f.read()
    check("two-space indent, no final newline",
          json.dumps(jobs, indent=2, ensure_ascii=False), text)
    store_before = text

    many = [dict(job, id=f"idle-media-{i:016x}") for i in range(31)] + [job]
    with open(os.path.join(data, "schedules.json"), "w") as f:
        f.write(json.dumps(many, indent=2))
    with open(os.path.join(data, "schedules.json")) as f:
        full = f.read()
    r = s.call("schedule_save", {"input": {"preset": "idle-games", "every": "daily",
                                           "idle_days": 5, "min_gb": 0, "target": target}})
    check("a 33rd job is refused", {"code": "schedule-too-many", "detail": ""}, r.get("error"))
    with open(os.path.join(data, "schedules.json")) as f:
        check("the store stays as it was", full, f.read())
    r = s.call("schedule_save", {"input": {"preset": "idle-media", "every": "weekly",
                                           "idle_days": 0, "min_gb": 0, "target": target},
                                 "lang": "en"})
    check("replacing one of 32 is fine", 32, len(r.get("reply", [])))
    with open(os.path.join(data, "schedules.json"), "w") as f:
        f.write(store_before)

    r = s.call("schedule_save", {"input": {"preset": "idle-media", "every": "weekly",
                                           "idle_days": 0, "min_gb": 0, "target": "   "}})
    check("a blank target", {"code": "schedule-needs-dest", "detail": ""}, r.get("error"))

    # ---- a scheduled run ---------------------------------------------------------------
    before = {a: manifest(os.path.join(root, a)) for a in ("Albums A", "Albums B")}
    s.events.clear()
    r = s.call("schedule_run", {"id": job["id"]})
    jobs = r.get("reply", [])
    last = jobs[0].get("last") if jobs else None
    check("last keys", ["at", "done", "plan_id", "error"], list(last or {}))
    check("two folders moved", 2, (last or {}).get("done"))
    check("no error", None, (last or {}).get("error"))
    check("next_at one week after", (last or {}).get("at", 0) + 604800, jobs[0].get("next_at"))
    for a in ("Albums A", "Albums B"):
        check(f"{a} moved byte for byte", before[a],
              manifest(os.path.join(target, music_name, a)))
        check(f"{a} left its place", False, os.path.exists(os.path.join(root, a)))
    ran = [p for e, p in s.events if e == "schedule-ran"]
    check("schedule-ran", [{"id": job["id"], "preset": "idle-media", "done": 2, "error": None}],
          ran)
    plan_id = (last or {}).get("plan_id")
    history = s.call("history", {}).get("reply", [])
    check("the plan is in the history", True,
          any(h.get("plan_id") == plan_id for h in history) if isinstance(history, list)
          else False)
    undone = s.call("undo_plan", {"planId": plan_id})
    check("undone", 2, undone.get("reply"))
    for a in ("Albums A", "Albums B"):
        check(f"{a} back byte for byte", before[a], manifest(os.path.join(root, a)))

    # A target folder that is gone (the volume unplugged): nothing moves, nothing is made.
    with open(os.path.join(data, "schedules.json")) as f:
        stored_jobs = json.load(f)
    gone = os.path.join(mount, "unplugged", "Archive")
    stored_jobs[0]["target"] = gone
    with open(os.path.join(data, "schedules.json"), "w") as f:
        json.dump(stored_jobs, f, indent=2)
    s.events.clear()
    r = s.call("schedule_run", {"id": job["id"]})
    last = (r.get("reply") or [{}])[0].get("last") or {}
    check("missing target: err-generic", ("err-generic", 0, None),
          (last.get("error"), last.get("done"), last.get("plan_id")))
    check("nothing made", False, os.path.exists(os.path.join(mount, "unplugged")))
    check("albums untouched", before["Albums A"], manifest(os.path.join(root, "Albums A")))
    check("the event says so", [("err-generic", 0)],
          [(p["error"], p["done"]) for e, p in s.events if e == "schedule-ran"])

    # A root on a virtual file system: the scan command's answer, nothing run.
    stored_jobs[0]["target"] = target
    stored_jobs[0]["root"] = "/proc"
    with open(os.path.join(data, "schedules.json"), "w") as f:
        json.dump(stored_jobs, f, indent=2)
    r = s.call("schedule_run", {"id": job["id"]})
    last = (r.get("reply") or [{}])[0].get("last") or {}
    check("/proc: scan-virtual", ("scan-virtual", 0, None),
          (last.get("error"), last.get("done"), last.get("plan_id")))

    check("an unknown id runs nothing", jobs and [j["id"] for j in jobs],
          [j["id"] for j in s.call("schedule_run", {"id": "no-such"}).get("reply", [])])

    # One job without next_at spoils the file; the next save keeps it aside.
    bad = json.dumps([{k: v for k, v in job.items() if k != "next_at"}], indent=2)
    with open(os.path.join(data, "schedules.json"), "w") as f:
        f.write(bad)
    check("a job without next_at lists nothing", [], s.call("schedule_list", {}).get("reply"))
    r = s.call("schedule_save", {"input": {"preset": "idle-media", "every": "daily",
                                           "idle_days": 3, "min_gb": 0, "target": target}})
    check("the save holds only the new job", ["daily"], [j["every"] for j in r.get("reply", [])])
    with open(os.path.join(data, "schedules.json.bad")) as f:
        check("the bad file kept as schedules.json.bad", bad, f.read())
    r = s.call("schedule_remove", {"id": job["id"]})
    check("removed", [], r.get("reply"))
    s.close()
finally:
    server.shutdown()
    if mounted:
        subprocess.run(["umount", mount], capture_output=True)
    shutil.rmtree(work, ignore_errors=True)

sys.exit(check.summary("presets"))
