#!/usr/bin/env bash
# The settings store as a user meets it through zelto-invoke: replies, the exact file, the
# modes, a store that cannot be read, and saves killed at random moments.
set -uo pipefail
invoke="$1"
fail=0 passed=0
check() {  # check NAME EXPECTED ACTUAL
  if [[ "$2" == "$3" ]]; then passed=$((passed + 1)); else
    echo "FAIL $1: expected [$2] got [$3]"; fail=$((fail + 1)); fi
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

defaults='{"cache_minutes":1440,"cache_entries":0,"tray":true,"watch":true,"exclude":[],"network_ask":true}'
d="$work/fresh/Zelto"
out=$("$invoke" --data-dir "$d" settings_get '{}'; echo "rc=$?")
check "defaults without a file" "$defaults"$'\nrc=0' "$out"
[[ ! -e "$d" ]]; check "get creates nothing" 0 $?

out=$("$invoke" --data-dir "$d" settings_save '{"cacheMinutes":5}'; echo "rc=$?")
check "save reply" '{"cache_minutes":5,"cache_entries":0,"tray":true,"watch":true,"exclude":[],"network_ask":true}'$'\nrc=0' "$out"
out=$("$invoke" --data-dir "$d" settings_get '{}')
check "saved view from a new process" '{"cache_minutes":5,"cache_entries":0,"tray":true,"watch":true,"exclude":[],"network_ask":true}' "$out"
check "folder mode" 700 "$(stat -c %a "$d")"
check "file mode" 600 "$(stat -c %a "$d/settings.json")"
expected=$'{\n  "cache_minutes": 5,\n  "tray": true,\n  "watch": true,\n  "mcp_enabled": false,\n  "mcp_port": 39300,\n  "exclude": [],\n  "network_ask": true,\n  "rev": 2\n}'
printf '%s' "$expected" >"$work/expected.json"
cmp -s "$work/expected.json" "$d/settings.json"; check "file bytes" 0 $?

out=$("$invoke" --data-dir "$d" settings_save \
  '{"cacheMinutes":20000,"exclude":["  /Volumes/Media\t","","/Volumes/Media/","/Data"],"networkAsk":false}')
check "clamped and cleaned" '{"cache_minutes":10080,"cache_entries":0,"tray":true,"watch":true,"exclude":["/Volumes/Media","/Data"],"network_ask":false}' "$out"
cp "$d/settings.json" "$work/first.json"
"$invoke" --data-dir "$d" settings_save '{"cacheMinutes":10080,"tray":null}' >/dev/null
cmp -s "$work/first.json" "$d/settings.json"; check "same settings, same bytes" 0 $?

out=$("$invoke" --data-dir "$d" settings_save '{"tray":false}'; echo "rc=$?")
check "cacheMinutes required" $'invalid args `cacheMinutes` for command `settings_save`: command settings_save missing required key cacheMinutes\nrc=2' "$out"
out=$("$invoke" --data-dir "$d" settings_save '{"cacheMinutes":-1}'; echo "rc=$?")
check "cacheMinutes negative" $'invalid args `cacheMinutes` for command `settings_save`: invalid value: integer `-1`, expected u32\nrc=2' "$out"

out=$("$invoke" --data-dir "$d" cancel_scan '{}'; echo "rc=$?")
check "cancel_scan" $'null\nrc=0' "$out"

# A store that cannot be read gives the defaults and is kept aside at the next save.
b="$work/bad"
mkdir -p "$b" && printf '{"cache_minutes": 5,' >"$b/settings.json"
out=$("$invoke" --data-dir "$b" settings_get '{}')
check "malformed file gives defaults" "$defaults" "$out"
"$invoke" --data-dir "$b" settings_save '{"cacheMinutes":60}' >/dev/null
check "malformed file kept aside" '{"cache_minutes": 5,' "$(cat "$b/settings.json.bad")"
check "new file written" '{"cache_minutes":60,"cache_entries":0,"tray":true,"watch":true,"exclude":[],"network_ask":true}' \
  "$("$invoke" --data-dir "$b" settings_get '{}')"

# Saves killed at random moments leave the old file or the new one, never a torn one.
k="$work/kill"
"$invoke" --data-dir "$k" settings_save '{"cacheMinutes":5}' >/dev/null
cp "$k/settings.json" "$work/five.json"
"$invoke" --data-dir "$k" settings_save '{"cacheMinutes":60}' >/dev/null
cp "$k/settings.json" "$work/sixty.json"
# Kill moments are spread over the time one save takes.
t0=$(date +%s%N)
for i in 1 2 3 4 5; do "$invoke" --data-dir "$k" settings_save '{"cacheMinutes":5}' >/dev/null; done
span_us=$(( ($(date +%s%N) - t0) / 5000 ))
torn=0 killed=0
for i in $(seq 300); do
  minutes=$((i % 2 == 0 ? 5 : 60))
  "$invoke" --data-dir "$k" settings_save "{\"cacheMinutes\":$minutes}" >/dev/null 2>&1 &
  pid=$!
  sleep "$(printf '0.%06d' $(( (RANDOM * 32768 + RANDOM) % span_us )))"
  kill -9 "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  [[ $? -eq 137 ]] && killed=$((killed + 1))
  if ! cmp -s "$k/settings.json" "$work/five.json" && ! cmp -s "$k/settings.json" "$work/sixty.json"; then
    torn=$((torn + 1))
  fi
done
echo "killed $killed of 300"
check "no torn file" 0 "$torn"
[[ $killed -ge 30 ]]; check "enough runs were killed" 0 $?

echo "$passed passed, $fail failed"
[[ $fail -eq 0 ]]
