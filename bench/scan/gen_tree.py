#!/usr/bin/env python3
"""Builds a synthetic folder tree for scan benchmarks.

Files are sparse (ftruncate), so a tree of a million files with realistic sizes costs
inodes, not disk space. The same seed gives the same tree.
"""
import argparse
import os
import random
import sys

# (extension, weight, median size in bytes)
KINDS = [
    ("jpg", 14, 2_500_000), ("png", 6, 300_000), ("heic", 2, 1_800_000), ("cr3", 1, 28_000_000),
    ("mp3", 6, 6_000_000), ("flac", 2, 30_000_000), ("m4a", 1, 5_000_000),
    ("mkv", 1, 1_200_000_000), ("mp4", 2, 300_000_000), ("srt", 1, 60_000),
    ("pdf", 4, 800_000), ("docx", 2, 120_000), ("xlsx", 1, 60_000), ("txt", 4, 4_000),
    ("md", 2, 3_000), ("rs", 4, 9_000), ("py", 5, 7_000), ("js", 8, 12_000), ("ts", 3, 6_000),
    ("h", 4, 5_000), ("c", 3, 18_000), ("cpp", 3, 22_000), ("json", 5, 3_000),
    ("yaml", 1, 1_500), ("html", 2, 20_000), ("css", 2, 10_000), ("svg", 2, 4_000),
    ("o", 3, 40_000), ("so", 1, 900_000), ("dll", 1, 700_000), ("exe", 1, 2_000_000),
    ("zip", 1, 30_000_000), ("gz", 1, 5_000_000), ("log", 2, 50_000), ("pak", 1, 200_000_000),
    ("", 4, 2_000), ("Thumbs.db", 0.3, 40_000),
]
WORDS = ("report photo img dsc track song movie clip invoice notes main index util test "
         "config data cache build module readme chapter scene take draft final backup "
         "résumé café 사진 音楽 файл").split()


def pick_name(rng, used):
    ext, _, median = rng.choices(KINDS, weights=[k[1] for k in KINDS])[0]
    if ext == "Thumbs.db":
        stem, ext = "Thumbs", "db"
    else:
        stem = rng.choice(WORDS)
        r = rng.random()
        if r < 0.5:
            stem += "_%04d" % rng.randrange(10000)
        elif r < 0.7:
            stem += " " + rng.choice(WORDS) + " (%d)" % rng.randrange(100)
        elif r < 0.8:
            stem = "." + stem
        elif r < 0.85:
            stem += "-" + "x" * rng.randrange(20, 120)
    suffix = "." + ext if ext else ""
    name = stem + suffix
    n = 1
    while name in used:
        name = "%s_%d%s" % (stem, n, suffix)
        n += 1
    used.add(name)
    size = int(rng.lognormvariate(0, 1.2) * median)
    return name, size


def make_chain(root, levels):
    # Opened level by level: the whole path soon exceeds what one system call takes.
    fd = os.open(root, os.O_RDONLY | os.O_DIRECTORY)
    for i in range(levels):
        if i % 1000 == 0:
            os.close(os.open("f.txt", os.O_WRONLY | os.O_CREAT, 0o644, dir_fd=fd))
        os.mkdir("d", dir_fd=fd)
        inner = os.open("d", os.O_RDONLY | os.O_DIRECTORY, dir_fd=fd)
        os.close(fd)
        fd = inner
    os.close(fd)
    print(f"{root}: a chain of {levels} folders")


def fill(path, n, used, rng):
    """Makes n sparse files of picked names and sizes in the folder path."""
    fd_dir = os.open(path, os.O_RDONLY | os.O_DIRECTORY)
    for _ in range(n):
        name, size = pick_name(rng, used)
        fd = os.open(name, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o644, dir_fd=fd_dir)
        if size:
            os.ftruncate(fd, size)
        os.close(fd)
    os.close(fd_dir)


def make_wide(root, dirs, files, rng):
    per = files // dirs
    for i in range(dirs):
        path = os.path.join(root, "folder %04d" % i)
        os.mkdir(path)
        fill(path, per, set(), rng)
    print(f"{root}: {dirs} folders of {per} files")


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("root")
    ap.add_argument("--files", type=int, default=1_000_000)
    ap.add_argument("--dirs", type=int, default=50_000)
    ap.add_argument("--seed", type=int, default=7)
    ap.add_argument("--wide", action="store_true",
                    help="--dirs folders right under the root, files spread evenly")
    ap.add_argument("--chain", type=int, metavar="N",
                    help="only a chain of N nested folders, one file every 1000 levels")
    a = ap.parse_args()
    rng = random.Random(a.seed)
    if os.path.exists(a.root):
        sys.exit(f"{a.root} exists; remove it first")
    os.makedirs(a.root)
    if a.chain:
        make_chain(a.root, a.chain)
        return
    if a.wide:
        make_wide(a.root, a.dirs, a.files, rng)
        return

    # Folders: each new one hangs below a recent folder or anywhere, which gives a few
    # long chains and many bushy levels, at most 14 deep.
    folders = [(a.root, 0)]
    names_in = [set()]
    for i in range(1, a.dirs):
        if rng.random() < 0.6:
            p = rng.randrange(max(0, len(folders) - 50), len(folders))
        else:
            p = rng.randrange(len(folders))
        if folders[p][1] >= 14:
            p = rng.randrange(min(len(folders), 100))
        parent, depth = folders[p]
        base = rng.choice(WORDS) + ("" if rng.random() < 0.3 else " %d" % i)
        name = base if base not in names_in[p] else "%s %d" % (base, i)
        names_in[p].add(name)
        path = os.path.join(parent, name)
        os.mkdir(path)
        folders.append((path, depth + 1))
        names_in.append(set())

    # Files: a heavy-tailed count per folder, summing to --files.
    weights = [rng.paretovariate(1.1) for _ in folders]
    total = sum(weights)
    counts = [int(w / total * a.files) for w in weights]
    short = a.files - sum(counts)
    for i in range(short):
        counts[rng.randrange(len(counts))] += 1
    made = 0
    for (path, _), n, used in zip(folders, counts, names_in):
        fill(path, n, used, rng)
        made += n
    print(f"{a.root}: {len(folders)} folders, {made} files")


if __name__ == "__main__":
    main()
