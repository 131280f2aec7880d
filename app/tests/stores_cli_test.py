#!/usr/bin/env python3
"""Stores of one data folder changed by several zelto-invoke processes at once: every
process's change is in the store afterwards. And a store whose lock file cannot be opened
refuses the change with an error instead of writing without the lock.

    stores_cli_test.py ZELTO_INVOKE
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading

invoke = sys.argv[1]
timeout = 300 * float(os.environ.get("ZELTO_TEST_SCALE", "1"))
passed = 0
failed = 0


def check(name, expected, actual):
    global passed, failed
    if expected == actual:
        passed += 1
    else:
        failed += 1
        print(f"FAIL {name}:\n  expected {expected!r}\n  got      {actual!r}")


work = os.path.realpath(tempfile.mkdtemp())
env = dict(os.environ, HOME=os.path.join(work, "home"))  # the Trash of hold_trash is in it
os.makedirs(env["HOME"])
env.pop("XDG_DATA_HOME", None)


def run(data, cmd, args):
    p = subprocess.run([invoke, "--data-dir", data, cmd, json.dumps(args)], capture_output=True,
                       text=True, env=env, timeout=timeout)
    out = p.stdout.strip()
    return p.returncode, (json.loads(out) if out else None)


def at_once(data, sessions):
    """Runs one zelto-invoke session per list of (cmd, args), all at once, each sending its
    next command once the last one is answered; answers the replies that are errors."""
    procs = [subprocess.Popen([invoke, "--data-dir", data, "--session"], stdin=subprocess.PIPE,
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                              env=env) for _ in sessions]
    start = threading.Barrier(len(procs))
    errors = []

    def feed(proc, lines):
        start.wait(timeout=timeout)
        for i, (cmd, args) in enumerate(lines):
            proc.stdin.write(json.dumps({"id": i, "cmd": cmd, "args": args}) + "\n")
            proc.stdin.flush()
            line = ""
            while not line.startswith('{"id"'):
                line = proc.stdout.readline()
                if not line:
                    errors.append((cmd, "no reply"))
                    return
            if "reply" not in json.loads(line):
                errors.append(json.loads(line))

    threads = [threading.Thread(target=feed, args=pair) for pair in zip(procs, sessions)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for proc in procs:
        proc.stdin.close()
        proc.wait(timeout=timeout)
    return errors


def read_json(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)


# ---- settings: four fields, each flipped over and over by its own process ----------------
ROUNDS = 41  # odd: each process ends on the value it sets first


def flips(cmd, make, first, other):
    return [(cmd, make(first if i % 2 == 0 else other)) for i in range(ROUNDS)]


def settings_sessions(work_dir):
    save = lambda field: lambda v: {"cacheMinutes": 1440, field: v}
    return [flips("settings_save", save("tray"), False, True),
            flips("settings_save", save("watch"), False, True),
            flips("settings_save", save("networkAsk"), False, True),
            flips("mcp_save", lambda p: {"enabled": False, "port": p}, 40001, 40002)]


def settings_state(data):
    s = read_json(os.path.join(data, "settings.json"))
    return {k: s[k] for k in ("tray", "watch", "network_ask", "mcp_port")}


# ---- subtitle map: every process picks subtitles for its own videos ----------------------
PROCS = 8
PICKS = 20


def subtitle_sessions(work_dir):
    srt = os.path.join(work_dir, "film.srt")
    with open(srt, "w") as f:
        f.write("1\n")
    return [[("subtitle_map", {"video": f"{work_dir}/v{n}-{i}.mkv", "subtitle": srt})
             for i in range(PICKS)] for n in range(PROCS)]


def subtitle_state(data):
    return len(read_json(os.path.join(data, "subtitle-map.json")))


# ---- emptied plans: every process sends the originals of its own plan to the Trash -------
def emptied_sessions(work_dir):
    data = os.path.join(work_dir, "data")
    sessions = []
    for n in range(PROCS):
        src = os.path.join(work_dir, "src", f"f{n}.txt")
        os.makedirs(os.path.dirname(src), exist_ok=True)
        with open(src, "w") as f:
            f.write(str(n))
        op = {"op": "relocate", "mode": "copy_verify", "src": src,
              "dst": os.path.join(work_dir, "dst", f"f{n}.txt")}
        rc, _ = run(data, "run_plan", {"plan": {"plan_id": f"pln_e{n}", "summary": "cli",
                                                "ops": [op]}})
        check(f"plan {n} ran", 0, rc)
        held = os.path.join(work_dir, "src", ".zelto-hold", f"pln_e{n}-0")
        sessions.append([("hold_trash", {"paths": [held]})])
    return sessions


def emptied_state(data):
    pending = os.path.exists(os.path.join(data, "emptied-pending.json"))
    return read_json(os.path.join(data, "emptied.json")), pending


cases = [
    ("settings", settings_sessions, settings_state,
     {"tray": False, "watch": False, "network_ask": False, "mcp_port": 40001}),
    ("subtitle map", subtitle_sessions, subtitle_state, PROCS * PICKS),
    ("emptied plans", emptied_sessions, emptied_state,
     ([f"pln_e{n}" for n in range(PROCS)], False)),
]

try:
    for name, sessions_of, state_of, want in cases:
        case_dir = os.path.join(work, name.replace(" ", "-"))
        data = os.path.join(case_dir, "data")
        os.makedirs(case_dir)
        errors = at_once(data, sessions_of(case_dir))
        check(f"{name}: no refusals", [], errors)
        check(f"{name}: every change kept", want, state_of(data))

    # ---- a lock file that cannot be opened (a folder in its place) -----------------------
    data = os.path.join(work, "locked")
    srt = os.path.join(work, "film.srt")
    with open(srt, "w") as f:
        f.write("1\n")
    refused = [
        ("settings.json", "settings_save", {"cacheMinutes": 5}),
        ("settings.json", "mcp_save", {"enabled": False, "port": 40001}),
        ("subtitle-map.json", "subtitle_map",
         {"video": f"{work}/v.mkv", "subtitle": srt}),
    ]
    for store, cmd, args in refused:
        os.makedirs(os.path.join(data, store + ".lock"), exist_ok=True)
        rc, reply = run(data, cmd, args)
        check(f"{cmd} refused", (1, "err-generic", True),
              (rc, (reply or {}).get("code"), "directory" in (reply or {}).get("detail", "")))
        check(f"{cmd} wrote nothing", False, os.path.exists(os.path.join(data, store)))
finally:
    shutil.rmtree(work, ignore_errors=True)

print(f"stores cli: {passed} passed, {failed} failed")
sys.exit(1 if failed else 0)
