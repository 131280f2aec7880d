#!/usr/bin/env bash
# The file-operation engine from a shell: digests against b3sum, moves onto another volume
# (a loop-mounted ext4 image) watched with strace, the journal reader, the space check and
# the preview commands through zelto-invoke.
set -uo pipefail
fsops="$(realpath "$1")"
invoke="$(realpath "$2")"
fail=0 passed=0
check() {  # check NAME EXPECTED ACTUAL
  if [[ "$2" == "$3" ]]; then passed=$((passed + 1)); else
    echo "FAIL $1: expected [$2] got [$3]"; fail=$((fail + 1)); fi
}
contains() {  # contains NAME NEEDLE TEXT
  if [[ "$3" == *"$2"* ]]; then passed=$((passed + 1)); else
    echo "FAIL $1: [$2] not in [$3]"; fail=$((fail + 1)); fi
}
wait_for() {  # wait_for COMMAND...: polls until it succeeds, at most a minute
  local i
  for ((i = 0; i < 600; i++)); do "$@" && return 0; sleep 0.1; done
  return 1
}
json() {  # json EXPR JSON: a Python expression over the parsed value j
  python3 -c 'import json,sys; j=json.loads(sys.argv[2]); print(eval(sys.argv[1]))' "$1" "$2"
}

work="$(mktemp -d /tmp/zelto-fsops-cli-XXXXXX)"
mnt="$work/mnt"
mounted=0
cleanup() {
  for pid in $(jobs -p); do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  if [[ $mounted == 1 ]]; then umount "$mnt" 2>/dev/null || umount -l "$mnt"; fi
  [[ -n "${KEEP:-}" ]] || rm -rf "$work"
}
trap cleanup EXIT

# ---- digests equal b3sum's lines -----------------------------------------------------
mkdir -p "$work/vec"
python3 - "$work/vec" <<'EOF'
import sys
for n in [0, 1, 2, 3, 4, 5, 6, 7, 8, 63, 64, 65, 127, 128, 129, 1023, 1024, 1025, 2048, 2049,
          3072, 3073, 4096, 4097, 5120, 5121, 6144, 6145, 7168, 7169, 8192, 8193, 16384,
          31744, 102400]:
    open(f"{sys.argv[1]}/len-{n}", "wb").write(bytes(i % 251 for i in range(n)))
EOF
truncate -s 1G "$work/vec/sparse-1G"
printf 'odd' >"$work/vec/odd\\name"
check "digest equals b3sum" "$(cd "$work/vec" && b3sum ./*)" "$(cd "$work/vec" && "$fsops" digest ./*)"
"$fsops" digest >/dev/null 2>&1
check "digest without files is bad usage" 2 $?
out="$("$fsops" digest "$work/vec/none" 2>&1)"
check "digest of a missing file exits 1" 1 $?
contains "digest names the error" "No such file or directory (os error 2)" "$out"

# ---- journal-lines keeps exactly the valid lines -------------------------------------
op='"op":{"op":"rename","src":"/a","new_name":"b"}'
{
  printf '\n   \nnot json\n'
  printf '{"plan_id":"p","seq":1,%s,"phase":"begin","at":1}\n' "$op"
  printf '{"plan_id":"p","seq":2,%s,"phase":"done","made":null,"at":1}\n' "$op"
  printf '{"plan_id":"p","seq":1.5,%s,"phase":"done","at":1}\n' "$op"
  printf '{"plan_id":"p","seq":3,%s,"phase":"done","phase":"undone","at":1}\n' "$op"
  printf '{"plan_id":"p","seq":4,%s,"phase":"done","hold":null,"at":1}\r\n' "$op"
  printf '{"plan_id":"p\xff","seq":5,%s,"phase":"done","at":1}\n' "$op"
  printf '{"plan_id":"p","seq":6,%s,"phase":"aborted","at":1}\n' "$op"
  printf '{"plan_id":"p","seq":7,%s,"pha' "$op"
} >"$work/journal.jsonl"
want="$(printf '{"plan_id":"p","seq":1,%s,"phase":"begin","at":1}\n' "$op"
  printf '{"plan_id":"p","seq":4,%s,"phase":"done","at":1}\n' "$op"
  printf '{"plan_id":"p","seq":6,%s,"phase":"aborted","at":1}' "$op")"
check "journal-lines" "$want" "$("$fsops" journal-lines "$work/journal.jsonl")"

# ---- previews through the command table ----------------------------------------------
data="$work/data"
mkdir -p "$work/Trip/sub" "$work/links"
head -c 3000 /dev/zero >"$work/Trip/a.jpg"
head -c 45 /dev/zero >"$work/Trip/sub/b.jpg"
ln -s /etc "$work/links/etc"
reply="$("$invoke" --data-dir "$data" preview_relocate "{\"src\":\"$work/Trip\",\"dstDir\":\"/mnt/Archive\",\"mode\":\"move\"}")"
check "preview keys" "['plan', 'ops', 'issues', 'total_bytes']" "$(json 'list(j)' "$reply")"
check "preview plan" "/mnt/Archive/Trip move 0 3045 3045 []" \
  "$(json '" ".join(map(str,[j["plan"]["ops"][0]["dst"], j["ops"][0]["mode"], j["ops"][0]["index"], j["ops"][0]["bytes"], j["total_bytes"], j["issues"]]))' "$reply")"
