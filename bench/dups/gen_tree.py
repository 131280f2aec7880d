#!/usr/bin/env python3
"""A seeded tree of duplicates for bench/dups/run.

600 random blobs of 4 KiB, 64 KiB, 1 MiB or 4 MiB. Each is written three times under its
own name (in three different folders) and 1 to 3 more times under new names, spread over
200 folders; beside them 500 random 1 MiB decoys, which share a size with the 1 MiB blobs
but match nothing, 40 pairs of 3 MiB near-twins that differ in one byte outside the sampled
windows (at 1,000,000 or 2,500,000), and 40 hard links to blobs (another name of a file is
not a copy of it). About 4.7 GB. The same seed always gives the same tree.

    gen_tree.py ROOT [--seed N] [--blobs N] [--decoys N] [--folders N] [--twins N] [--links N]
"""
import argparse
import os
import random

SIZES = [4 * 1024, 64 * 1024, 1024 * 1024, 4 * 1024 * 1024]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("root")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--blobs", type=int, default=600)
    ap.add_argument("--decoys", type=int, default=500)
    ap.add_argument("--folders", type=int, default=200)
    ap.add_argument("--twins", type=int, default=40)
    ap.add_argument("--links", type=int, default=40)
    a = ap.parse_args()
    rng = random.Random(a.seed)
    folders = [os.path.join(a.root, f"f{i // 20:02d}", f"d{i:03d}") for i in range(a.folders)]
    for f in folders:
        os.makedirs(f, exist_ok=True)

    def write(path, data):
        with open(path, "wb") as out:
            out.write(data)

    names = 0
    blobs = []
    for b in range(a.blobs):
        data = rng.randbytes(rng.choice(SIZES))
        for f in rng.sample(folders, 3):
            write(os.path.join(f, f"blob{b:04d}.bin"), data)
            blobs.append(os.path.join(f, f"blob{b:04d}.bin"))
        for _ in range(rng.randint(1, 3)):
            names += 1
            write(os.path.join(rng.choice(folders), f"copy{names:05d}.dat"), data)
    for d in range(a.decoys):
        write(os.path.join(rng.choice(folders), f"decoy{d:04d}.bin"), rng.randbytes(1024 * 1024))
    for t in range(a.twins):
        data = bytearray(rng.randbytes(3 * 1024 * 1024))
        write(os.path.join(rng.choice(folders), f"twin{t:03d}a.bin"), data)
        data[rng.choice([1000000, 2500000])] ^= 0xFF
        write(os.path.join(rng.choice(folders), f"twin{t:03d}b.bin"), data)
    for n in range(a.links):
        os.link(rng.choice(blobs), os.path.join(rng.choice(folders), f"link{n:03d}.bin"))


if __name__ == "__main__":
    main()
