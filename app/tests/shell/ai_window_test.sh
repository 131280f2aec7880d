#!/usr/bin/env bash
# Runs under xvfb-run inside testsupport/keyring-session: the settings' AI card in the
# application's real window, with real keys and clicks. A Kimi key is already in the
# keyring; the card is switched to Kimi (its defaults fill in), the fake provider's
# address is typed, the test reaches the fake with the stored key, and saving with the key
# field left empty keeps that key.
#   ai_window_test.sh UIDRIVER_BINARY FAKE_HTTP_PY ARTIFACT_DIR
set -uo pipefail
desktop=$1
fake_py=$2
artifacts=$3
# shellcheck source=window_lib.sh
source "$(dirname "$0")/window_lib.sh"
mkdir -p "$artifacts"
work=$(mktemp -d)
trap cleanup EXIT
mkdir -p "$work/home"
log="$artifacts/ai_window.log"
: >"$log"
stored='sk-kimi-stored-5678'
printf '%s' "$stored" | secret-tool store --label='Zelto test' service app.zelto.zelto account ai-key:kimi
check "the keyring holds a Kimi key" $?

python3 "$fake_py" --port-file "$work/port" </dev/null >/dev/null 2>&1 &
pids+=($!)
poll 60 test -s "$work/port"
base="http://127.0.0.1:$(cat "$work/port")"
curl -s --noproxy '*' -X POST "$base/__fake/script" \
  -d '[{"method":"POST","path":"/v1/chat/completions","body":{"choices":[],"model":"kimi-k3.1-pro"}}]' >/dev/null
check "the fake provider runs at $base" $?

cat "$(dirname "$0")/driver_lib.js" "$(dirname "$0")/ai_driver.js" >"$work/driver.js"
export ZELTO_DRIVER_JS="$work/driver.js" ZELTO_TEST_SERVICE="$base"
export ZELTO_TEST_STEPS="$work/steps" ZELTO_TEST_REPORT="$work/report.json"
: >"$ZELTO_TEST_STEPS"
start_app "$work/data" "$work/home" "$log"
require "the window appears" $?

walk_steps 120 "$artifacts"
check "the page walked the card" $?
cp "$ZELTO_TEST_REPORT" "$artifacts/ai-report.json" 2>/dev/null
check "no error in the page ($(field error))" "$([[ $(field error) == null ]]; echo $?)"
check "the AI was not ready before" "$([[ $(field dotBefore) == false ]]; echo $?)"
check "Kimi fills its model" "$([[ $(field kimi.model) == '"kimi-k3.1-pro"' ]]; echo $?)"
check "Kimi fills its address" "$([[ $(field kimi.url) == '"https://api.moonshot.ai"' ]]; echo $?)"
check "Kimi takes large requests" "$([[ $(field kimi.big) == true ]]; echo $?)"
# The page starts in Korean: the texts are the Korean catalogue's.
ko="${ZELTO_SOURCE_DIR:-$(dirname "$0")/../../..}/i18n/locales/ko/main.ftl"
saved_text=$(sed -n 's/^ai-key-saved = //p' "$ko")
check "the stored Kimi key shows as saved ($(field kimi.keyPlaceholder))" \
  "$([[ -n $saved_text && $(field kimi.keyPlaceholder) == "\"$saved_text\"" ]]; echo $?)"
check "the test line shows ms and model ($(field test.text))" \
  "$([[ $(field test.ok) == true && $(field test.text) =~ [0-9]+\ ?ms.*kimi-k3\.1-pro ]]; echo $?)"
log_json=$(curl -s --noproxy '*' "$base/__fake/log")
auth=$(python3 -c 'import json,sys; l=json.loads(sys.argv[1]); print(len(l), [v for n,v in l[0]["headers"] if n.lower()=="authorization"][0] if l else "")' "$log_json")
check "the test sent one request with the stored key ($auth)" "$([[ $auth == "1 Bearer $stored" ]]; echo $?)"
check "the toast says saved ($(field toast))" "$([[ $(field toast) != null ]]; echo $?)"
check "the side bar's dot is on" "$([[ $(field dotAfter) == true ]]; echo $?)"
check "after saving the key still shows as saved" \
  "$([[ $(field keyPlaceholderAfter) == "\"$saved_text\"" ]]; echo $?)"
check "ai.json names Kimi at the typed address" \
  "$(python3 -c 'import json,sys; c=json.load(open(sys.argv[1])); sys.exit(0 if (c["kind"],c["base_url"],c["model"],c["big_payload"])==("kimi",sys.argv[2],"kimi-k3.1-pro",True) else 1)' "$work/data/ai.json" "$base"; echo $?)"
check "saving with an empty key field kept the stored key" \
  "$([[ $(secret-tool lookup service app.zelto.zelto account ai-key:kimi) == "$stored" ]]; echo $?)"
grep -rqF "$stored" "$work/data" "$log"
check "the key is in no file of the data folder or the log" "$([[ $? -ne 0 ]]; echo $?)"
stop_app
finish
