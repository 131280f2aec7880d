#!/usr/bin/env bash
# The scan cache keeps up to 3 trees per volume and 16 in all: scans on a second volume (a
# loop-mounted ext4 image in a private mount namespace) have a group of their own, and the
# tree just stored is never the one evicted, however close together the scans come.
#   cache_groups_cli_test.sh ZELTO_INVOKE
set -uo pipefail
invoke=$1
if [[ -z "${ZELTO_IN_NAMESPACE:-}" ]]; then
  # Mounts made in here vanish with the namespace, even when the test is killed.
  ZELTO_IN_NAMESPACE=1 exec unshare -m --propagation private -- "$0" "$@" ||
    { echo "skipped: no private mount namespace"; exit 77; }
fi
work=$(mktemp -d)
trap 'umount "$work/vol" 2>/dev/null; rm -rf "$work"' EXIT
fail=0
check() {  # check NAME EXPECTED ACTUAL
  if [[ "$2" == "$3" ]]; then echo "ok   $1"; else echo "FAIL $1: expected [$2] got [$3]"; fail=$((fail + 1)); fi
}
# The stored trees' roots, newest first.
trees() {
  python3 -c 'import json,sys; print(" ".join(t["root"] for t in json.load(open(sys.argv[1]))["trees"]))' \
    "$1/scan-cache/index.json"
}

mkdir -p "$work/vol"
truncate -s 16M "$work/vol.img"
if ! mkfs.ext4 -q "$work/vol.img" 2>/dev/null || ! mount -o loop "$work/vol.img" "$work/vol" 2>/dev/null; then
  echo "skipped: no loop mount here"
  exit 77
fi
for r in one two three; do mkdir -p "$work/disk/$r" && echo x >"$work/disk/$r/f.txt"; done
for r in a b; do mkdir -p "$work/vol/$r" && echo x >"$work/vol/$r/f.txt"; done

# Five roots on two volumes, one after another: nothing needs to go.
d="$work/data"
for r in disk/one disk/two disk/three vol/a vol/b; do
  "$invoke" --data-dir "$d" scan_folder "{\"root\":\"$work/$r\"}" >/dev/null
done
check "five trees on two volumes are all kept" \
  "$work/vol/b $work/vol/a $work/disk/three $work/disk/two $work/disk/one" "$(trees "$d")"

# Four roots of one volume in quick succession (mostly within one second): each scan's tree
# stays, and the group holds three.
q="$work/quick"
for r in one two three one; do
  "$invoke" --data-dir "$q" scan_folder "{\"root\":\"$work/disk/$r\",\"fresh\":true}" >/dev/null
  newest=$(trees "$q" | cut -d' ' -f1)
  check "the tree just stored ($r) is kept" "$work/disk/$r" "$newest"
done
for r in a b; do mkdir -p "$work/disk/x$r"; "$invoke" --data-dir "$q" scan_folder "{\"root\":\"$work/disk/x$r\"}" >/dev/null; done
check "the start-up disk's group holds three" 3 "$(trees "$q" | wc -w)"

echo "$fail failures"
[[ $fail -eq 0 ]]
