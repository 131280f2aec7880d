#!/usr/bin/env python3
"""Writes a journal.jsonl of about LINES lines in the executor's own form: plans of 1 to 20
steps, each step a "begin" and a "done" line (copy-verify steps park their original and
name a hold), one plan in ten undone afterwards and one step in fifty left interrupted.
Prints the identifier of a plan in the middle of the file, the one the peers look for."""
import argparse
import json
import random

MODES = ["move", "move_and_link", "link_only", "copy_verify", "copy_verify_and_link"]
NAMES = ["Games", "Steam", "Photos 2021", "Music", "Projects", "Downloads", "Videos", "정리", "Backup"]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("out")
    ap.add_argument("--lines", type=int, required=True)
    ap.add_argument("--seed", type=int, default=1)
    args = ap.parse_args()
    rnd = random.Random(args.seed)
    at = 1_700_000_000
    ms = at * 1000
    written = 0
    middle = None
    dump = lambda d: json.dumps(d, ensure_ascii=False, separators=(",", ":"))
    with open(args.out, "w", encoding="utf-8") as f:
        while written < args.lines:
            ms += rnd.randint(1000, 600_000)
            at = ms // 1000
            plan = "pln_%x" % ms
            steps = []
            for seq in range(rnd.randint(1, 20)):
                name = "%s %d" % (rnd.choice(NAMES), rnd.randint(1, 99999))
                mode = rnd.choice(MODES)
                op = {"op": "relocate", "mode": mode, "src": "/home/me/%s/%s" % (rnd.choice(NAMES), name),
                      "dst": "/mnt/archive/%s/%s" % (rnd.choice(NAMES), name)}
                if rnd.random() < 0.2:
                    op = {"op": "rename", "src": op["src"], "new_name": name + " (old)"}
                begin = {"plan_id": plan, "seq": seq, "op": op, "phase": "begin", "at": at}
                f.write(dump(begin) + "\n")
                written += 1
                if rnd.random() < 0.02:
                    continue
                done = dict(begin, phase="done")
                if op.get("mode", "").startswith("copy_verify"):
                    done["hold"] = "/home/me/.zelto-hold/%s-%d" % (plan, seq)
                f.write(dump(done) + "\n")
                written += 1
                steps.append(done)
            if rnd.random() < 0.1:
                for done in reversed(steps):
                    f.write(dump(dict(done, phase="undone", at=at + 60)) + "\n")
                    written += 1
            if middle is None and written >= args.lines // 2:
                middle = plan
    print(middle)


if __name__ == "__main__":
    main()
