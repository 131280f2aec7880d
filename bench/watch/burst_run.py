#!/usr/bin/env python3
"""Drives bench/watch/burst: a zelto-invoke session with its disk watch, and inotifywait -r,
each placing its watches on the same tree and then seeing the same burst of new files."""
import argparse
import glob
import json
import os
import statistics
import queue
import shutil
import subprocess
import sys
import threading
import time


def watches(pid):
    n = 0
    for f in glob.glob(f"/proc/{pid}/fdinfo/*"):
        try:
            with open(f) as fh:
                n += sum(1 for line in fh if line.startswith("inotify wd:"))
        except OSError:
            pass
    return n


def lines_of(stream, out):
    for line in stream:
        out.put((time.monotonic(), line))


def wait_line(q, pred, timeout):
    end = time.monotonic() + timeout
    while True:
        left = end - time.monotonic()
        if left <= 0:
            return None
        try:
            at, line = q.get(timeout=left)
        except queue.Empty:
            return None
        if pred(line):
            return at


def burst(tree, targets, files, tag):
    """Creates `files` empty files spread over `targets`; returns the made paths."""
    made = []
    for i in range(files):
        p = os.path.join(targets[i % len(targets)], f"burst-{tag}-{i}.txt")
        open(p, "wb").close()
        made.append(p)
    return made


def zelto_run(invoke, tree, work, folders, targets, files, run):
    data = os.path.join(work, f"data{run}")
    p = subprocess.Popen([invoke, "--data-dir", data, "--session", "--watch"], stdin=subprocess.PIPE,
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    q = queue.Queue()
    threading.Thread(target=lines_of, args=(p.stdout, q), daemon=True).start()
    p.stdin.write(json.dumps({"id": 1, "cmd": "scan_folder", "args": {"root": tree}}) + "\n")
    p.stdin.flush()
    if wait_line(q, lambda l: '"id":1,"reply"' in l, 600) is None:
        raise SystemExit("burst: no scan reply")
    t0 = time.monotonic()
    # Folders the filter refuses get no watch: a count that stays put for 3 s is complete.
    last, last_at = -1, t0
    while (n := watches(p.pid)) < folders:
        now = time.monotonic()
        if n != last:
            last, last_at = n, now
        elif now - last_at > 3:
            break
        time.sleep(0.01)
    placed = last_at - t0 if n < folders else time.monotonic() - t0
    start = time.monotonic()
    made = burst(tree, targets, files, f"z{run}")
    made_s = time.monotonic() - start
    at = wait_line(q, lambda l: '"event":"disk-changed"' in l, 60)
    p.stdin.close()
    p.wait()
    for f in made:
        os.unlink(f)
    shutil.rmtree(data, ignore_errors=True)
    return placed, n, made_s, (None if at is None else at - start)


def inotifywait_run(tree, targets, files, run):
    p = subprocess.Popen(["inotifywait", "-m", "-r", "-e", "create", "--format", "%w%f", tree],
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    err = queue.Queue()
    threading.Thread(target=lines_of, args=(p.stderr, err), daemon=True).start()
    t0 = time.monotonic()
    if wait_line(err, lambda l: "Watches established" in l, 600) is None:
        raise SystemExit("burst: inotifywait placed no watches")
    placed = time.monotonic() - t0
    seen = {"burst": 0, "overflow": 0, "end": False}
    end_mark = os.path.join(targets[0], f"burst-end-{run}")

    def count():
        for line in p.stdout:
            if "burst-end-" in line:
                seen["end"] = True
            elif "/burst-" in line:
                seen["burst"] += 1
            elif "Q_OVERFLOW" in line or line.strip() == "":
                seen["overflow"] += 1

    reader = threading.Thread(target=count, daemon=True)
    reader.start()
    made = burst(tree, targets, files, f"i{run}")
    # Every event made before the end mark is either delivered before it or lost: the kernel
    # keeps their order. A mark that a full queue dropped is made again.
    marks = []
    while not seen["end"]:
        marks.append(f"{end_mark}-{len(marks)}")
        open(marks[-1], "wb").close()
        time.sleep(0.2)
    p.terminate()
    p.wait()
    for f in made + marks:
        os.unlink(f)
    return placed, seen["burst"]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("invoke")
    ap.add_argument("tree")
    ap.add_argument("work")
    ap.add_argument("--runs", type=int, default=20)
    ap.add_argument("--files", type=int, default=100_000)
    a = ap.parse_args()
    dirs = [d for d, _, _ in os.walk(a.tree)]
    leaves = sorted(d for d in dirs if d != a.tree)[:1000]
    print(f"tree: {len(dirs)} folders; burst: {a.files} new files in {len(leaves)} folders; "
          f"max_queued_events {open('/proc/sys/fs/inotify/max_queued_events').read().strip()}")
    z_place, z_lost, z_after, i_place, i_lost = [], 0, [], [], 0
    load = lambda: "load average %.2f, %.2f, %.2f" % os.getloadavg()
    print(f"before: {load()}", flush=True)
    for run in range(a.runs):
        placed, n, made_s, after = zelto_run(a.invoke, a.tree, a.work, len(dirs), leaves, a.files, run)
        z_place.append(placed)
        if after is None:
            z_lost += 1
        else:
            z_after.append(after)
        ip, got = inotifywait_run(a.tree, leaves, a.files, run)
        i_place.append(ip)
        if got < a.files:
            i_lost += 1
        print(f"run {run + 1}: zelto placed {n} in {placed * 1000:.0f} ms, burst made in {made_s:.1f} s, "
              f"reported {'never' if after is None else f'{after:.2f} s after its start'}; "
              f"inotifywait placed {ip * 1000:.0f} ms, saw {got} of {a.files} creates", flush=True)
    print(f"after: {load()}")
    med = lambda v: statistics.median(v) if v else float("nan")
    ratio = med([z / i for z, i in zip(z_place, i_place)])
    print(f"zelto: median placing {med(z_place) * 1000:.0f} ms, median report {med(z_after):.2f} s after "
          f"the burst began, runs with the report lost: {z_lost} of {a.runs}")
    print(f"inotifywait -r: median placing {med(i_place) * 1000:.0f} ms, runs with creates lost: "
          f"{i_lost} of {a.runs}")
    print(f"placing, zelto / inotifywait: {ratio:.2f} (median of the pair ratios, run by run)")


if __name__ == "__main__":
    sys.exit(main())
