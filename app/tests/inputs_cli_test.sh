#!/usr/bin/env bash
# What a user can hand the program through zelto-invoke that is not what it expects: a data
# folder that is not UTF-8, stores that are FIFOs or endless devices, very long lists, and
# paths with a NUL byte. Each is answered, in time, and nothing outside is touched.
#   inputs_cli_test.sh ZELTO_INVOKE
set -uo pipefail
invoke=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0 passed=0
check() {  # check NAME EXPECTED ACTUAL
  if [[ "$2" == "$3" ]]; then passed=$((passed + 1)); else
    echo "FAIL $1: expected [$2] got [$3]"; fail=$((fail + 1)); fi
}
defaults='{"cache_minutes":1440,"cache_entries":0,"tray":true,"watch":true,"exclude":[],"network_ask":true}'

# A data folder whose name is not UTF-8 is used as its bytes, never swapped for the real one.
h="$work/home"
mkdir -p "$h"
iso="$h/iso"$'\xff'
HOME="$h" "$invoke" --data-dir "$iso" settings_save '{"cacheMinutes":7}' >/dev/null
check "a non-UTF-8 data folder is written" 0 "$([[ -f $iso/settings.json ]]; echo $?)"
check "nothing under the real home" 0 "$([[ ! -e $h/.local ]]; echo $?)"
# An empty override counts as unset: the home's data folder is used.
out=$(HOME="$h" XDG_DATA_HOME= "$invoke" --data-dir "" settings_save '{"cacheMinutes":8}' | cut -c1-18)
check "an empty override is unset" '{"cache_minutes":8' "$out"
check "and the home's folder used" 0 "$([[ -f $h/.local/share/Zelto/settings.json ]]; echo $?)"

# Stores that are FIFOs nobody writes, or links to /dev/zero, read as unreadable: the
# defaults, at once. The next save of the settings keeps the odd file aside.
for store in settings.json rules.json scan-cache/index.json; do
  for kind in fifo zero; do
    d="$work/odd-${store%%/*}-$kind"
    mkdir -p "$(dirname "$d/$store")"
    if [[ $kind == fifo ]]; then mkfifo "$d/$store"; else ln -s /dev/zero "$d/$store"; fi
    start=$(date +%s%N)
    out=$(timeout 10 "$invoke" --data-dir "$d" settings_get '{}'; echo "rc=$?")
    ms=$((($(date +%s%N) - start) / 1000000))
    echo "settings_get with $store as $kind: ${ms} ms"
    check "$store as $kind gives the defaults" "$defaults"$'\nrc=0' "$out"
  done
done
d="$work/odd-settings.json-fifo"
timeout 10 "$invoke" --data-dir "$d" settings_save '{"cacheMinutes":9}' >/dev/null
check "a FIFO settings store is set aside on save" 0 "$([[ -p $d/settings.json.bad && -f $d/settings.json ]]; echo $?)"

# Long lists cost linear time: 20,000 exclusions are saved and answered; 400,000 folder
# rules are refused as too many.
python3 - "$work" <<'PY'
import json, sys
w = sys.argv[1]
ex = [f"/data/projects/folder-{i:05d}" for i in range(20000)]
with open(f"{w}/exclude.jsonl", "w") as f:
    f.write(json.dumps({"id": 1, "cmd": "settings_save", "args": {"cacheMinutes": 7, "exclude": ex}}) + "\n")
rules = [{"path": f"/p/{i}", "category": "music"} for i in range(400000)]
with open(f"{w}/rules.jsonl", "w") as f:
    f.write(json.dumps({"id": 1, "cmd": "rules_save", "args": {"rules": {"folders": rules}}}) + "\n")
PY
start=$(date +%s%N)
out=$(timeout 60 "$invoke" --data-dir "$work/long" --session <"$work/exclude.jsonl" |
  python3 -c 'import json,sys; print(len(json.loads(sys.stdin.read())["reply"]["exclude"]))')
echo "settings_save with 20,000 exclusions: $((($(date +%s%N) - start) / 1000000)) ms"
check "20,000 exclusions are kept" 20000 "$out"
start=$(date +%s%N)
out=$(timeout 60 "$invoke" --data-dir "$work/long" --session <"$work/rules.jsonl")
echo "rules_save with 400,000 folder rules: $((($(date +%s%N) - start) / 1000000)) ms"
check "400,000 folder rules are too many" '{"id":1,"error":{"code":"rules-too-many","detail":"TooMany(\"folders\")"}}' "$out"

# A path with a NUL byte is refused before any use: the shorter path it would name at the
# system is never opened, listed or granted.
mkdir -p "$work/x/plain"
echo secret >"$work/x/plain/file.txt"
if command -v strace >/dev/null; then
  for cmd in open_folder list_folder open_file reveal_file inspect_file; do
    out=$(strace -f -qq -e trace=%file -o "$work/trace" \
      "$invoke" --data-dir "$work/nul" "$cmd" "{\"path\":\"$work/x/plain\\u0000/../../../etc\"}"; echo "rc=$?")
    check "$cmd refuses a NUL path" '{"code":"err-generic","detail":"`path` holds a path with a NUL byte"}'$'\nrc=1' "$out"
    check "$cmd touches nothing of it" 0 "$(grep -v execve "$work/trace" | grep -c "$work/x")"
  done
  out=$("$invoke" --data-dir "$work/nul" settings_save "{\"cacheMinutes\":5,\"exclude\":[\"$work/x\\u0000y\"]}"; echo "rc=$?")
  check "an exclusion with a NUL is refused" '{"code":"err-generic","detail":"`exclude` holds a path with a NUL byte"}'$'\nrc=1' "$out"
else
  echo "skipped the NUL checks: strace is missing"
fi

echo "$passed passed, $fail failed"
[[ $fail -eq 0 ]]
