#!/usr/bin/env python3
"""A root's first scan in a zelto-invoke --session --watch, with two files made while it
walks (after its first progress event): one in the root, one three levels down. Prints when
the scan replied, when "disk-changed" came, the marks recorded in the scan cache and the file
count that scan_after_change answers against the count on disk."""
import json
import os
import queue
import shutil
import subprocess
import sys
import threading
import time


def lines_of(stream, q):
    for line in stream:
        q.put((time.monotonic(), line))


def wait_line(q, pick, timeout):
    end = time.monotonic() + timeout
    while True:
        left = end - time.monotonic()
        if left <= 0:
            return None
        try:
            at, line = q.get(timeout=left)
        except queue.Empty:
            return None
        if pick(line):
            return at, line


def main():
    invoke, tree, work = sys.argv[1:4]
    deep = None
    for d, subs, _ in os.walk(tree):
        if os.path.relpath(d, tree).count(os.sep) == 2 and d != tree:
            deep = d
            break
    data = os.path.join(work, "data")
    shutil.rmtree(data, ignore_errors=True)
    print("load average %.2f, %.2f, %.2f" % os.getloadavg())
    p = subprocess.Popen([invoke, "--data-dir", data, "--session", "--watch"], stdin=subprocess.PIPE,
                         stdout=subprocess.PIPE, text=True)
    q = queue.Queue()
    threading.Thread(target=lines_of, args=(p.stdout, q), daemon=True).start()
    t0 = time.monotonic()
    p.stdin.write(json.dumps({"id": 1, "cmd": "scan_folder", "args": {"root": tree}}) + "\n")
    p.stdin.flush()
    got = wait_line(q, lambda l: '"scan-progress"' in l or '"id":1,' in l, 600)
    if got is None or '"id":1,' in got[1]:
        raise SystemExit("first_scan: the scan ended before its first progress event")
    made = [os.path.join(tree, "zelto-first-scan-root.txt"),
            os.path.join(deep, "zelto-first-scan-deep.txt")]
    for f in made:
        open(f, "wb").close()
    made_at = time.monotonic()
    got = wait_line(q, lambda l: '"id":1,' in l, 600)
    if got is None:
        raise SystemExit("first_scan: no scan reply")
    reply_at = got[0]
    reply = json.loads(got[1])["reply"]
    print(f"files made {made_at - t0:.2f} s into the scan; reply after {reply_at - t0:.2f} s "
          f"({reply['files']} files)")
    got = wait_line(q, lambda l: '"event":"disk-changed"' in l, 60)
    if got is None:
        print("disk-changed: never (60 s)")
        status = 1
    else:
        print(f"disk-changed {got[0] - reply_at:.2f} s after the reply: "
              f"{json.loads(got[1])['payload']}")
        status = 0 if got[0] - reply_at <= 5 else 1
    index = json.load(open(os.path.join(data, "scan-cache", "index.json")))
    marks = index["trees"][0]["changed"]
    print(f"marks: {marks}")
    keys = {m["key"] for m in marks}
    if tree not in keys or deep not in keys:
        print("MISSING a mark of the root or of " + deep)
        status = 1
    p.stdin.write(json.dumps({"id": 2, "cmd": "scan_after_change", "args": {"root": tree}}) + "\n")
    p.stdin.flush()
    got = wait_line(q, lambda l: '"id":2,' in l, 60)
    on_disk = sum(len(fs) for _, _, fs in os.walk(tree))
    after = json.loads(got[1])["reply"]["files"] if got else None
    print(f"scan_after_change: {after} files; on disk: {on_disk}")
    if after != on_disk:
        status = 1
    p.stdin.close()
    p.wait()
    for f in made:
        os.unlink(f)
    return status


if __name__ == "__main__":
    sys.exit(main())
