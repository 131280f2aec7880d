#!/usr/bin/env bash
# The map after the program's own changes and after outside ones, through zelto-invoke: the
# re-walk of changed folders after run_plan (strace shows what is listed), scan_after_change,
# and the disk watch of a session (--session --watch) with its inotify watches and events.
#   watch_cli_test.sh INVOKE
set -uo pipefail
invoke="$(realpath "$1")"
fail=0 passed=0
check() {  # check NAME EXPECTED ACTUAL
  if [[ "$2" == "$3" ]]; then passed=$((passed + 1)); else
    echo "FAIL $1: expected [$2] got [$3]"; fail=$((fail + 1)); fi
}
wait_for() {  # wait_for COMMAND...: until it succeeds, at most two minutes
  local i
  for ((i = 0; i < 1200; i++)); do "$@" && return 0; sleep 0.1; done
  return 1
}
# The temporary folder is one of the program's own areas, which the watch never reports:
# the test tree lives beside the build, outside it.
base="${ZELTO_TEST_BASE:-$(dirname "$invoke")}"
work="$(mktemp -d "$base/zelto-watch-cli-XXXXXX")"
export TMPDIR="$work/tmp"
mkdir -p "$TMPDIR"
session_pid=""
cleanup() {
  [[ -n "$session_pid" ]] && kill "$session_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
data="$work/data"
root="$work/root"
field() {  # field PYTHON_EXPR JSON
  python3 -c 'import json,sys; j=json.loads(sys.argv[2]); print(json.dumps(eval(sys.argv[1])))' "$1" "$2"
}

# ---- a plan's move: only the two folders it touched are listed again --------------------
mkdir -p "$root/Music/Album" "$root/Docs"
head -c $((5 << 20)) /dev/zero >"$root/Music/Album/track.mp3"
printf 'x' >"$root/Docs/a.txt"
for i in $(seq 1 300); do mkdir -p "$root/Wide/f$i"; done
scan="$("$invoke" --data-dir "$data" scan_folder '{"root":"'"$root"'"}')"
check "first scan" "false" "$(field 'j["cached"]' "$scan")"
tree_file="$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["trees"][0]["file"])' "$data/scan-cache/index.json")"

ops='[{"op":"relocate","mode":"move","src":"'"$root/Music/Album/track.mp3"'","dst":"'"$root/Docs/track.mp3"'"}]'
plan='{"plan":{"plan_id":"pln_watch1","summary":"cli","ops":'"$ops"'}}'
strace -f -qq -e trace=openat -o "$work/strace" \
  "$invoke" --data-dir "$data" --events run_plan "$plan" >"$work/reply" 2>"$work/events"
check "run_plan" '{"plan_id":"pln_watch1","done":1}' "$(cat "$work/reply")"
check "one refresh notice" "1" "$(grep -c '"stage":"refresh"' "$work/events")"
listed="$(grep 'O_DIRECTORY' "$work/strace" | grep -o "\"$root[^\"]*\"" | sort -u | tr -d '"' | sed "s|^$root||" | tr '\n' ' ')"
check "folders listed again" "/Docs /Music/Album " "$listed"
index="$(cat "$data/scan-cache/index.json")"
check "same tree file" "\"$tree_file\"" "$(field 'j["trees"][0]["file"]' "$index")"
patched="$(field 'j["trees"][0]["patched_at"]' "$index")"
check "patched" "true" "$( [[ "$patched" =~ ^[0-9]+$ ]] && echo true || echo "$patched")"

after="$("$invoke" --data-dir "$data" scan_after_change '{"root":"'"$root"'"}')"
check "after: cached, not stale" "[true, false]" "$(field '[j["cached"], j["stale"]]' "$after")"
check "after: updated_at" "$patched" "$(field 'j["updated_at"]' "$after")"
fresh="$("$invoke" --data-dir "$work/data2" scan_folder '{"root":"'"$root"'"}')"
same='[j["total_bytes"], j["other_bytes"], j["categories"], j["mixed"], j["children"]]'
check "after: as a fresh scan" "$(field "$same" "$fresh")" "$(field "$same" "$after")"

