#!/usr/bin/env bash
# Runs under xvfb_session.sh: the exchange dialog in the application's real window on the
# offline board, with real clicks on the agreement and the post button; the want lands on
# the board and among the user's own posts, its title shown as text.
#   share_window_test.sh UIDRIVER_BINARY ARTIFACT_DIR
set -uo pipefail
desktop=$1
artifacts=$2
# shellcheck source=window_lib.sh
source "$(dirname "$0")/window_lib.sh"
own_bus "$0" "$@"
mkdir -p "$artifacts"
work=$(mktemp -d)
trap cleanup EXIT
log="$artifacts/share_window.log"
: >"$log"
cat "$(dirname "$0")/driver_lib.js" "$(dirname "$0")/share_driver.js" >"$work/driver.js"
export ZELTO_DRIVER_JS="$work/driver.js" ZELTO_VESKARO_URL=mock
export ZELTO_TEST_STEPS="$work/steps" ZELTO_TEST_REPORT="$work/report.json"
: >"$ZELTO_TEST_STEPS"
mkdir -p "$work/home"
start_app "$work/data" "$work/home" "$log"
require "the window appears" $?

done_=1 seen=0
end=$((SECONDS + 120))
while ((SECONDS < end)); do
  mapfile -t lines <"$ZELTO_TEST_STEPS"
  while ((seen < ${#lines[@]})); do
    line=${lines[$seen]}
    seen=$((seen + 1))
    read -r name x y <<<"$(python3 -c 'import json,sys; s=json.loads(sys.argv[1]); print(s["name"], s.get("x",""), s.get("y",""))' "$line")"
    case $name in
      click) click "$x" "$y" ;;
      done) done_=0 ;;
    esac
  done
  ((done_ == 0)) && break
  sleep 0.1
done
check "the page walked the dialog" "$done_"
field() { python3 -c 'import json,sys; r=json.load(open(sys.argv[1])); print(json.dumps(r.get(sys.argv[2]), ensure_ascii=False))' "$ZELTO_TEST_REPORT" "$1" 2>/dev/null; }
cp "$ZELTO_TEST_REPORT" "$artifacts/share-report.json" 2>/dev/null
check "no error in the page ($(field error))" "$([[ $(field error) == null ]]; echo $?)"
check "the demo board is listed ($(field listed))" "$([[ $(field listed) == 9 ]]; echo $?)"
check "the offline notice shows" "$([[ $(field mock) == true ]]; echo $?)"
check "the want is among the own posts ($(field mine))" "$([[ $(field mine) == '["Wanted: <b>old maps</b>"]' ]]; echo $?)"
check "its title is text ($(field markup))" "$([[ $(field markup) == 0 ]]; echo $?)"
check "the board holds it" "$(grep -q 'Wanted: <b>old maps</b>' "$work/data/share-mock.json"; echo $?)"
check "and the own posts file" "$(grep -q 'Wanted: <b>old maps</b>' "$work/data/shares-mine.json"; echo $?)"
stop_app
finish
