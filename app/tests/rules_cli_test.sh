#!/usr/bin/env bash
# The rule store as a user meets it through zelto-invoke: replies, refusals that leave the
# file alone, a new process reading the saved set, and a store that cannot be read.
set -uo pipefail
invoke="$1"
fail=0 passed=0
check() {  # check NAME EXPECTED ACTUAL
  if [[ "$2" == "$3" ]]; then passed=$((passed + 1)); else
    echo "FAIL $1: expected [$2] got [$3]"; fail=$((fail + 1)); fi
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
d="$work/Zelto"
empty='{"custom":[],"folders":[],"clues":[]}'

out=$("$invoke" --data-dir "$d" rules_get '{}'; echo "rc=$?")
check "empty without a file" "$empty"$'\nrc=0' "$out"

saved='{"custom":[{"id":"u2","name":"Board games","keywords":["dice","meeple"]}],"folders":[{"path":"/home/a/Games","category":"u2"}],"clues":[{"token":"meeple","category":null}]}'
out=$("$invoke" --data-dir "$d" rules_save \
  '{"rules":{"custom":[{"id":"u2","name":" Board games ","keywords":["Dice"]}],"folders":[{"path":"/home/a/Games/","category":"u2"}],"clues":[{"token":"Meeple","category":"u2"}]}}'; echo "rc=$?")
check "save reply" "$saved"$'\nrc=0' "$out"
check "a new process reads it" "$saved" "$("$invoke" --data-dir "$d" rules_get '{}')"
check "file mode" 600 "$(stat -c %a "$d/rules.json")"
cp "$d/rules.json" "$work/before.json"

refuse() {  # refuse NAME ARGS EXPECTED
  out=$("$invoke" --data-dir "$d" rules_save "$2"; echo "rc=$?")
  check "$1" "$3"$'\nrc=1' "$out"
  cmp -s "$work/before.json" "$d/rules.json"; check "$1 leaves the file" 0 $?
}
many='{"rules":{"custom":['
for i in $(seq 1 13); do many+="{\"id\":\"u$(( (i - 1) % 12 + 1 ))\",\"name\":\"n\",\"keywords\":[]},"; done
many="${many%,}]}}"
refuse "too many" "$many" '{"code":"rules-too-many","detail":"TooMany(\"custom\")"}'
refuse "bad id" '{"rules":{"custom":[{"id":"photo","name":"P","keywords":[]}]}}' '{"code":"rules-bad-name","detail":"BadName"}'
refuse "unknown category" '{"rules":{"clues":[{"token":"x","category":"u5"}]}}' '{"code":"rules-unknown-category","detail":"UnknownCategory(\"u5\")"}'
check "held set unchanged" "$saved" "$("$invoke" --data-dir "$d" rules_get '{}')"

printf '[' >"$d/rules.json"
check "unreadable store reads as empty" "$empty" "$("$invoke" --data-dir "$d" rules_get '{}')"
check "and stays as it was" "[" "$(cat "$d/rules.json")"
"$invoke" --data-dir "$d" rules_save '{"rules":{}}' >/dev/null
check "a save keeps it aside" "[" "$(cat "$d/rules.json.bad")"
check "and writes the new set" "$empty" "$("$invoke" --data-dir "$d" rules_get '{}')"

echo "rules cli: $passed passed, $fail failed"
[[ $fail -eq 0 ]]