contains "preview id" "pln_" "$(json 'j["plan"]["plan_id"]' "$reply")"
reply="$("$invoke" --data-dir "$data" preview_relocate "{\"src\":\"$work/gone\",\"dstDir\":\"/x\",\"mode\":\"copy_verify\"}")"
check "missing source" "source_missing 0" "$(json 'j["issues"][0]["kind"]+" "+str(j["total_bytes"])' "$reply")"
reply="$("$invoke" --data-dir "$data" preview_relocate '{"src":"/","dstDir":"/x","mode":"move"}')"
check "root" '{"code":"issue-source-missing","detail":"/"} 1' "$reply $?"
reply="$("$invoke" --data-dir "$data" preview_relocate "{\"src\":\"$work/links/etc/hostname\",\"dstDir\":\"$work\",\"mode\":\"move\"}")"
check "through a link to /etc" "protected_path $work/links/etc/hostname" \
  "$(json '" ".join(i["kind"]+" "+i["path"] for i in j["issues"] if i["kind"]=="protected_path")' "$reply")"
reply="$("$invoke" --data-dir "$data" preview_rename "{\"src\":\"$work/Trip/a.jpg\",\"newName\":\" b.txt \"}")"
check "rename trimmed" "b.txt $work/Trip/b.txt None []" \
  "$(json '" ".join(map(str,[j["plan"]["ops"][0]["new_name"], j["ops"][0]["dst"], j["ops"][0]["mode"], j["issues"]]))' "$reply")"
for name in .. a:b; do
  reply="$("$invoke" --data-dir "$data" preview_rename "{\"src\":\"$work/Trip/a.jpg\",\"newName\":\"$name\"}")"
  check "rename to $name" "invalid_name" "$(json '" ".join(i["kind"] for i in j["issues"])' "$reply")"
done
ids="$(for i in $(seq 50); do
  echo "{\"id\":$i,\"cmd\":\"preview_rename\",\"args\":{\"src\":\"$work/Trip/a.jpg\",\"newName\":\"n$i\"}}"
done | "$invoke" --data-dir "$data" --session |
  python3 -c 'import json,sys; print(len({json.loads(l)["reply"]["plan"]["plan_id"] for l in sys.stdin if "reply" in l}))')"
check "50 previews in one session, 50 ids" 50 "$ids"

# ---- moves onto another volume -------------------------------------------------------
if [[ $(id -u) != 0 ]] || ! command -v mkfs.ext4 >/dev/null || ! command -v strace >/dev/null; then
  echo "skip: moves onto a loop-mounted volume need root, mkfs.ext4 and strace"
  echo "$passed passed, $fail failed"
  exit $((fail > 0))
fi
mkdir -p "$mnt"
truncate -s 256M "$work/volume.img"
mkfs.ext4 -q -F "$work/volume.img"
if ! mount -o loop "$work/volume.img" "$mnt"; then
  echo "skip: cannot mount a loop device here"
  echo "$passed passed, $fail failed"
  exit $((fail > 0))
fi
mounted=1

manifest() {  # names, types, sizes of files, modes, times of files and folders, link texts
  (cd "$1" && find . -mindepth 1 -printf '%P\t%y\t%m\t' \( -type f -printf '%s\t%T@' -o -type d -printf '%T@' -o -type l -printf '%l' \) -printf '\n' | sort)
}

