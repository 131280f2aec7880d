#!/usr/bin/env bash
# Running, undoing and recovering plans through zelto-invoke: replies, events, the journal
# and the disk, with a second file system (a tmpfs in a private mount namespace) for moves
# across volumes, and strace to slow a run down or make a system call fail.
#   plans_cli_test.sh INVOKE
set -uo pipefail
invoke="$(realpath "$1")"
if [[ -z "${ZELTO_PLANS_NS:-}" ]]; then
  # Once more inside a mount namespace of its own, where a tmpfs can be mounted.
  for how in "" "--map-root-user"; do
    # shellcheck disable=SC2086
    if unshare $how --mount --propagation private true 2>/dev/null; then
      ZELTO_PLANS_NS=1 exec unshare $how --mount --propagation private "$0" "$@"
    fi
  done
  export ZELTO_PLANS_NS=none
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
manifest() {  # every entry below a folder with its type, mode, link text and BLAKE3
  (cd "$1" && find . -path '*/.zelto-hold' -prune -o -printf '%P %y %m %l\n' | sort &&
    find . -path '*/.zelto-hold' -prune -o -type f -print0 | sort -z | xargs -0 -r b3sum)
}
phases() {  # "seq phase" of each journal line of a plan
  python3 -c '
import json, sys
for line in open(sys.argv[1]):
    j = json.loads(line)
    if j["plan_id"] == sys.argv[2]: print(j["seq"], j["phase"], j.get("hold", ""))' "$1" "$2"
}
plan() {  # plan ID OPS_JSON: the arguments of run_plan
  printf '{"plan":{"plan_id":"%s","summary":"cli","ops":%s}}' "$1" "$2"
}

work="$(mktemp -d /tmp/zelto-plans-cli-XXXXXX)"
vol="$work/vol"
mkdir -p "$vol"
cleanup() {
  for pid in $(jobs -p); do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  umount "$vol" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
if [[ "$ZELTO_PLANS_NS" == 1 ]] && mount -t tmpfs -o size=256m zelto-plans "$vol"; then
  echo "a tmpfs at $vol stands for the other volume"
else
  echo "note: no second file system here; the copy stays on this one"
fi
data="$work/data"
journal="$data/journal/journal.jsonl"
src="$work/src"

# ---- a move, a copy to another volume and a case-only rename, run and undone -----------
mkdir -p "$src/album/disc 1" "$work/dst"
head -c 70000 /dev/urandom >"$src/album/disc 1/track.flac"
printf 'notes' >"$src/b.txt"
printf 'case' >"$src/Case.txt"
tree() { manifest "$src"; manifest "$work/dst"; }
before="$(tree)"
ops='[{"op":"relocate","mode":"move","src":"'"$src/album"'","dst":"'"$work/dst/album"'"},
 {"op":"relocate","mode":"copy_verify","src":"'"$src/b.txt"'","dst":"'"$vol/copies/b.txt"'"},
 {"op":"rename","src":"'"$src/Case.txt"'","new_name":"case.txt"}]'
reply="$("$invoke" --data-dir "$data" --events run_plan "$(plan pln_cli1 "$ops")" 2>"$work/events")"
check "run_plan reply" '{"plan_id":"pln_cli1","done":3}' "$reply"
stages="$(python3 -c '
import json, sys
for line in open(sys.argv[1]):
    p = json.loads(line)["payload"]
    print(p["stage"], p["done"], p["total"], p["name"])' "$work/events")"
check "first event" "check 0 3 " "$(head -1 <<<"$stages")"
contains "run 0" "run 0 3 album" "$stages"
contains "run 2" "run 2 3 Case.txt" "$stages"
check "last event" "end 0 0 " "$(tail -1 <<<"$stages")"
check "journal: begin and done per step, the copy's hold" \
  "0 begin 
