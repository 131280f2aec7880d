#!/usr/bin/env bash
# The executables as a user runs them: exit codes and exactly what they print.
set -uo pipefail
desktop="$1" invoke="$2" invoke_test="$3"
fail=0 passed=0
check() {  # check NAME EXPECTED ACTUAL
  if [[ "$2" == "$3" ]]; then passed=$((passed + 1)); else
    echo "FAIL $1: expected [$2] got [$3]"; fail=$((fail + 1)); fi
}

out=$("$desktop" --mft-scan 2>&1; echo "rc=$?")
check "mft-scan" "rc=2" "$out"
for arg in --MFT-SCAN " --mft-scan" "--mft-scan=1"; do
  # Without a display the desktop start-up fails at once, also on a developer's desktop.
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY ZELTO_DATA_DIR=/nonexistent/zelto-cli "$desktop" "$arg" 2>/dev/null; echo "rc=$?")
  check "no helper for [$arg]" "rc=101" "$out"
done

out=$("$invoke" no_such_cmd '{}'; echo "rc=$?")
check "unknown command" $'Command no_such_cmd not found\nrc=2' "$out"

out=$("$invoke_test" echo_types '{"name":"x","count":1.5}'; echo "rc=$?")
check "wrong type" $'invalid args `count` for command `echo_types`: invalid type: floating point `1.5`, expected u32\nrc=2' "$out"

out=$("$invoke_test" echo_types '{"name":"x","count":3,"ratio":0.1}'; echo "rc=$?")
check "reply" $'{"name":"x","count":3,"flag":null,"ratio":0.1}\nrc=0' "$out"

out=$("$invoke_test" api_fail '{}'; echo "rc=$?")
check "error record" $'{"code":"ai-not-connected","detail":""}\nrc=1' "$out"

out=$("$invoke_test" --events ping_event '{}' 2>&1 >/dev/null | sed 's/"ms":[0-9]*/"ms":N/')
check "events on stderr" '{"event":"test-event","payload":{"n":1},"ms":N}' "$out"

out=$(printf '%s\n' '{"id":1,"cmd":"panic_blocking"}' '{"id":2,"cmd":"count_inline"}' |
  "$invoke_test" --session | sed 's/task [0-9]* panicked/task N panicked/' | sort)
check "session survives a panic" '{"id":1,"error":{"code":"err-generic","detail":"task N panicked with message \"boom\""}}
{"id":2,"reply":1}' "$out"

out=$(for i in $(seq 500); do echo "{\"id\":$i,\"cmd\":\"sleep_blocking\",\"args\":{\"ms\":1}}"; done |
  "$invoke_test" --session | grep -c '"reply":1')
check "500 answers" "500" "$out"

out=$("$invoke_test" --list | grep -c .)
[[ "$out" -ge 7 ]] && passed=$((passed + 1)) || { echo "FAIL list: $out"; fail=$((fail + 1)); }

# Asked for, the usage goes to stdout with exit 0; a wrong invocation prints it on stderr.
usage_text=$("$invoke" --help)
check "--help exits 0" 0 $?
[[ "$usage_text" == usage:* ]]; check "--help prints the usage" 0 $?
check "-h is --help" "$usage_text" "$("$invoke" -h)"
for args in "--list extra" "--list --session" "--session extra" "--events --list" "" "a b c"; do
  # shellcheck disable=SC2086
  out=$("$invoke" $args </dev/null 2>&1 >/dev/null; echo "rc=$?")
  check "refused: [$args]" "$usage_text"$'\nrc=2' "$out"
done

echo "$passed passed, $fail failed"
[[ $fail -eq 0 ]]
