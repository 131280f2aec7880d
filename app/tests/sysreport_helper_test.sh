#!/usr/bin/env bash
# The system report helper as the program's own mode: a folder without room ends in exit
# code 3 and leaves no file; a folder reached through a link is refused.
#   sysreport_helper_test.sh ZELTO_DESKTOP
set -euo pipefail
exe="$1"
id=0123456789abcdef0123456789abcdef
work="$(mktemp -d)"
full="$work/full"
cleanup() {
  mountpoint -q "$full" && umount "$full"
  rm -rf "$work"
}
trap cleanup EXIT
fails=0
expect() {  # name expected actual
  if [[ "$2" != "$3" ]]; then
    echo "FAIL $1: expected [$2], got [$3]"
    fails=$((fails + 1))
  fi
}
code() { set +e; "$exe" --sysreport-helper "$@" >/dev/null 2>&1; local c=$?; set -e; echo "$c"; }

real="$(cd "$work" && pwd -P)"
expect "written" 0 "$(code "$real" "$id" 7 security-log,rdp-log)"
expect "exact bytes" '{"supported":false,"collected_at":N,"days":7,"elevated":false,"sections":[],"needs_elevation":[],"unavailable":[],"truncated":[],"findings":[],"ok":[]}' \
  "$(sed -E 's/"collected_at":[0-9]+/"collected_at":N/' "$real/sysreport-$id.json")"
first="$(cat "$real/sysreport-$id.json")"
expect "rerun" 3 "$(code "$real" "$id" 7 security-log,rdp-log)"
expect "rerun leaves the file" "$first" "$(cat "$real/sysreport-$id.json")"
ln -s "$real" "$work/link"
expect "symlinked folder" 2 "$(code "$work/link" "$id" 7 system-log)"

# A file system without room: the cut report is removed.
mkdir "$full"
if ! mount -t tmpfs -o size=4k tmpfs "$full" 2>/dev/null; then
  echo "no tmpfs can be mounted here"
  exit 77
fi
dd if=/dev/zero of="$full/fill" bs=1k count=64 2>/dev/null || true
expect "full file system" 3 "$(code "$full" "$id" 7 system-log)"
expect "no file left" "" "$(ls "$full" | grep sysreport || true)"
exit $((fails > 0))