0 done 
1 begin 
1 done $src/.zelto-hold/pln_cli1-1/b.txt
2 begin 
2 done " "$(phases "$journal" pln_cli1)"
check "the original is held" "notes" "$(cat "$src/.zelto-hold/pln_cli1-1/b.txt")"
check "the copy" "notes" "$(cat "$vol/copies/b.txt")"
check "undo_plan" "3" "$("$invoke" --data-dir "$data" undo_plan '{"planId":"pln_cli1"}')"
check "everything back as it was" "$before" "$(tree)"
check "nothing left on the other volume" "" "$(ls -A "$vol")"
out="$("$invoke" --data-dir "$data" undo_plan '{"planId":"pln_cli1"}')"
check "second undo_plan" '{"code":"err-generic","detail":"되돌릴 작업이 없습니다: pln_cli1"}' "$out"

# ---- refusals ------------------------------------------------------------------------------
lines=$(wc -l <"$journal")
ops='[{"op":"rename","src":"'"$src/b.txt"'","new_name":"c.txt"},
 {"op":"rename","src":"'"$src/Case.txt"'","new_name":"d.txt"},
 {"op":"rename","src":"'"$src/missing"'","new_name":"e.txt"}]'
out="$("$invoke" --data-dir "$data" run_plan "$(plan pln_cli2 "$ops")")"
check "third source missing" '{"code":"err-generic","detail":"실행 전 점검에서 막혔습니다: [Issue { op_index: 2, kind: SourceMissing, path: \"'"$src/missing"'\", apps: [] }]"}' "$out"
check "refused plan changed nothing" "$before" "$(tree)"
check "refused plan journaled nothing" "$lines" "$(wc -l <"$journal")"

fresh="$work/fresh-data"
ops='[{"op":"relocate","mode":"copy_verify","src":"'"$src/b.txt"'","dst":"'"$work/x/b.txt"'"}]'
out="$("$invoke" --data-dir "$fresh" run_plan "$(plan ../x "$ops")")"
check "id ../x refused" '{"code":"err-generic","detail":"계획 식별자가 올바르지 않습니다: ../x"}' "$out"
check "nothing journaled or created for ../x" "no no no" \
  "$([[ -e "$fresh/journal" ]] && echo yes || echo no) $([[ -e "$work/x" ]] && echo yes || echo no) $([[ -e "$work/.zelto-hold" ]] && echo yes || echo no)"

ops='[{"op":"relocate","mode":"copy_verify","src":"'"$src/b.txt"'","dst":"'"$work/e/b.txt"'"}]'
"$invoke" --data-dir "$data" run_plan "$(plan pln_cli3 "$ops")" >/dev/null
printf '["pln_cli3"]' >"$data/emptied.json"
lines=$(wc -l <"$journal")
out="$("$invoke" --data-dir "$data" --events undo_plan '{"planId":"pln_cli3"}' 2>"$work/events")"
check "undo of an emptied plan" '{"code":"hold-emptied","detail":""}' "$out"
check "no events for it" "" "$(cat "$work/events")"
check "nothing undone" "$lines notes" "$(wc -l <"$journal") $(cat "$work/e/b.txt")"
check "its steps can still be undone one by one" "1" \
  "$("$invoke" --data-dir "$data" undo_ops '{"planId":"pln_cli3","seqs":[0]}')"
"$invoke" --data-dir "$data" undo_ops '{"planId":"pln_cli3","seqs":[-1]}' >/dev/null
check "a negative step number is refused by the command layer" 2 $?

# ---- what the user changed after the run is kept -----------------------------------------
mkdir -p "$src/game/save"
printf 'level 1' >"$src/game/save/slot"
printf 'doc' >"$src/doc.pdf"
ops='[{"op":"relocate","mode":"copy_verify_and_link","src":"'"$src/game"'","dst":"'"$vol/games/game"'"},
 {"op":"relocate","mode":"link_only","src":"'"$src/doc.pdf"'","dst":"'"$work/links/doc.pdf"'"}]'
check "run with links" '{"plan_id":"pln_cli4","done":2}' \
  "$("$invoke" --data-dir "$data" run_plan "$(plan pln_cli4 "$ops")")"
