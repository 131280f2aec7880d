#!/usr/bin/env bash
# The holding area through zelto-invoke with HOME in a fixture folder: what hold_list finds
# in the holding folders, the journal and the libraries, and hold_trash sending items to the
# real freedesktop.org Trash of that home (GIO), with one item made immovable (chattr +i).
#   hold_cli_test.sh INVOKE
set -uo pipefail
invoke="$(realpath "$1")"
fail=0 passed=0
check() {  # check NAME EXPECTED ACTUAL
  if [[ "$2" == "$3" ]]; then passed=$((passed + 1)); else
    echo "FAIL $1: expected [$2] got [$3]"; fail=$((fail + 1)); fi
}
plan() {  # plan ID OPS_JSON: the arguments of run_plan
  printf '{"plan":{"plan_id":"%s","summary":"cli","ops":%s}}' "$1" "$2"
}
rows() {  # the listing as "area path-below-work plans bytes" lines
  python3 -c '
import json, sys
for e in json.loads(sys.stdin.read()):
    assert list(e) == ["path", "area", "bytes", "at", "plans"], list(e)
    print(e["area"], e["path"].replace(sys.argv[1] + "/", ""), ",".join(e["plans"]), e["bytes"])' "$work"
}

work="$(mktemp -d /tmp/zelto-hold-cli-XXXXXX)"
work="$(realpath "$work")"
cleanup() {
  chattr -R -i "$work" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
export HOME="$work/home"
unset XDG_DATA_HOME
data="$work/data"
hold_en="$HOME/Zelto Holding"
hold_ko="$HOME/젤토 보관함"
run() { "$invoke" --data-dir "$data" "$@"; }

# ---- the holding folders: batch folders of both names, a loose file left out -------------
mkdir -p "$hold_en/duplicates/b-old/home_x" "$hold_en/duplicates/b-new/home_x" "$hold_ko/rebuildable/r1"
printf '1234' >"$hold_en/duplicates/b-old/home_x/a.bin"
printf '12' >"$hold_en/duplicates/b-new/home_x/a.bin"
printf 'loose' >"$hold_en/duplicates/stray.txt"
mkdir -p "$hold_en/duplicates/$(printf 'bad\xff')"
touch -d @1000 "$hold_en/duplicates/b-old"
touch -d @2000 "$hold_en/duplicates/b-new"

# ---- a verified copy keeps its original; a journaled move fills a "_dead-links" stamp ----
mkdir -p "$work/src" "$work/dst"
printf 'photo' >"$work/src/photo.jpg"
ln -s "$work/nowhere" "$work/src/dead"
ops='[{"op":"relocate","mode":"copy_verify","src":"'"$work/src/photo.jpg"'","dst":"'"$work/dst/photo.jpg"'"}]'
check "copy run" '{"plan_id":"pln_c1","done":1}' "$(run run_plan "$(plan pln_c1 "$ops")")"
ops='[{"op":"relocate","mode":"move","src":"'"$work/src/dead"'","dst":"'"$work/Lib/_dead-links/S1/dead"'"}]'
check "dead-link run" '{"plan_id":"pln_d1","done":1}' "$(run run_plan "$(plan pln_d1 "$ops")")"

# ---- a copy killed before it finished and rolled back leaves its copy aside --------------
partial=""
if command -v strace >/dev/null; then
  head -c 300000 /dev/urandom >"$work/src/big.bin"
  ops='[{"op":"relocate","mode":"copy_verify","src":"'"$work/src/big.bin"'","dst":"'"$work/half/big.bin"'"}]'
  # Killed once the contents are written, before the copy is closed and checked.
  strace -f -qq -o /dev/null -e trace=sync_file_range -e inject=sync_file_range:signal=KILL:when=1 \
    "$invoke" --data-dir "$data" run_plan "$(plan pln_k1 "$ops")" >/dev/null 2>&1
  check "recovery rolls the step back" '{"kept":0,"rolled_back":1,"failed":[]}' \
    "$(run recover_apply '{"keep":false}')"
  partial="$(python3 -c '
import json, sys
for line in open(sys.argv[1]):
    j = json.loads(line)
    if j["plan_id"] == "pln_k1" and j["phase"] == "aborted" and "hold" in j:
        print(j["hold"].rsplit("/", 1)[0].replace(sys.argv[2] + "/", ""))' "$data/journal/journal.jsonl" "$work")"
else
  echo "note: strace is missing; the rolled-back copy is left out"
fi

listing="$(run hold_list)"
expected="duplicates home/Zelto Holding/duplicates/b-new  2
duplicates home/Zelto Holding/duplicates/b-old  4
rebuildable home/젤토 보관함/rebuildable/r1  0
originals src/.zelto-hold/pln_c1-0 pln_c1 5
dead_links Lib/_dead-links/S1 pln_d1 0"
[[ -n "$partial" ]] && expected+=$'\n'"partial $partial  300000"
check "hold_list by area, newest first, the odd name left out" "$expected" "$(rows <<<"$listing")"
[[ -n "$partial" ]] || [[ -z "$(command -v strace)" ]] || check "a partial item" "some" "none"

check "undo of the copy" "1" "$(run undo_plan '{"planId":"pln_c1"}')"
check "its originals are no longer held" "" "$(run hold_list | rows | grep originals)"

# ---- hold_trash ----------------------------------------------------------------------------
check "an unknown path" '{"code":"hold-unknown","detail":"'"$work/src"'"}' \
  "$(run hold_trash '{"paths":["'"$hold_en/duplicates/b-new"'","'"$work/src"'"]}')"
check "nothing moved" "yes" "$([[ -d "$hold_en/duplicates/b-new" ]] && echo yes)"

# The undo above put the photo back in src/.
ops='[{"op":"relocate","mode":"copy_verify","src":"'"$work/src/photo.jpg"'","dst":"'"$work/dst2/photo.jpg"'"}]'
check "another copy" '{"plan_id":"pln_c2","done":1}' "$(run run_plan "$(plan pln_c2 "$ops")")"
kept="$work/src/.zelto-hold/pln_c2-0"
chattr +i "$hold_en/duplicates/b-old"
out="$(run hold_trash '{"paths":["'"$kept"'","'"$hold_en/duplicates/b-old"'","'"$work/Lib/_dead-links/S1"'"]}')"
python3 - "$out" "$hold_en/duplicates/b-old: " <<'PY' || { echo "FAIL hold_trash reply: $out"; fail=$((fail + 1)); }
import json, sys
r = json.loads(sys.argv[1])
assert list(r) == ["done", "bytes", "stopped", "failed"], r
assert (r["done"], r["bytes"], r["stopped"], len(r["failed"])) == (2, 5, False, 1), r
assert r["failed"][0].startswith(sys.argv[2] + "Error during a `trash` operation: "), r
PY
chattr -i "$hold_en/duplicates/b-old"
trash="$HOME/.local/share/Trash"
check "in the Trash with their trashinfo" "S1 pln_c2-0 | S1.trashinfo pln_c2-0.trashinfo" \
  "$(ls "$trash/files" | tr '\n' ' ')| $(ls "$trash/info" | tr '\n' ' ' | sed 's/ $//')"
check "trashinfo names the place" "Path=$work/src/.zelto-hold/pln_c2-0" \
  "$(grep '^Path=' "$trash/info/pln_c2-0.trashinfo")"
check "the immovable item stays" "1234" "$(cat "$hold_en/duplicates/b-old/home_x/a.bin")"
check "emptied.json gains their plans" '["pln_c2","pln_d1"]' "$(cat "$data/emptied.json")"
check "their undo is refused" '{"code":"hold-emptied","detail":""}' "$(run undo_plan '{"planId":"pln_c2"}')"

# A name holding a quote and a backslash reaches the Trash as it is.
odd="$hold_en/rebuildable/say \"hi\" \\ there"
mkdir -p "$odd"
paths="$(python3 -c 'import json, sys; print(json.dumps({"paths": [sys.argv[1]]}))' "$odd")"
check "odd name sent" '{"done":1,"bytes":0,"stopped":false,"failed":[]}' "$(run hold_trash "$paths")"
check "odd name in the Trash" "yes" "$([[ -d "$trash/files/say \"hi\" \\ there" ]] && echo yes)"

echo "hold cli: $passed passed, $fail failed"
((fail == 0))
