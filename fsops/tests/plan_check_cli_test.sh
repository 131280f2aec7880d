#!/usr/bin/env bash
# The pre-flight check as a user meets it through zelto-invoke: a folder put inside
# itself, the data folder moved from above, steps that trip over the steps before them, a
# rename plan led out of its folder by a link, and the room on a volume reached through a
# link (a loop-mounted ext4 image, when root).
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
json() {  # json EXPR JSON: a Python expression over the parsed value j
  python3 -c 'import json,sys; j=json.loads(sys.argv[2]); print(eval(sys.argv[1]))' "$1" "$2"
}
kinds() {  # kinds REPLY: "kind path" of each issue of a preview, one per line
  json '"\n".join(i["kind"]+" "+i["path"] for i in j["issues"])' "$1"
}
listing() {  # listing DIR [SKIP]: every entry below DIR with its type and size, SKIP left out
  (cd "$1" && find . -mindepth 1 -path "./${2:-.none}" -prune -o -printf '%P\t%y\t%s\n' | sort)
}
plan() {  # plan ID OPS_JSON: the arguments of run_plan
  printf '{"plan":{"plan_id":"%s","summary":"","ops":%s}}' "$1" "$2"
}

work="$(mktemp -d /tmp/zelto-plan-check-XXXXXX)"
mnt="$work/mnt"
mounted=0
cleanup() {
  if [[ $mounted == 1 ]]; then umount "$mnt" 2>/dev/null || umount -l "$mnt"; fi
  [[ -n "${KEEP:-}" ]] || rm -rf "$work"
}
trap cleanup EXIT
data="$work/data"

# ---- a folder into its own subfolder -------------------------------------------------
mkdir -p "$work/T/sub"
head -c 4000 /dev/zero >"$work/T/a.bin"
ln -s "$work/T" "$work/to-T"
before="$(listing "$work/T")"
for mode in copy_verify move; do
  reply="$("$invoke" --data-dir "$data" preview_relocate "{\"src\":\"$work/T\",\"dstDir\":\"$work/T/sub\",\"mode\":\"$mode\"}")"
  check "$mode into itself" "destination_inside_source $work/T/sub/T" "$(kinds "$reply")"
  reply="$("$invoke" --data-dir "$data" preview_relocate "{\"src\":\"$work/T\",\"dstDir\":\"$work/to-T/sub\",\"mode\":\"$mode\"}")"
  check "$mode into itself through a link" "destination_inside_source $work/to-T/sub/T" "$(kinds "$reply")"
done
ops="[{\"op\":\"relocate\",\"mode\":\"copy_verify\",\"src\":\"$work/T\",\"dst\":\"$work/T/sub/T\"}]"
out="$("$invoke" --data-dir "$data" run_plan "$(plan pln_in1 "$ops")")"
check "run into itself fails" 1 $?
contains "run into itself: blocked" "kind: DestinationInsideSource" "$out"
check "run into itself: nothing copied" "$before" "$(listing "$work/T")"

# ---- the data folder is not moved from above -----------------------------------------
inner_data="$work/P/inner/data"
mkdir -p "$inner_data" "$work/P/photos" "$work/elsewhere"
printf 'x' >"$work/P/photos/p.jpg"
"$invoke" --data-dir "$inner_data" preview_rename "{\"src\":\"$work/P/photos/p.jpg\",\"newName\":\"q.jpg\"}" >/dev/null
before="$(listing "$work/P" inner/data)"
for src in "$work/P" "$work/P/inner"; do
  reply="$("$invoke" --data-dir "$inner_data" preview_relocate "{\"src\":\"$src\",\"dstDir\":\"$work/elsewhere\",\"mode\":\"move\"}")"
  check "preview relocating $src" "protected_path $src" "$(kinds "$reply")"
  ops="[{\"op\":\"relocate\",\"mode\":\"move\",\"src\":\"$src\",\"dst\":\"$work/elsewhere/x\"}]"
  out="$("$invoke" --data-dir "$inner_data" run_plan "$(plan pln_dd1 "$ops")")"
  check "run relocating $src fails" 1 $?
  contains "run relocating $src: blocked" "kind: ProtectedPath" "$out"
