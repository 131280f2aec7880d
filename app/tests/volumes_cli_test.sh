#!/usr/bin/env bash
# Plans across two volumes through zelto-invoke, the second a tmpfs in a private mount
# namespace: a moved tree keeps its holes and hard links, a Trash that cannot take an item
# on the tmpfs leaves its plan undoable, and recovery in a second process on the same data
# folder leaves the first one's running plan alone.
#   volumes_cli_test.sh INVOKE
set -uo pipefail
invoke="$(realpath "$1")"
if [[ -z "${ZELTO_VOLUMES_NS:-}" ]]; then
  for how in "" "--map-root-user"; do
    # shellcheck disable=SC2086
    if unshare $how --mount --propagation private true 2>/dev/null; then
      ZELTO_VOLUMES_NS=1 exec unshare $how --mount --propagation private "$0" "$@"
    fi
  done
  export ZELTO_VOLUMES_NS=none
fi
fail=0 passed=0
check() {  # check NAME EXPECTED ACTUAL
  if [[ "$2" == "$3" ]]; then passed=$((passed + 1)); else
    echo "FAIL $1: expected [$2] got [$3]"; fail=$((fail + 1)); fi
}
contains() {  # contains NAME NEEDLE TEXT
  if [[ "$3" == *"$2"* ]]; then passed=$((passed + 1)); else
    echo "FAIL $1: [$2] not in [$3]"; fail=$((fail + 1)); fi
}
wait_for() {  # wait_for PATTERN FILE: at most two minutes
  local i
  for ((i = 0; i < 1200; i++)); do grep -q -- "$1" "$2" 2>/dev/null && return 0; sleep 0.1; done
  return 1
}
# b3sum reads without mmap: a mapping of a tmpfs hole would allocate it.
manifest() {  # every entry below a folder with its type, mode, size and BLAKE3
  (cd "$1" && find . -path '*/.zelto-hold' -prune -o -type f -printf '%P %y %m %s\n' \
    -o -printf '%P %y %m %l\n' | sort &&
    find . -path '*/.zelto-hold' -prune -o -type f -print0 | sort -z | xargs -0 -r b3sum --no-mmap)
}
plan() {  # plan ID OPS_JSON: the arguments of run_plan
  printf '{"plan":{"plan_id":"%s","summary":"cli","ops":%s}}' "$1" "$2"
}