printf 'level 9' >"$src/game/save/slot"  # played on, through the link
rm "$work/links/doc.pdf"
printf 'my own file' >"$work/links/doc.pdf"
out="$("$invoke" --data-dir "$data" undo_plan '{"planId":"pln_cli4"}')"
check "a file where the link was stops the undo" '{"code":"err-generic","detail":"작업 1 실행 중 오류: 링크가 아닙니다: '"$work/links/doc.pdf"'"}' "$out"
check "that file survives" "my own file" "$(cat "$work/links/doc.pdf")"
rm "$work/links/doc.pdf"
ln -s "$src/doc.pdf" "$work/links/doc.pdf"
check "undo once the link is back" "2" "$("$invoke" --data-dir "$data" undo_plan '{"planId":"pln_cli4"}')"
check "the original is back" "level 1" "$(cat "$src/game/save/slot")"
check "the edited copy is kept" "level 9" "$(cat "$vol/games/game/save/slot")"

# ---- strace: a failing move back names where the original is --------------------------
if command -v strace >/dev/null; then
  mkdir -p "$work/r"
  printf 'same' >"$work/r/dup"
  printf 'same' >"$work/r/orig"
  ops='[{"op":"replace_with_link","src":"'"$work/r/dup"'","hold":"'"$work/r/held/dup"'","target":"'"$work/r/orig"'"}]'
  out="$(strace -f -qq -o /dev/null -e trace=symlink,symlinkat,renameat2 \
    -e inject=symlink,symlinkat:error=EACCES:when=1 -e inject=renameat2:error=EIO:when=2 \
    "$invoke" --data-dir "$data" run_plan "$(plan pln_cli5 "$ops")")"
  check "the failed move back names the hold" '{"code":"err-generic","detail":"작업 0 실행 중 오류: Permission denied (os error 13): '"$work/r/dup"'; 원본을 되돌리지 못해 보관 위치에 남아 있습니다: '"$work/r/held/dup"' (Input/output error (os error 5): '"$work/r/held/dup"')"}' "$out"
  check "the original is at the hold" "same" "$(cat "$work/r/held/dup")"
  out="$("$invoke" --data-dir "$data" recover_apply '{"keep":false}')"
  check "recovery puts it back" '{"kept":0,"rolled_back":1,"failed":[]}' "$out"
  check "back at its place" "same" "$(cat "$work/r/dup")"

  # ---- a long run in a session: recovery leaves its step alone ---------------------------
  mkdir -p "$work/long"
  for i in 1 2 3 4 5 6 7 8; do head -c 20000 /dev/urandom >"$work/long/f$i"; done
  long_before="$(manifest "$work/long")"
  ops='[{"op":"relocate","mode":"move","src":"'"$work/long"'","dst":"'"$vol/long"'"}]'
  mkfifo "$work/requests"
  # Every flush to the device waits 0.3 s: the move takes seconds, recovery needs none.
  strace -f -qq -o /dev/null -e trace=fsync -e inject=fsync:delay_enter=300000 \
    "$invoke" --data-dir "$data" --session <"$work/requests" >"$work/session" &
  exec 3>"$work/requests"
  printf '{"id":"run","cmd":"run_plan","args":%s}\n' "$(plan pln_long "$ops")" >&3
  wait_for '"stage":"run"' "$work/session" || echo "FAIL the long run never started"
  wait_for '"plan_id":"pln_long"' "$journal"  # its step has begun
  printf '{"id":"list","cmd":"recover_list","args":{}}\n' >&3
  wait_for '"id":"list"' "$work/session"
  printf '{"id":"apply","cmd":"recover_apply","args":{"keep":false}}\n' >&3
  wait_for '"id":"apply"' "$work/session"
  wait_for '"id":"run"' "$work/session"
  exec 3>&-
  wait
  replies="$(grep -v '"event"' "$work/session")"
  check "session replies in order" '{"id":"list","reply":[]}
{"id":"apply","reply":{"kept":0,"rolled_back":0,"failed":[]}}
{"id":"run","reply":{"plan_id":"pln_long","done":1}}' "$replies"
  check "every file at its destination" "$long_before" "$(manifest "$vol/long")"
  check "and none left behind" "no" "$([[ -e "$work/long" ]] && echo yes || echo no)"
else
  echo "note: strace is missing; the failing move back and the long session run are left out"
fi

echo "plans cli: $passed passed, $fail failed"
((fail == 0))