done
reply="$("$invoke" --data-dir "$inner_data" preview_rename "{\"src\":\"$work/P/inner\",\"newName\":\"outer\"}")"
check "renaming the folder above" "protected_path $work/P/inner" "$(kinds "$reply")"
check "nothing moved" "$before" "$(listing "$work/P" inner/data)"
check "the data folder stayed" "yes" "$([[ -d "$inner_data/journal" ]] && echo yes || echo no)"
check "nothing arrived" "" "$(listing "$work/elsewhere")"
history="$("$invoke" --data-dir "$inner_data" history '{}')"
check "no run recorded" "0" "$(json 'len(j["plans"]) if isinstance(j, dict) else len(j)' "$history")"

# ---- steps that trip over the steps before them --------------------------------------
mkdir -p "$work/seq/A"
ops="[{\"op\":\"rename\",\"src\":\"$work/seq/A\",\"new_name\":\"B\"},{\"op\":\"rename\",\"src\":\"$work/seq/A\",\"new_name\":\"C\"}]"
out="$("$invoke" --data-dir "$data" run_plan "$(plan pln_tw1 "$ops")")"
check "renamed twice: refused" 1 $?
contains "renamed twice: the second source" "op_index: 1, kind: SourceMissing, path: \\\"$work/seq/A\\\"" "$out"
check "renamed twice: nothing renamed" "A" "$(ls "$work/seq")"

mkdir -p "$work/noext"
printf 'r' >"$work/noext/readme"
printf 's' >"$work/noext/song.txt"
before="$(listing "$work/noext")"
reply="$("$invoke" --data-dir "$data" rename_preview "{\"folder\":\"$work/noext\",\"category\":\"other\",\"template\":\"{name}/{name}.{ext}\"}")"
check "a name without extension below itself" "destination_inside_source $work/noext/readme/readme" \
  "$(kinds "$(json 'json.dumps(j["preview"])' "$reply")" | grep readme)"
check "preview changed nothing" "$before" "$(listing "$work/noext")"

# ---- a rename plan stays in its folder -----------------------------------------------
mkdir -p "$work/f/sl4" "$work/outside4"
printf 'a' >"$work/f/sl4/a.txt"
printf 'b' >"$work/f/sl4/b.txt"
ln -s "$work/outside4" "$work/f/sl4/txt"
reply="$("$invoke" --data-dir "$data" rename_preview "{\"folder\":\"$work/f/sl4\",\"category\":\"other\",\"template\":\"{ext}/{name}.{ext}\"}")"
check "through a link to outside" \
  "$(printf 'outside_folder %s\noutside_folder %s' "$work/f/sl4/txt/a.txt" "$work/f/sl4/txt/b.txt")" \
  "$(kinds "$(json 'json.dumps(j["preview"])' "$reply")")"
check "nothing outside changed" "" "$(listing "$work/outside4")"

# ---- room on a volume reached through a link -----------------------------------------
if [[ $(id -u) != 0 ]] || ! command -v mkfs.ext4 >/dev/null; then
  echo "skip: the space check through a link needs root and mkfs.ext4"
  echo "$passed passed, $fail failed"
  exit $((fail > 0))
fi
mkdir -p "$mnt"
truncate -s 32M "$work/volume.img"
mkfs.ext4 -q -F "$work/volume.img"
if ! mount -o loop "$work/volume.img" "$mnt"; then
  echo "skip: cannot mount a loop device here"
  echo "$passed passed, $fail failed"
  exit $((fail > 0))
fi
mounted=1
ln -s "$mnt" "$work/to-mnt"
free="$(df -B1 --output=avail "$mnt" | tail -1 | tr -d ' ')"
truncate -s "$free" "$work/big.bin"
for dst in "$mnt/big.bin" "$work/to-mnt/big.bin" "$work/to-mnt/new/big.bin"; do
  issues="$(printf '[{"op":"relocate","mode":"copy_verify","src":"%s","dst":"%s"}]' "$work/big.bin" "$dst" | "$fsops" check)"
  check "short of room at $dst" "[{\"op_index\":0,\"kind\":\"insufficient_space\",\"path\":\"$dst\"}]" "$issues"
done

echo "$passed passed, $fail failed"
exit $((fail > 0))
