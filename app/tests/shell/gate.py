#!/usr/bin/env python3
"""Holds every open of one folder until told to let go: gate.py DIR. Prints "holding" once
the folder is marked, then keeps each process that opens it waiting until a line or the
end comes on stdin; the waiting opens then go on. Ending the helper lets them go too (the
kernel allows what a closed group held). A walk that must pass DIR cannot end before the
test has done what it needs while the walk runs.

Needs fanotify's permission events (CAP_SYS_ADMIN): exit 3 with the reason when they are
not there, so a caller can go on without the gate."""
import ctypes
import os
import select
import struct
import sys

FAN_CLOEXEC = 0x1
FAN_CLASS_CONTENT = 0x4
FAN_OPEN_PERM = 0x10000
FAN_ONDIR = 0x40000000
FAN_MARK_ADD = 0x1
FAN_ALLOW = 0x1
AT_FDCWD = -100
EVENT = "IBBHQii"  # event_len, vers, reserved, metadata_len, mask, fd, pid

libc = ctypes.CDLL(None, use_errno=True)
libc.fanotify_mark.argtypes = [ctypes.c_int, ctypes.c_uint, ctypes.c_uint64, ctypes.c_int, ctypes.c_char_p]


def fail(what):
    print(f"no gate: {what}: {os.strerror(ctypes.get_errno())}", flush=True)
    sys.exit(3)


group = libc.fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, os.O_RDONLY)
if group < 0:
    fail("fanotify_init")
if libc.fanotify_mark(group, FAN_MARK_ADD, FAN_OPEN_PERM | FAN_ONDIR, AT_FDCWD, os.fsencode(sys.argv[1])) < 0:
    fail("fanotify_mark")
print("holding", flush=True)

held = []
while True:
    ready, _, _ = select.select([group, sys.stdin], [], [])
    if sys.stdin in ready:
        break
    data = os.read(group, 4096)
    at = 0
    while at + struct.calcsize(EVENT) <= len(data):
        length, _, _, _, _, fd, _ = struct.unpack_from(EVENT, data, at)
        held.append(fd)
        at += length
for fd in held:
    os.write(group, struct.pack("iI", fd, FAN_ALLOW))
    os.close(fd)