src="$work/tree"
mkdir -p "$src/empty" "$src/a/b/c" "$src/private"
: >"$src/zero"
head -c 5000000 /dev/urandom >"$src/a/big.bin"
printf 'x' >"$src/a/b/c/deep.txt"
printf 'odd' >"$src/a/$(printf 'new\nline')"
printf 'odd' >"$src/a/$(printf 'bad\xffbyte')"
printf 'odd' >"$src/-leading dash"
printf 'odd' >"$src/back\\slash"
ln -s ../zero "$src/a/to-zero"
ln -s /nowhere/at/all "$src/dangling"
chmod 0700 "$src/private"
chmod 0640 "$src/zero"
touch -d '2001-02-03 04:05:06' "$src/a/b" "$src/a/big.bin"
before="$(manifest "$src")"
count() { find "$@" -printf . | wc -c; }  # names may hold newlines
files="$(count "$src" -type f)"
strace -f -y -qq -e trace=fsync,unlink,unlinkat,rmdir -o "$work/trace" "$fsops" move "$src" "$mnt/tree"
check "move exits 0" 0 $?
check "manifest equal after the move" "$before" "$(manifest "$mnt/tree")"
check "source gone" "no" "$([[ -e "$src" ]] && echo yes || echo no)"
first_removal="$(grep -n -m1 -E '^[0-9]+ +(unlink|unlinkat|rmdir)\(' "$work/trace" | cut -d: -f1)"
synced="$(head -n "$((first_removal - 1))" "$work/trace" | grep -cE "fsync\([0-9]+<$mnt/tree[/>]")"
# Every copied file is synced before the first removal, and so is every folder made.
check "copies synced before the first removal" "$((files + $(count "$mnt/tree" -type d)))" "$synced"
check "nothing synced after a removal" "" \
  "$(tail -n "+$first_removal" "$work/trace" | grep "fsync(" | head -1)"

# A file that grows during the move fails it and stays.
mkdir -p "$work/grow"
head -c 20000000 /dev/urandom >"$work/grow/growing.bin"
printf 'k' >"$work/grow/keep.txt"
(while :; do printf 'more' >>"$work/grow/growing.bin"; done) &
writer=$!
grown() { [[ $(stat -c %s "$work/grow/growing.bin") -gt 20000000 ]]; }
wait_for grown
out="$("$fsops" move "$work/grow" "$mnt/grow" 2>&1)"
code=$?
kill "$writer"; wait "$writer" 2>/dev/null
check "growing file fails the move" 1 "$code"
contains "growing file: verification failure" "검증 실패: " "$out"
check "growing file stays" "yes" "$([[ -s "$work/grow/growing.bin" ]] && echo yes || echo no)"

# Files created in the source during the move are never removed with it.
mkdir -p "$work/busy/sub"
for i in $(seq 300); do head -c 20000 /dev/urandom >"$work/busy/sub/f$i"; done
: >"$work/created"
(i=0; while :; do i=$((i + 1)); : >"$work/busy/sub/new$i" 2>/dev/null && echo "new$i" >>"$work/created"; done) &
creator=$!
wait_for test -s "$work/created"
out="$("$fsops" move "$work/busy" "$mnt/busy" 2>&1)"
code=$?
kill "$creator"; wait "$creator" 2>/dev/null
lost=0
while read -r name; do
  [[ -e "$work/busy/sub/$name" || -e "$mnt/busy/sub/$name" ]] || lost=$((lost + 1))
done <"$work/created"
check "files created meanwhile survive" 0 "$lost"
check "the move fails on what appeared" \
  "1 옮기는 동안 새로 생긴 항목이 있어 남겨 두었습니다: $work/busy/sub" "$code $out"

# A FIFO fails the move before anything is created.
mkdir -p "$work/pipe/sub"
printf 'x' >"$work/pipe/file"
mkfifo "$work/pipe/sub/fifo"
out="$(timeout 60 "$fsops" move "$work/pipe" "$mnt/pipe" 2>&1)"
check "FIFO fails the move" 1 $?
check "FIFO message" "복사할 수 없는 항목입니다: $work/pipe/sub/fifo" "$out"
check "FIFO: nothing created" "no" "$([[ -e "$mnt/pipe" ]] && echo yes || echo no)"
check "FIFO: source intact" "yes" "$([[ -p "$work/pipe/sub/fifo" && -f "$work/pipe/file" ]] && echo yes || echo no)"

# copy-verified never replaces a file and leaves the source.
out="$("$fsops" copy-verified "$work/pipe/file" "$mnt/tree/zero" 2>&1)"
check "copy-verified onto a file" "1 이미 있습니다: $mnt/tree/zero" "$? $out"

# ---- the space check adds up what goes to one volume ---------------------------------
free="$(df -B1 --output=avail "$mnt" | tail -1 | tr -d ' ')"
each=$((free * 10 / 16))  # one fits with a tenth to spare, two do not
truncate -s "$each" "$work/one.bin"
truncate -s "$each" "$work/two.bin"
issues="$(printf '[{"op":"relocate","mode":"copy_verify","src":"%s","dst":"%s"},{"op":"relocate","mode":"copy_verify","src":"%s","dst":"%s"}]' \
  "$work/one.bin" "$mnt/one.bin" "$work/two.bin" "$mnt/two.bin" | "$fsops" check)"
check "only the second copy is short of room" \
  "[{\"op_index\":1,\"kind\":\"insufficient_space\",\"path\":\"$mnt/two.bin\"}]" "$issues"
issues="$(printf '[{"op":"relocate","mode":"copy_verify","src":"%s","dst":"%s"}]' "$work/one.bin" "$mnt/one.bin" | "$fsops" check)"
check "one copy alone fits" "[]" "$issues"
printf '[{"op":"nope"}]' | "$fsops" check >/dev/null 2>&1
check "check of bad operations is bad usage" 2 $?

echo "$passed passed, $fail failed"
exit $((fail > 0))