work="$(mktemp -d /tmp/zelto-volumes-cli-XXXXXX)"
work="$(realpath "$work")"
vol="$work/vol"
mkdir -p "$vol" "$work/home"
cleanup() {
  for pid in $(jobs -p); do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  umount "$vol" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
if [[ "$ZELTO_VOLUMES_NS" != 1 ]] || ! mount -t tmpfs -o size=512m zelto-volumes "$vol"; then
  echo "note: no second file system can be mounted here; nothing to show"
  exit 0
fi
export HOME="$work/home"
unset XDG_DATA_HOME
data="$work/data"
journal="$data/journal/journal.jsonl"
run() { "$invoke" --data-dir "$data" "$@"; }

# ---- a moved tree keeps its holes and its hard links, there and back ----------------------
mkdir -p "$vol/tree/sub"
truncate -s 1G "$vol/tree/disk.img"
printf 'middle' | dd of="$vol/tree/disk.img" bs=1 seek=$((512 << 20)) conv=notrunc status=none
printf 'tail' | dd of="$vol/tree/disk.img" bs=1 seek=$(((1 << 30) - 4)) conv=notrunc status=none
printf 'one file, two names' >"$vol/tree/a.txt"
ln "$vol/tree/a.txt" "$vol/tree/sub/b.txt"
printf 'own' >"$vol/tree/c.txt"
before="$(manifest "$vol/tree")"
src_kib=$(du -k "$vol/tree/disk.img" | cut -f1)
names() { stat -c '%i %h' "$1/a.txt" "$1/sub/b.txt" | sort -u | awk '{print "nlink", $2}'; }
ops='[{"op":"relocate","mode":"move","src":"'"$vol/tree"'","dst":"'"$work/moved/tree"'"}]'
check "move across volumes" '{"plan_id":"pln_sparse","done":1}' "$(run run_plan "$(plan pln_sparse "$ops")")"
check "the tree arrived whole" "$before" "$(manifest "$work/moved/tree")"
dst_kib=$(du -k "$work/moved/tree/disk.img" | cut -f1)
echo "sparse 1 GiB file: ${src_kib} KiB allocated at the source, ${dst_kib} KiB at the copy"
check "the copy takes about its own blocks" yes "$( ((dst_kib <= src_kib + 256)) && echo yes || echo "no: $dst_kib KiB")"
check "the hard-linked pair is one inode" "nlink 2" "$(names "$work/moved/tree")"
check "c.txt is a file of its own" 1 "$(stat -c '%h' "$work/moved/tree/c.txt")"
check "undo across volumes" 1 "$(run undo_plan '{"planId":"pln_sparse"}')"
check "the tree is back whole" "$before" "$(manifest "$vol/tree")"
back_kib=$(du -k "$vol/tree/disk.img" | cut -f1)
check "back with its holes" yes "$( ((back_kib <= src_kib + 256)) && echo yes || echo "no: $back_kib KiB")"
check "back with its pair" "nlink 2" "$(names "$vol/tree")"

# ---- a folder copied into itself is refused before anything is copied -------------------
mkdir -p "$work/self/inner"
printf 'x' >"$work/self/inner/f"
ops='[{"op":"relocate","mode":"copy_verify","src":"'"$work/self"'","dst":"'"$work/self/inner/copy"'"}]'
out="$(run run_plan "$(plan pln_self "$ops")")"
# The check stops it first; the copy primitive refuses it on its own as well (its unit test).
contains "copy into itself refused" "DestinationInsideSource, path: \\\"$work/self/inner/copy\\\"" "$out"
check "nothing was copied" "no" "$([[ -e "$work/self/inner/copy" ]] && echo yes || echo no)"
run recover_apply '{"keep":false}' >/dev/null  # its step, if one was begun, never started
check "nothing left to recover" "[]" "$(run recover_list '{}')"

# ---- a Trash that cannot take an item on the tmpfs keeps the plan undoable ---------------
mkdir -p "$vol/keep"
printf 'original' >"$vol/keep/photo.jpg"
ops='[{"op":"relocate","mode":"copy_verify","src":"'"$vol/keep/photo.jpg"'","dst":"'"$work/copies/photo.jpg"'"}]'
check "copy run" '{"plan_id":"pln_trash","done":1}' "$(run run_plan "$(plan pln_trash "$ops")")"
held="$vol/keep/.zelto-hold/pln_trash-0"
out="$(run hold_trash '{"paths":["'"$held"'"]}')"
contains "the Trash refused the item" '"done":0,' "$out"
contains "the refusal names the item" "\"failed\":[\"$held: Error during a \`trash\` operation: " "$out"
check "the original stays held" "original" "$(cat "$held/photo.jpg")"
check "no plan counts as emptied" "[]" "$(cat "$data/emptied.json" 2>/dev/null || echo '[]')"
check "no pending record is left" "no" "$([[ -e "$data/emptied-pending.json" ]] && echo yes || echo no)"
check "undo_plan after the failed Trash" 1 "$(run undo_plan '{"planId":"pln_trash"}')"
check "the file is back" "original" "$(cat "$vol/keep/photo.jpg")"

# ---- recovery in a second process leaves the first one's running plan alone -------------
mkdir -p "$work/long"
for i in 1 2 3 4 5 6 7 8; do head -c 20000 /dev/urandom >"$work/long/f$i"; done
long_before="$(manifest "$work/long")"
ops='[{"op":"relocate","mode":"move","src":"'"$work/long"'","dst":"'"$vol/long"'"}]'
# Every flush to the device waits 0.3 s: the move takes seconds, recovery needs none.
strace -f -qq -o /dev/null -e trace=fsync -e inject=fsync:delay_enter=300000 \
  "$invoke" --data-dir "$data" run_plan "$(plan pln_long "$ops")" >"$work/long-reply" 2>&1 &
runner=$!
wait_for '"plan_id":"pln_long"' "$journal" || echo "FAIL the long run never began"
check "the run holds its lock file" "plan-pln_long.lock" "$(ls -A "$data/locks")"
check "the running plan is not listed" "[]" "$(run recover_list '{}')"
check "recovery leaves it alone" '{"kept":0,"rolled_back":0,"failed":[]}' "$(run recover_apply '{"keep":false}')"
check "nor may it run twice" '{"code":"err-generic","detail":"이미 진행 중인 계획입니다: pln_long"}' \
  "$(run run_plan "$(plan pln_long "$ops")")"
check "nor be undone meanwhile" '{"code":"err-generic","detail":"이미 진행 중인 계획입니다: pln_long"}' \
  "$(run undo_plan '{"planId":"pln_long"}')"
wait "$runner"
check "the run finished" '{"plan_id":"pln_long","done":1}' "$(cat "$work/long-reply")"
check "every file at its destination" "$long_before" "$(manifest "$vol/long")"
check "and none left behind" "no" "$([[ -e "$work/long" ]] && echo yes || echo no)"
check "its lock went with it" "" "$(ls -A "$data/locks")"
check "recovery finds nothing afterwards" "[]" "$(run recover_list '{}')"

echo "volumes cli: $passed passed, $fail failed"
((fail == 0))
