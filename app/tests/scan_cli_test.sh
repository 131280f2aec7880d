#!/usr/bin/env bash
# The scan command and the scan cache as zelto-invoke meets them: totals against find, the
# cache folder's files, answers from the cache without touching the root, derived views,
# peeks, expiry, clearing, cancel and supersede in a session, and a walk killed mid-way
# that the next scan resumes. strace slows the walk down where a test needs it to last.
set -uo pipefail
invoke="$1"
fail=0 passed=0
check() {  # check NAME EXPECTED ACTUAL
  if [[ "$2" == "$3" ]]; then passed=$((passed + 1)); else
    echo "FAIL $1: expected [$2] got [$3]"; fail=$((fail + 1)); fi
}
field() {  # field KEY JSON: the first value of KEY
  grep -o "\"$1\":[^,}]*" <<<"$2" | head -1 | cut -d: -f2-
}
totals() {  # "dirs files bytes" of a view
  echo "$(field dirs "$1") $(field files "$1") $(field total_bytes "$1")"
}
find_totals() {  # the same counted by find
  local d f b
  d=$(find "$1" -mindepth 1 -type d | wc -l)
  f=$(find "$1" -mindepth 1 ! -type d | wc -l)
  b=$(find "$1" -type f -printf '%s\n' | awk '{s+=$1} END {print s+0}')
  echo "$d $f $b"
}
fnv() {  # FNV-1a 64 of a text, 16 hex digits
  local h=-3750763034362895579 i c
  for ((i = 0; i < ${#1}; i++)); do
    printf -v c '%d' "'${1:i:1}"
    h=$(((h ^ c) * 1099511628211))
  done
  printf '%016x' "$h"
}
wait_for() {  # wait_for PATTERN FILE SECONDS
  local end=$((SECONDS + $3))
  while ((SECONDS < end)); do grep -q "$1" "$2" 2>/dev/null && return 0; sleep 0.1; done
  return 1
}
work=$(mktemp -d)
tracer=
cleanup() {
  if [[ -n "$tracer" ]]; then
    pkill -KILL -P "$tracer" 2>/dev/null
    kill "$tracer" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT
have_strace=0
command -v strace >/dev/null && have_strace=1
# The walk reads on every processor the process may use; the slowed walks keep to four, so
# that they last as long on any machine.
pin=()
(($(nproc) >= 4)) && pin=(taskset -c 0-3)

if ((have_strace)); then
# A walk killed after its first periodic save (30 s in) is resumed by the next scan. It
# starts first and runs while the other checks go on.
big="$work/big"
for d in $(seq 1 300); do
  mkdir -p "$big/g$((d % 20))/s$((d % 7))/d$d"
  touch "$big/g$((d % 20))/s$((d % 7))/d$d/"f{001..100}
  printf '%*s' "$d" '' >"$big/g$((d % 20))/s$((d % 7))/d$d/data"
done
clean=$("$invoke" --data-dir "$work/clean" scan_folder "{\"root\":\"$big\"}")
check "clean scan of the large fixture" "$(find_totals "$big")" "$(totals "$clean")"
kd="$work/killed"
"${pin[@]}" strace -f -qq -o /dev/null -e trace=statx -e inject=statx:delay_enter=12000 \
  "$invoke" --data-dir "$kd" --events scan_folder "{\"root\":\"$big\"}" >"$work/k1" 2>"$work/k1.events" &
tracer=$!
fi

# ---- a small fixture --------------------------------------------------------------------
fx="$work/fx"
mkdir -p "$fx/a/b/c/d/e" "$fx/empty" "$fx/with space" "$fx/music"
printf 'hello' >"$fx/a/one.txt"
printf '0123456789' >"$fx/a/b/c/d/e/deep.txt"
printf 'x%.0s' {1..300} >"$fx/with space/file name.doc"
for i in 1 2 3; do printf 'mp3%s' "$i" >"$fx/music/t$i.mp3"; done
ln -s /etc/passwd "$fx/a/link"
data="$work/data"
scan() { "$invoke" --data-dir "$data" scan_folder "$1"; }

out=$(scan "{\"root\":\"$fx\"}"; echo "rc=$?")
check "scan answers" "rc=0" "${out##*$'\n'}"
view=${out%$'\n'*}
check "totals equal find's" "$(find_totals "$fx")" "$(totals "$view")"
check "fresh scan is not cached" false "$(field cached "$view")"
check "root" "\"$fx\"" "$(field root "$view")"

h=$(fnv "$fx")
cache="$data/scan-cache"
check "one view file" "$h.json" "$(cd "$cache" && ls -- *.json | grep -v index.json)"
t=$(ls "$cache/trees")
[[ "$t" =~ ^${h}-[0-9]+\.tree$ ]]; check "one tree file named by hash and time" 0 $?
at=$(field scanned_at "$view")
check "tree file time" "$h-$at.tree" "$t"
index=$(cat "$cache/index.json")
check "index" "{\"format\":3,\"app\":\"1.1.0\",\"entries\":[{\"root\":\"$fx\",\"file\":\"$h.json\",\"scanned_at\":$at,\"stale\":false,\"net\":false}],\"trees\":[{\"root\":\"$fx\",\"file\":\"$h-$at.tree\",\"node_depth\":4,\"scanned_at\":$at,\"fast\":false,\"net\":false,\"dirty\":[],\"changed\":[],\"patched_at\":null}],\"views\":2}" "$index"

out=$(scan "{\"root\":\"$fx/\",\"fresh\":false}")
check "cached answer from a new process" true "$(field cached "$out")"
check "cached totals" "$(totals "$view")" "$(totals "$out")"
if ((have_strace)); then
  strace -f -qq -e trace=open,openat,openat2 -o "$work/trace" \
    "$invoke" --data-dir "$data" scan_folder "{\"root\":\"$fx\",\"fresh\":false}" >/dev/null
  check "nothing under the root is opened" 0 "$(grep -c -- "\"$fx" "$work/trace")"
  strace -f -qq -e trace=open,openat,openat2 -o "$work/trace" \
    "$invoke" --data-dir "$data" scan_folder "{\"root\":\"$fx/a/b\",\"fresh\":false}" >"$work/out"
  out=$(cat "$work/out")
  check "sub-folder derived from the stored tree" "true $fx/a/b" "$(field cached "$out") $(field root "$out" | tr -d '"')"
  check "derived without a walk" 0 "$(grep -c -- "\"$fx" "$work/trace")"
else
  echo "SKIP strace checks: strace is not installed"
fi
out=$(scan "{\"root\":\"$fx/music\",\"fresh\":false}")
check "derived totals" "true $(find_totals "$fx/music")" "$(field cached "$out") $(totals "$out")"
# A derived view counts the folders the stored tree holds as nodes: those below the node
# depth are not among them.
out=$(scan "{\"root\":\"$fx/a/b\",\"fresh\":false}")
check "derived totals below the node depth" "2 1 10" "$(totals "$out")"
out=$(scan "{\"root\":\"$fx/a/b/c\",\"fresh\":false}")
check "folder cut off at the node depth is walked" "false $(find_totals "$fx/a/b/c")" "$(field cached "$out") $(totals "$out")"
at_c=$(field scanned_at "$out")

out=$(scan "{\"root\":\"$fx/music\",\"fresh\":false,\"peek\":true}")
check "peek of a derivable folder" true "$(field cached "$out")"
uncached="$work/other"
mkdir -p "$uncached/x"
out=$(scan "{\"root\":\"$uncached\",\"fresh\":false,\"peek\":true}")
check "peek of an unknown folder" "{\"root\":\"$uncached\",\"total_bytes\":0,\"other_bytes\":0,\"dirs\":0,\"files\":0,\"errors\":0,\"scanned_at\":0,\"categories\":[],\"mixed\":[],\"children\":[],\"fast\":false,\"cached\":false,\"stale\":false,\"network\":false,\"updated_at\":null,\"unknown\":true}" "$out"
out=$(scan "{\"root\":\"$work/missing\",\"fresh\":false,\"peek\":true}"; echo "rc=$?")
check "peek of a missing folder" "{\"code\":\"folder-missing\",\"detail\":\"$work/missing\"}"$'\nrc=1' "$out"
out=$(scan "{\"root\":\"$work/missing\"}"; echo "rc=$?")
check "scan of a missing folder" "scan-failed rc=1" "$(field code "$out" | tr -d '"') ${out##*$'\n'}"
out=$(scan '{"fresh":true}'; echo "rc=$?")
check "root is required" "rc=2" "${out##*$'\n'}"

out=$("$invoke" --data-dir "$data" last_scan '{}')
newest="$fx"
((at_c > at)) && newest="$fx/a/b/c"
check "last scan is the newest" "\"$newest\" true" "$(field root "$out") $(field cached "$out")"
check "no whole-drive scan cached" "[]" "$("$invoke" --data-dir "$data" cached_drives '{}')"
check "last scan of an empty cache" null "$("$invoke" --data-dir "$work/none" last_scan '{}')"

# Expiry: an index entry older than cache_minutes is not served.
"$invoke" --data-dir "$data" settings_save '{"cacheMinutes":1}' >/dev/null
old=$(($(date +%s) - 61))
sed -i "s/\"scanned_at\":[0-9]*/\"scanned_at\":$old/g" "$cache/index.json"
out=$(scan "{\"root\":\"$fx\",\"fresh\":false}")
check "expired entry is scanned again" false "$(field cached "$out")"
[[ ! -e "$cache/$(fnv "$fx/a/b").json" ]]; check "expired view file deleted" 0 $?

out=$("$invoke" --data-dir "$data" cache_clear '{}')
check "cache_clear" '{"cache_minutes":1,"cache_entries":0,"tray":true,"watch":true,"exclude":[],"network_ask":true}' "$out"
check "cache folder emptied" "" "$(ls -A "$cache")"

# ---- cancel, supersede and resume: walks slowed by a delay on every statx --------------
if ((!have_strace)); then
  echo "SKIP session and resume checks: strace is not installed"
  echo "$passed passed, $fail failed"
  ((fail == 0))
  exit
fi
slow() {  # slow MICROSECONDS ARGS...: zelto-invoke with each statx delayed
  local delay=$1
  shift
  "${pin[@]}" strace -f -qq -o /dev/null -e trace=statx -e inject=statx:delay_enter="$delay" \
    "$invoke" "$@"
}
mid="$work/mid"
for d in $(seq 1 200); do
  mkdir -p "$mid/g$((d % 10))/d$d"
  touch "$mid/g$((d % 10))/d$d/"f{001..100}
  printf '%*s' "$d" '' >"$mid/g$((d % 10))/d$d/data"
done
expect_mid=$(find_totals "$mid")
sd="$work/session"
req() { printf '{"id":%s,"cmd":"%s","args":%s}\n' "$1" "$2" "$3"; }
{
  req 1 scan_folder "{\"root\":\"$mid\"}"
  wait_for scan-progress "$work/s1" 30  # walking
  req 2 cancel_scan '{}'
  wait_for '"id":1,' "$work/s1" 30
  req 3 scan_folder "{\"root\":\"$mid\"}"
} | slow 1500 --data-dir "$sd" --session >"$work/s1"
check "cancel answers scan-cancelled" '{"id":1,"error":{"code":"scan-cancelled","detail":""}}' "$(grep '"id":1,' "$work/s1")"
check "cancel_scan answers null" '{"id":2,"reply":null}' "$(grep '"id":2,' "$work/s1")"
r3=$(grep '"id":3,' "$work/s1")
check "the next scan works" "$expect_mid" "$(totals "$r3")"
first_after=$(sed -n '/"id":1,/,$p' "$work/s1" | grep -m1 scan-progress)
check "the next scan resumes" true "$(field resumed "$first_after")"

{
  req 4 scan_folder "{\"root\":\"$mid\",\"fresh\":true}"
  wait_for scan-progress "$work/s2" 30
  req 5 scan_folder "{\"root\":\"$mid\",\"fresh\":true}"
} | slow 1500 --data-dir "$work/session2" --session >"$work/s2"
check "the first of two scans is superseded" '{"id":4,"error":{"code":"scan-cancelled","detail":""}}' "$(grep '"id":4,' "$work/s2")"
check "the second answers" "$expect_mid" "$(totals "$(grep '"id":5,' "$work/s2")")"

# SIGKILL once the partial file is there and the walk has given two progress notices.
notices() { grep -c '^{"event":"scan-progress"' "$work/k1.events" 2>/dev/null; }
end=$((SECONDS + 50))
while ((SECONDS < end)) && { [[ ! -s "$kd/scan-cache/partial.scan" ]] || (($(notices) < 2)); }; do sleep 0.2; done
[[ -s "$kd/scan-cache/partial.scan" ]]; check "a periodic save before the walk ends" 0 $?
tracee=$(pgrep -P "$tracer" -n)
[[ -n "$tracee" ]] && kill -KILL "$tracee"
wait "$tracer" 2>/dev/null
tracer=
check "killed before it answered" "" "$(cat "$work/k1")"
# The long walk's progress notices: more than one, each 120 ms after the one before at least.
gaps=$(grep '^{"event":"scan-progress"' "$work/k1.events" | grep -o '"ms":[0-9]*' | cut -d: -f2 |
  awk 'NR > 1 {n++; if ($1 - last < 120) bad++} {last = $1} END {print (n >= 1), bad + 0}')
check "throttled scan-progress" "1 0" "$gaps"
"$invoke" --data-dir "$kd" --events scan_folder "{\"root\":\"$big\",\"fresh\":false}" >"$work/k2" 2>"$work/k2.events"
check "the next scan resumes" true "$(field resumed "$(grep -m1 scan-progress "$work/k2.events")")"
check "resumed totals equal a clean scan's" "$(totals "$clean")" "$(totals "$(cat "$work/k2")")"
[[ ! -e "$kd/scan-cache/partial.scan" ]]; check "a finished scan deletes the partial file" 0 $?

echo "$passed passed, $fail failed"
((fail == 0))