# ---- random moves and renames at depths 1 to 7 ------------------------------------------
python3 - "$root/Deep" <<'PY'
import os, sys, random
random.seed(21)
base = sys.argv[1]
for i in range(12):
    p = os.path.join(base, *[f"d{i}_{k}" for k in range(random.randint(1, 7))])
    os.makedirs(p, exist_ok=True)
    for f in range(3):
        with open(os.path.join(p, f"f{f}.txt"), "wb") as out:
            out.write(b"y" * random.randint(1, 5000))
PY
"$invoke" --data-dir "$data" scan_folder '{"root":"'"$root"'","fresh":true}' >/dev/null
ops="$(python3 - "$root" <<'PY'
import os, sys, random, json
random.seed(7)
root = sys.argv[1]
dirs = [d for d, _, _ in os.walk(os.path.join(root, "Deep"))]
files = [os.path.join(d, f) for d, _, fs in os.walk(os.path.join(root, "Deep")) for f in fs]
ops, used = [], set()
for n in range(25):
    src = random.choice([f for f in files if f not in used])
    used.add(src)
    if n % 2:
        ops.append({"op": "rename", "src": src, "new_name": f"r{n}.txt"})
    else:
        dst = os.path.join(random.choice(dirs), f"m{n}.txt")
        ops.append({"op": "relocate", "mode": "move", "src": src, "dst": dst})
print(json.dumps(ops))
PY
)"
reply="$("$invoke" --data-dir "$data" run_plan '{"plan":{"plan_id":"pln_watch2","summary":"cli","ops":'"$ops"'}}')"
check "25 moves and renames" '{"plan_id":"pln_watch2","done":25}' "$reply"
after="$("$invoke" --data-dir "$data" scan_after_change '{"root":"'"$root"'"}')"
rm -rf "$work/data2"
fresh="$("$invoke" --data-dir "$work/data2" scan_folder '{"root":"'"$root"'"}')"
check "25 changes: as a fresh scan" "$(field "$same" "$fresh")" "$(field "$same" "$after")"
check "25 changes: not stale" "false" "$(field 'j["stale"]' "$after")"

# ---- what scan_after_change answers without a view --------------------------------------
mkdir -p "$work/never"
out="$("$invoke" --data-dir "$data" scan_after_change '{"root":"'"$work/never"'"}')"
check "never scanned" '{"code":"scan-not-cached","detail":""}' "$out"
ops='[{"op":"relocate","mode":"move","src":"'"$root"'","dst":"'"$work/moved"'"}]'
"$invoke" --data-dir "$data" run_plan '{"plan":{"plan_id":"pln_watch4","summary":"cli","ops":'"$ops"'}}' >/dev/null
out="$("$invoke" --data-dir "$data" scan_after_change '{"root":"'"$root"'"}')"
check "root moved away" '{"code":"scan-gone","detail":"'"$root"'"}' "$out"
mv "$work/moved" "$root"

