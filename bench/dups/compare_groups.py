#!/usr/bin/env python3
"""Checks that zelto's duplicate groups agree with a peer's.

    compare_groups.py OURS.json PEER.txt LIMIT

OURS.json is the dup_find reply; PEER.txt lists groups of paths separated by blank lines
(jdupes' and rmlint's fdupes output). The peer's groups are put in zelto's order (wasted
bytes, bytes, kind, first copy by path components; copies shortest path first), cut to
LIMIT, and must equal ours group for group and copy for copy. Exit 0 when they agree.
"""
import functools
import json
import os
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


def peer_groups(text):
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
        g = sorted(set(g), key=copy_key)
        if len(g) >= 2:
            out.append((os.stat(g[0]).st_size, g))
    return out


def group_order(a, b):
    (sa, ga), (sb, gb) = a, b
    wa, wb = sa * (len(ga) - 1), sb * (len(gb) - 1)
    if wa != wb:
        return -1 if wa > wb else 1
    if sa != sb:
        return -1 if sa > sb else 1
    return cmp_paths(ga[0], gb[0])


def main():
    ours = json.load(open(sys.argv[1]))
    peer = peer_groups(open(sys.argv[2], encoding="utf-8", errors="surrogateescape").read())
    limit = int(sys.argv[3])
    peer.sort(key=functools.cmp_to_key(group_order))
    want = [[p for p in g] for _, g in peer[:limit]]
    got = [[os.fsencode(c["path"]) for c in g["copies"]] for g in ours["groups"]]
    kinds = {g["kind"] for g in ours["groups"]}
    if kinds - {"file"}:
        print(f"ours has {kinds - {'file'}} groups the peer cannot report")
        return 1
    if ours["truncated"] != (len(peer) > limit):
        print(f"truncated is {ours['truncated']} with {len(peer)} peer groups")
        return 1
    if got != want:
        for i, (g, w) in enumerate(zip(got, want)):
            if g != w:
                print(f"group {i} differs: ours {g[:3]} peer {w[:3]}")
                break
        print(f"ours {len(got)} groups, peer {len(want)} (of {len(peer)})")
        return 1
    print(f"{len(got)} groups agree (peer found {len(peer)})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
