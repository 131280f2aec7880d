#!/usr/bin/env python3
"""Runs commands in turn (A B C ... A B C ...) on the same warm data and prints, per command,
the median time and the median of its per-round ratio to the first command's time, with the
machine's load average before and after.

    interleave.py --rounds N [--warm 1] [--prepare CMD] [--peak] [--json OUT] NAME CMD [NAME CMD ...]

CMD is one shell-free command line, split on spaces. --prepare runs its CMD, untimed, before
every run of every command (a move's fresh source, say). --peak then runs each command once
more under GNU time and adds its peak resident memory as a column. Exits 1 when a command
fails.
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time


def load():
    one, five, fifteen = os.getloadavg()
    return f"load average {one:.2f}, {five:.2f}, {fifteen:.2f} on {os.cpu_count()} processors"


def run(cmd):
    r = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if r.returncode != 0:
        sys.exit(f"failed ({r.returncode}): {' '.join(cmd)}")


def timed(cmd, prepare):
    if prepare:
        run(prepare)
    t0 = time.perf_counter()
    run(cmd)
    return time.perf_counter() - t0


def peak_kb(cmd, prepare):
    if prepare:
        run(prepare)
    with tempfile.NamedTemporaryFile("r") as out:
        run(["/usr/bin/time", "-f", "%M", "-o", out.name] + cmd)
        return int(out.read().split()[-1])


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--warm", type=int, default=1)
    ap.add_argument("--prepare")
    ap.add_argument("--peak", action="store_true")
    ap.add_argument("--json")
    ap.add_argument("pairs", nargs="+")
    a = ap.parse_args()
    if len(a.pairs) % 2:
        sys.exit("NAME CMD pairs expected")
    names = a.pairs[0::2]
    cmds = [c.split() for c in a.pairs[1::2]]
    prepare = a.prepare.split() if a.prepare else None
    for _ in range(a.warm):
        for c in cmds:
            timed(c, prepare)
    before = load()
    times = [[] for _ in cmds]
    for _ in range(a.rounds):
        for i, c in enumerate(cmds):
            times[i].append(timed(c, prepare))
    after = load()
    peaks = [peak_kb(c, prepare) for c in cmds] if a.peak else None
    rows = []
    for i, name in enumerate(names):
        ratios = [t / o for t, o in zip(times[i], times[0])]
        rows.append({"name": name, "median": statistics.median(times[i]),
                     "ratio": statistics.median(ratios), "times": times[i]})
        if peaks:
            rows[-1]["peak_kb"] = peaks[i]
    print(f"before: {before}")
    print(f"after:  {after}")
    print(f"{a.rounds} interleaved rounds; ratio = median over rounds of (tool / {names[0]})")
    print(f"{'tool':<17}{'median s':>9}{'min s':>8}{'max s':>8}{'ratio':>8}"
          + (f"{'peak MB':>9}" if peaks else ""))
    for r in rows:
        print(f"{r['name']:<17}{r['median']:>9.3f}{min(r['times']):>8.3f}{max(r['times']):>8.3f}"
              f"{r['ratio']:>7.2f}x" + (f"{r['peak_kb'] / 1024:>9.1f}" if peaks else ""))
    if a.json:
        with open(a.json, "w") as out:
            json.dump({"before": before, "after": after, "rows": rows}, out)


if __name__ == "__main__":
    main()