# ---- the watch of a session ------------------------------------------------------------
rm -rf "$data"
mkdir -p "$root/a/b/c/d/e/f"
printf 'q' >"$root/a/b/c/d/e/f/deep.txt"
mkfifo "$work/in"
"$invoke" --data-dir "$data" --session --watch <"$work/in" >"$work/out" 2>"$work/err" &
session_pid=$!
exec 3>"$work/in"
send() { printf '%s\n' "$1" >&3; }
send '{"id":1,"cmd":"scan_folder","args":{"root":"'"$root"'"}}'
wait_for grep -q '"id":1,"reply"' "$work/out" || echo "FAIL: no scan reply"
folders="$(find "$root" -type d | wc -l)"
watches() { cat /proc/"$session_pid"/fdinfo/* 2>/dev/null | grep -c '^inotify wd:'; }
all_watched() { [[ "$(watches)" == "$folders" ]]; }
wait_for all_watched
check "a watch per folder" "$folders" "$(watches)"

changed() { grep -c '"event":"disk-changed"' "$work/out"; }
seen="$(changed)"
start_ns="$(date +%s%N)"
printf 'new' >"$root/Docs/new.txt"
more() { [[ "$(changed)" -gt "$seen" ]]; }
wait_for more
took_ms=$((($(date +%s%N) - start_ns) / 1000000))
check "new file: settled first" "true" "$([[ $took_ms -ge 1500 ]] && echo true || echo "$took_ms ms")"
line="$(grep '"event":"disk-changed"' "$work/out" | tail -1)"
check "new file: payload" '{"roots":["'"$root"'"],"current":true}' "$(field 'j["payload"]' "$line" | tr -d ' ')"
marks() { python3 -c 'import json,sys; print(json.dumps(json.load(open(sys.argv[1]))["trees"][0]["changed"]))' "$data/scan-cache/index.json"; }
check "new file: mark" '[{"key": "'"$root"'/Docs", "tree": false}]' "$(marks)"

seen="$(changed)"
mkdir -p "$root/Fresh/inner"
printf 'z' >"$root/Fresh/inner/file.txt"
wait_for more
check "a folder just made counts" "true" "$(marks | grep -q "$root/Fresh" && echo true || marks)"

seen="$(changed)"
rm -r "$root/a/b/c/d/e"
wait_for more
check "rm -r deep down" "true" "$(marks | grep -q '"'"$root"'/a/b/c/d", "tree": true' && echo true || marks)"

# The program's own change: nothing from the watch.
seen="$(changed)"
ops='[{"op":"relocate","mode":"move","src":"'"$root/Docs/a.txt"'","dst":"'"$root/Music/a.txt"'"}]'
send '{"id":2,"cmd":"run_plan","args":{"plan":{"plan_id":"pln_watch3","summary":"cli","ops":'"$ops"'}}}'
wait_for grep -q '"id":2,"reply"' "$work/out"
# A change elsewhere afterwards: its notice is the first one, so none came for the plan.
printf 'w' >"$root/Wide/f1/later.txt"
wait_for more
line="$(grep '"event":"disk-changed"' "$work/out" | tail -1)"
check "own change hidden" "1" "$(( $(changed) - seen ))"
check "later change reported" "true" "$(marks | grep -q "$root/Wide/f1" && echo true || marks)"
check "own change not marked" "" "$(marks | grep -o "$root/Music\"" )"

# A burst of 100,000 new files: one whole-root mark, the root unwatched until a rescan.
seen="$(changed)"
start_ns="$(date +%s%N)"
python3 -c 'import os, sys
os.mkdir(sys.argv[1])
for i in range(100000):
    open(os.path.join(sys.argv[1], f"n{i}.txt"), "wb").close()' "$root/Burst"
whole() { marks | grep -q '"key": "'"$root"'", "tree": true'; }
# How soon is bench/watch's to time; here only that the mark comes.
wait_for whole
check "100,000 new files: whole root" "true" "$(whole && echo true || marks)"
echo "note: the whole-root mark came $((($(date +%s%N) - start_ns) / 1000000)) ms after the burst began"
unwatched() { [[ "$(watches)" == 0 ]]; }
wait_for unwatched
check "whole root: unwatched" "0" "$(watches)"
send '{"id":3,"cmd":"scan_folder","args":{"root":"'"$root"'","fresh":true}}'
wait_for grep -q '"id":3,"reply"' "$work/out" || echo "FAIL: no rescan reply"
folders="$(find "$root" -type d | wc -l)"
wait_for all_watched
check "watched again after a rescan" "$folders" "$(watches)"

exec 3>&-
wait "$session_pid" 2>/dev/null
session_pid=""

# ---- the watch switched off in the settings: no watches, nothing recorded meanwhile ------
settings='{"cacheMinutes":1440,"watch":false}'
"$invoke" --data-dir "$data" settings_save "$settings" >/dev/null
rm -f "$work/in" && mkfifo "$work/in"
"$invoke" --data-dir "$data" --session --watch <"$work/in" >"$work/out" 2>"$work/err" &
session_pid=$!
exec 3>"$work/in"
send '{"id":1,"cmd":"scan_folder","args":{"root":"'"$root"'"}}'
wait_for grep -q '"id":1,"reply"' "$work/out" || echo "FAIL: no scan reply"
check "watch off: no watches" "0" "$(watches)"
printf 'off' >"$root/Music/off.txt"
send '{"id":2,"cmd":"settings_save","args":{"cacheMinutes":1440,"watch":true}}'
wait_for grep -q '"id":2,"reply"' "$work/out"
wait_for all_watched
check "watch on again: a watch per folder" "$folders" "$(watches)"
seen="$(changed)"
printf 'on' >"$root/Docs/on.txt"
wait_for more
check "watch off: its change is not recorded" '[{"key": "'"$root"'/Docs", "tree": false}]' "$(marks)"
send '{"id":3,"cmd":"settings_save","args":{"cacheMinutes":1440,"watch":false}}'
wait_for unwatched
check "switched off: every watch goes" "0" "$(watches)"
exec 3>&-
wait "$session_pid" 2>/dev/null
session_pid=""

# ---- a system limit: the large root goes unwatched whole, the small one still reports ----
if unshare -Ur sh -c 'echo 40 >/proc/sys/user/max_inotify_watches' 2>/dev/null; then
  big="$work/big" small="$work/small" data="$work/data3"
  for i in $(seq 1 99); do mkdir -p "$big/f$i"; done
  mkdir -p "$small/a" "$small/b" "$small/c" "$small/d"
  "$invoke" --data-dir "$data" scan_folder '{"root":"'"$big"'"}' >/dev/null
  "$invoke" --data-dir "$data" scan_folder '{"root":"'"$small"'"}' >/dev/null
  rm -f "$work/in" && mkfifo "$work/in"
  unshare -Ur sh -c 'echo 40 >/proc/sys/user/max_inotify_watches && exec "$@"' sh \
    "$invoke" --data-dir "$data" --session --watch <"$work/in" >"$work/out" 2>"$work/err" &
  session_pid=$!
  exec 3>"$work/in"
  limit_named() { grep -q "$big.*fs.inotify.max_user_watches" "$work/err"; }
  wait_for limit_named
  check "limit named on stderr" "1" "$(grep -c 'max_user_watches' "$work/err")"
  small_watched() { [[ "$(watches)" == 5 ]]; }
  wait_for small_watched
  check "only the small root watched" "5" "$(watches)"
  seen="$(changed)"
  printf 's' >"$small/a/new.txt"
  wait_for more
  line="$(grep '"event":"disk-changed"' "$work/out" | tail -1)"
  check "small root reports" '{"roots":["'"$small"'"],"current":false}' "$(field 'j["payload"]' "$line" | tr -d ' ')"
  exec 3>&-
  wait "$session_pid" 2>/dev/null
  session_pid=""
else
  echo "note: no user namespace here; the limit check is left out"
fi
# ---- changes made during a root's first scan --------------------------------------------
first="$work/first" data="$work/data4"
python3 - "$first" <<'PY'
import os, sys
base = sys.argv[1]
for d in range(400):
    p = os.path.join(base, f"l{d % 10}", f"m{d}")
    os.makedirs(p, exist_ok=True)
    for f in range(100):
        open(os.path.join(p, f"f{f}.txt"), "wb").close()
os.makedirs(os.path.join(base, "l1/l2/l3"), exist_ok=True)
PY
start_session() {
  rm -f "$work/in" && mkfifo "$work/in"
  "$@" <"$work/in" >"$work/out" 2>"$work/err" &
  session_pid=$!
  exec 3>"$work/in"
}
end_session() {
  exec 3>&-
  wait "$session_pid" 2>/dev/null
  session_pid=""
}
start_session "$invoke" --data-dir "$data" --session --watch
send '{"id":1,"cmd":"scan_folder","args":{"root":"'"$first"'"}}'
walking() { grep -q '"scan-progress"\|"id":1,"reply"' "$work/out"; }
wait_for walking
# Only a change made while the walk runs shows the fault; a fast walk may be done already.
during=true
grep -q '"id":1,"reply"' "$work/out" && during=false
printf 'r' >"$first/during-root.txt"
printf 'd' >"$first/l1/l2/l3/during-deep.txt"
wait_for grep -q '"id":1,"reply"' "$work/out" || echo "FAIL: no first scan reply"
both() { marks | grep -q '"'"$first"'", "tree": false' && marks | grep -q "$first/l1/l2/l3\""; }
wait_for both
check "first scan: both folders marked" "true" "$(both && echo true || marks)"
send '{"id":2,"cmd":"scan_after_change","args":{"root":"'"$first"'"}}'
wait_for grep -q '"id":2,' "$work/out"
after="$(grep '"id":2,' "$work/out" | python3 -c 'import json,sys; print(json.loads(sys.stdin.read())["reply"]["files"])')"
if $during; then
  check "first scan: scan_after_change counts the new files" "$(find "$first" -type f | wc -l)" "$after"
else
  echo "note: the first scan ended before the change; its re-reading is left unchecked"
fi
end_session

# ---- a chain deeper than PATH_MAX: watched to its end -----------------------------------
chain="$work/chain" data="$work/data5"
python3 - "$chain" 600 <<'PY'
import os, sys
os.mkdir(sys.argv[1])
fd = os.open(sys.argv[1], os.O_RDONLY)
for _ in range(int(sys.argv[2])):
    os.mkdir("dddddddddd", dir_fd=fd)
    nxt = os.open("dddddddddd", os.O_RDONLY, dir_fd=fd)
    os.close(fd)
    fd = nxt
PY
"$invoke" --data-dir "$data" scan_folder '{"root":"'"$chain"'"}' >/dev/null
start_session "$invoke" --data-dir "$data" --session --watch
folders=601
wait_for all_watched
check "chain of 600: a watch per folder" "$folders" "$(watches)"
seen="$(changed)"
python3 - "$chain" 500 <<'PY'
import os, sys
fd = os.open(sys.argv[1], os.O_RDONLY)
for _ in range(int(sys.argv[2])):
    nxt = os.open("dddddddddd", os.O_RDONLY, dir_fd=fd)
    os.close(fd)
    fd = nxt
os.close(os.open("deep.txt", os.O_WRONLY | os.O_CREAT, 0o644, dir_fd=fd))
PY
wait_for more
d=dddddddddd
check "chain: a file at depth 500 marks its branch" '[{"key": "'"$chain/$d/$d/$d/$d"'", "tree": true}]' "$(marks)"
end_session

# ---- a bind mount of the root inside itself: the root is watched once, under its own name
if unshare -m true 2>/dev/null; then
  alias="$work/alias" data="$work/data6"
  mkdir -p "$alias/a/self" "$alias/b"
  printf 'x' >"$alias/b/file.txt"
  start_session unshare -m sh -c 'mount --make-rprivate / && mount --bind "$1" "$1/a/self" && shift && exec "$@"' \
    sh "$alias" "$invoke" --data-dir "$data" --session --watch
  send '{"id":1,"cmd":"scan_folder","args":{"root":"'"$alias"'"}}'
  wait_for grep -q '"id":1,"reply"' "$work/out" || echo "FAIL: no alias scan reply"
  folders=3  # a/self is the root again
  wait_for all_watched
  check "alias: one watch per folder, none twice" "$folders" "$(watches)"
  seen="$(changed)"
  printf 'n' >"$alias/new.txt"
  wait_for more
  check "alias: the mark is the root" '[{"key": "'"$alias"'", "tree": false}]' "$(marks)"
  end_session
else
  echo "note: no mount namespace here; the bind-mount check is left out"
fi

# ---- a folder of a virtual file system ---------------------------------------------------
out="$("$invoke" --data-dir "$work/data7" scan_folder '{"root":"/proc"}')"
check "scan of /proc" '{"code":"scan-virtual","detail":"/proc"}' "$out"
echo "passed $passed, failed $fail"
[[ $fail == 0 ]]
