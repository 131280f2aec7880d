"""Helpers for tests that drive zelto-invoke --session against the scriptable fake of
fake_http.py, loaded in the same process:

    sys.path.insert(0, TESTSUPPORT_DIR); import invoke_session as t
    fake = t.load_fake(FAKE_HTTP_PY); base = t.serve(fake)
    s = t.Session(INVOKE, data_dir, env); r = s.call("ai_ask", {...})
"""

import importlib.util
import json
import os
import subprocess
import threading


class Checks:
    """Counts passed and failed checks; failures are printed with both values."""

    def __init__(self):
        self.passed = 0
        self.failed = 0

    def __call__(self, name, expected, actual):
        if expected == actual:
            self.passed += 1
        else:
            self.failed += 1
            print(f"FAIL {name}:\n  expected {expected!r}\n  got      {actual!r}")

    def summary(self, what):
        print(f"{what}: {self.passed} passed, {self.failed} failed")
        return 1 if self.failed else 0


class Session:
    """One zelto-invoke --session; each request waits for its own answer line."""

    def __init__(self, invoke, data_dir, env):
        self.proc = subprocess.Popen([invoke, "--data-dir", data_dir, "--session"],
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True,
                                     env=env)
        self.next_id = 0
        self.events = []  # (name, payload) of every event line read so far

    def call(self, cmd, args):
        self.next_id += 1
        self.proc.stdin.write(json.dumps({"id": self.next_id, "cmd": cmd, "args": args}) + "\n")
        self.proc.stdin.flush()
        while True:
            line = self.proc.stdout.readline()
            if not line:
                raise RuntimeError(f"session ended while waiting for {cmd}")
            msg = json.loads(line)
            if "event" in msg and "id" not in msg:
                self.events.append((msg["event"], msg.get("payload")))
                continue
            if msg.get("id") == self.next_id:
                return msg

    def close(self):
        self.proc.stdin.close()
        self.proc.wait(timeout=120)


def load_fake(path):
    spec = importlib.util.spec_from_file_location("fake_http", path)
    fake = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(fake)
    return fake


def serve(fake):
    """Starts the fake on a free port of 127.0.0.1; answers its base address and server."""
    server = fake.Server(("127.0.0.1", 0), fake.Handler)
    threading.Thread(target=server.serve_forever, kwargs={"poll_interval": 0.05},
                     daemon=True).start()
    return "http://127.0.0.1:%d" % server.server_address[1], server


def script(fake, replies):
    """Each reply answers once, in order."""
    fake.SCRIPT.reset()
    fake.SCRIPT.set([dict(x, times=1) for x in replies])


def requests(fake):
    """The logged request bodies, parsed."""
    return [json.loads(e["body"]) for e in fake.SCRIPT.entries()]


def compact(value):
    return json.dumps(value, separators=(",", ":"), ensure_ascii=False)


def write(path, size):
    """A file of `size` bytes, its folders made."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(b"z" * size)
