#!/usr/bin/env python3
"""Wall time, peak memory and loaded libraries of the command core's start-up (see run)."""
import argparse
import os
import resource
import statistics
import subprocess
import sys
import tempfile
import time


def load():
    one, five, fifteen = os.getloadavg()
    return f"load average {one:.2f}, {five:.2f}, {fifteen:.2f} on {os.cpu_count()} processors"


def commands(build):
    return {
        "zelto-invoke --list": [os.path.join(build, "tools", "zelto-invoke"), "--list"],
        "zelto_desktop --mcp-stdio": [os.path.join(build, "app", "zelto_desktop"), "--mcp-stdio"],
    }


def once(cmd, env):
    """Seconds and peak resident KiB of one run; its own child, so ru_maxrss is its own."""
    r, w = os.pipe()
    t0 = time.perf_counter()
    pid = os.fork()
    if pid == 0:
        os.close(r)
        devnull = os.open(os.devnull, os.O_RDWR)
        for fd in (0, 1, 2):
            os.dup2(devnull, fd)
        os.execve(cmd[0], cmd, env)
    os.close(w)
    _, status, usage = os.wait4(pid, 0)
    took = time.perf_counter() - t0
    os.close(r)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"failed: {' '.join(cmd)}")
    return took, usage.ru_maxrss


def libraries(cmd, env):
    """Shared objects the dynamic loader initialised for one run."""
    e = dict(env, LD_DEBUG="libs")
    p = subprocess.run(cmd, env=e, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.PIPE, text=True, errors="replace")
    return sum(1 for line in p.stderr.splitlines() if "calling init:" in line)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True)
    ap.add_argument("--before")
    ap.add_argument("--rounds", type=int, default=30)
    a = ap.parse_args()
    home = tempfile.mkdtemp(prefix="zelto-startup-")
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": home,
           "XDG_DATA_HOME": os.path.join(home, "data"), "XDG_CONFIG_HOME": os.path.join(home, "config"),
           "XDG_RUNTIME_DIR": home}
    versions = [("this build", commands(a.build))]
    if a.before:
        versions.insert(0, ("before", commands(a.before)))
    print(f"before: {load()}")
    for name in versions[0][1]:
        runs = [v[1][name] for v in versions]
        for cmd in runs:
            once(cmd, env)  # warm the page cache
        times = [[] for _ in runs]
        rss = [[] for _ in runs]
        for _ in range(a.rounds):
            for i, cmd in enumerate(runs):
                t, m = once(cmd, env)
                times[i].append(t)
                rss[i].append(m)
        print(f"{name}: {a.rounds} rounds in turn")
        for i, (label, _) in enumerate(versions):
            ratio = ""
            if i > 0:
                ratios = [t / b for t, b in zip(times[i], times[0])]
                ratio = f", ratio to before {statistics.median(ratios):.2f}x"
            print(f"  {label}: median {statistics.median(times[i]) * 1000:.1f} ms, peak "
                  f"{statistics.median(rss[i]) / 1024:.1f} MiB, {libraries(runs[i], env)} "
                  f"libraries{ratio}")
    print(f"after:  {load()}")


if __name__ == "__main__":
    main()
