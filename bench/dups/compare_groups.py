#!/usr/bin/env python3
"""Checks zelto's duplicate groups against a peer's, and against the bytes on disk.

    compare_groups.py ROOT OURS.json PEER.txt LIMIT

OURS.json is the dup_find reply for ROOT; PEER.txt lists groups of paths separated by blank
lines (jdupes' and fdupes' output, rmlint's fdupes format), with hard links not counted as
copies. Checks, in turn:

1. every pair of copies of every group of ours holds the same bytes (cmp; for a folder
   group every file at the same relative path), and no two copies of a group are names of
   one file (hard links) or folders made of the same files;
2. the peer's groups, put the way zelto answers them, equal ours group for group and copy
   for copy up to LIMIT groups. The peer picks any one name of a file that has several;
   zelto the first in copy order, so each file stands for that name. What zelto shows in
   its own way is taken out of the peer's groups first: files inside a folder group's
   copies (the folder is the copy) and inside rebuildable folders (listed apart). Groups
   are then ordered as zelto orders them (wasted bytes, bytes, folders first, first copy by
   path components; copies shortest path first) together with zelto's folder groups.

Exit 0 when everything agrees.
"""
import functools
import json
import os
import stat
import subprocess
import sys


def components(path):
    parts = [b"/"] if path.startswith(b"/") else []
    for i, p in enumerate(path.split(b"/")):
        if p and (p != b"." or (i == 0 and not parts)):
            parts.append(p)
    return parts


def rank(c):
    return {b"/": 0, b".": 1, b"..": 2}.get(c, 3)


def cmp_paths(a, b):
    ca, cb = components(a), components(b)
    for x, y in zip(ca, cb):
        if rank(x) != rank(y):
            return rank(x) - rank(y)
        if x != y:
            return -1 if x < y else 1
    return len(ca) - len(cb)


def copy_key(p):
    return (len(p), functools.cmp_to_key(cmp_paths)(p))


def under(path, folder):
    return path == folder or path.startswith(folder.rstrip(b"/") + b"/")


def file_id(path):
    st = os.lstat(path)
    return (st.st_dev, st.st_ino)


def names_by_file(root):
    """Every regular file's names below root, by (device, inode)."""
    names = {}
    for d, _, files in os.walk(root):
        for f in files:
            p = os.path.join(d, f)
            try:
                st = os.lstat(p)
            except OSError:
                continue
            if stat.S_ISREG(st.st_mode):
                names.setdefault((st.st_dev, st.st_ino), []).append(p)
    return {k: min(v, key=copy_key) for k, v in names.items()}


def same_bytes(a, b):
    return subprocess.run(["cmp", "-s", a, b]).returncode == 0


def folder_files(folder):
    out = {}
    for d, _, files in os.walk(folder):
        for f in files:
            p = os.path.join(d, f)
            if stat.S_ISREG(os.lstat(p).st_mode):
                out[os.path.relpath(p, folder).lower()] = p
    return out


def check_ours(ours):
    """Problems with our groups: differing bytes, hard links as copies."""
    problems = []
    pairs = 0
    for g in ours["groups"]:
        copies = [os.fsencode(c["path"]) for c in g["copies"]]
        if g["kind"] == "file":
            ids = [file_id(c) for c in copies]
            if len(set(ids)) != len(ids):
                problems.append(f"hard links grouped: {copies[:3]}")
            for i in range(len(copies)):
                for j in range(i + 1, len(copies)):
                    pairs += 1
                    if not same_bytes(copies[i], copies[j]):
                        problems.append(f"bytes differ: {copies[i]} {copies[j]}")
        else:
            trees = [folder_files(c) for c in copies]
            idsets = [frozenset(file_id(p) for p in t.values()) for t in trees]
            if len(set(idsets)) != len(idsets):
                problems.append(f"folders of the same files grouped: {copies[:3]}")
            for i in range(len(copies)):
                for j in range(i + 1, len(copies)):
                    pairs += 1
                    a, b = trees[i], trees[j]
                    if a.keys() != b.keys():
                        problems.append(f"files differ: {copies[i]} {copies[j]}")
                        continue
                    for rel in a:
                        if not same_bytes(a[rel], b[rel]):
                            problems.append(f"bytes differ: {a[rel]} {b[rel]}")
    return pairs, problems


def peer_groups(text, lead, away):
    groups, cur = [], []
    for line in text.splitlines():
        if line.strip():
            cur.append(os.fsencode(line.strip()))
        elif cur:
            groups.append(cur)
            cur = []
    if cur:
        groups.append(cur)
    out = []
    for g in groups:
        g = [p for p in g if not any(under(p, a) for a in away)]
        g = sorted({lead[file_id(p)] for p in g}, key=copy_key)
        if len(g) >= 2:
            out.append(("file", os.stat(g[0]).st_size, g))
    return out


def group_order(a, b):
    (ka, sa, ga), (kb, sb, gb) = a, b
    wa, wb = sa * (len(ga) - 1), sb * (len(gb) - 1)
    if wa != wb:
        return -1 if wa > wb else 1
    if sa != sb:
        return -1 if sa > sb else 1
    if ka != kb:
        return -1 if ka == "folder" else 1
    return cmp_paths(ga[0], gb[0])


def main():
    root = os.fsencode(sys.argv[1])
    ours = json.load(open(sys.argv[2]))
    limit = int(sys.argv[4])
    pairs, problems = check_ours(ours)
    for p in problems[:10]:
        print(p)
    if problems:
        return 1
    lead = names_by_file(root)
    folders = [
        ("folder", g["bytes"], [os.fsencode(c["path"]) for c in g["copies"]])
        for g in ours["groups"]
        if g["kind"] == "folder"
    ]
    away = [c for _, _, copies in folders for c in copies]
    away += [os.fsencode(r["path"]) for r in ours["regenerable"]]
    text = open(sys.argv[3], encoding="utf-8", errors="surrogateescape").read()
    peer = peer_groups(text, lead, away)
    combined = sorted(folders + peer, key=functools.cmp_to_key(group_order))
    want = [g for _, _, g in combined[:limit]]
    got = [[os.fsencode(c["path"]) for c in g["copies"]] for g in ours["groups"]]
    if ours["truncated"] != (len(combined) > limit):
        print(f"truncated is {ours['truncated']} with {len(combined)} groups")
        return 1
    if got != want:
        for i, (g, w) in enumerate(zip(got, want)):
            if g != w:
                print(f"group {i} differs: ours {g[:3]} peer {w[:3]}")
                break
        print(f"ours {len(got)} groups, peer {len(want)} (of {len(combined)})")
        return 1
    print(f"{len(got)} groups agree ({len(folders)} folder groups; peer found {len(peer)} file "
          f"groups); {pairs} pairs of copies equal by cmp, no hard links among them")
    return 0


if __name__ == "__main__":
    sys.exit(main())
