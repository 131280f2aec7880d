#!/usr/bin/env bash
# Runs under xvfb_session.sh: the holding area dialog in the application's real window, with
# real clicks. Two duplicate batches and a rebuildable folder wait in a private home; one
# batch is ticked, sent to the Trash after the confirmation and leaves the list, and lands
# in that home's freedesktop.org Trash.
#   hold_window_test.sh UIDRIVER_BINARY ARTIFACT_DIR
set -uo pipefail
desktop=$1
artifacts=$2
# shellcheck source=window_lib.sh
source "$(dirname "$0")/window_lib.sh"
own_bus "$0" "$@"
mkdir -p "$artifacts"
work=$(mktemp -d)
trap cleanup EXIT
home="$work/home"
held="$home/Zelto Holding"
for b in duplicates/b1 duplicates/b2 rebuildable/r1; do
  mkdir -p "$held/$b/home_x"
  head -c 3000 /dev/zero >"$held/$b/home_x/f.bin"
done
touch -d @2000 "$held/duplicates/b1"
touch -d @1000 "$held/duplicates/b2"
log="$artifacts/hold_window.log"
: >"$log"
unset XDG_DATA_HOME
cat "$(dirname "$0")/driver_lib.js" "$(dirname "$0")/hold_driver.js" >"$work/driver.js"
export ZELTO_DRIVER_JS="$work/driver.js" ZELTO_TEST_SERVICE="$held/duplicates/b2"
export ZELTO_TEST_STEPS="$work/steps" ZELTO_TEST_REPORT="$work/report.json"
: >"$ZELTO_TEST_STEPS"
start_app "$work/data" "$home" "$log"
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
      shot) shot "$artifacts/hold-confirm.png" ;;
      done) done_=0 ;;
    esac
  done
  ((done_ == 0)) && break
  sleep 0.1
done
check "the page walked the dialog" "$done_"
field() { python3 -c 'import json,sys; r=json.load(open(sys.argv[1])); print(json.dumps(r.get(sys.argv[2]), ensure_ascii=False))' "$ZELTO_TEST_REPORT" "$1" 2>/dev/null; }
cp "$ZELTO_TEST_REPORT" "$artifacts/hold-report.json" 2>/dev/null
check "no error in the page ($(field error))" "$([[ $(field error) == null ]]; echo $?)"
check "listed by area, newest first ($(field before))" \
  "$([[ $(field before) == '["duplicates: b1 b2", "rebuildable: r1"]' ]]; echo $?)"
check "what is left is listed again ($(field after))" \
  "$([[ $(field after) == '["duplicates: b1", "rebuildable: r1"]' ]]; echo $?)"
check "the batch left the holding folder" "$([[ ! -e "$held/duplicates/b2" ]]; echo $?)"
check "and is in the Trash" "$([[ -f "$home/.local/share/Trash/info/b2.trashinfo" && -d "$home/.local/share/Trash/files/b2" ]]; echo $?)"
stop_app
finish
