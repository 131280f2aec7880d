#!/usr/bin/env bash
# Runs under xvfb-run: the real window with the bridge test page, the application's own
# window, the single-instance guard, and screenshots of both windows.
#   window_test.sh TESTPAGE_BINARY DESKTOP_BINARY ARTIFACT_DIR
set -uo pipefail
testpage=$1
desktop=$2
artifacts=$3
mkdir -p "$artifacts"
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# A session bus of our own, unless the caller brought one.
if [[ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]] && command -v dbus-run-session >/dev/null &&
   [[ -z "${ZELTO_IN_DBUS:-}" ]]; then
  ZELTO_IN_DBUS=1 exec dbus-run-session -- "$0" "$@"
fi

# shellcheck source=load_scale.sh
source "$(dirname "$0")/load_scale.sh"
scale=$(load_scale)
failures=0
check() {  # check NAME CONDITION-EXIT-CODE
  if [[ $2 -eq 0 ]]; then echo "ok   $1"; else echo "FAIL $1"; failures=$((failures + 1)); fi
}
windows() { xdotool search --onlyvisible --name '^젤토$' 2>/dev/null | wc -l; }
wait_windows() {  # wait_windows COUNT SECONDS
  for _ in $(seq 1 $(($2 * 10 * scale))); do
    [[ $(windows) -ge $1 ]] && return 0
    sleep 0.1
  done
  return 1
}
# A screenshot shows the page when it has many colours (text, anti-aliasing), not a blank view.
shows_page() { [[ $(convert "$1" -format '%k' info:) -ge 32 ]]; }
# Takes screenshots until one shows the page, for at most 20 seconds.
screenshot() {
  for _ in $(seq 1 $((40 * scale))); do
    import -window root "$1" && shows_page "$1" && return 0
    sleep 0.5
  done
  return 1
}

# The fixture of the asset protocol: a granted folder, a file beside it, and a link out.
mkdir -p "$work/granted" "$work/run" "$work/home"
chmod 700 "$work/run"
python3 -c "import sys; open(sys.argv[1], 'wb').write(bytes(range(256)))" "$work/granted/media.bin"
echo secret >"$work/secret.txt"
ln -s "$work/secret.txt" "$work/granted/escape"
mkdir -p "$work/scanned/deep/er"
printf 'photo' >"$work/scanned/deep/er/photo.jpg"

# 1. The bridge test page, from inside the web view.
ZELTO_DATA_DIR="$work/data1" ZELTO_TEST_REPORT="$work/report.json" ZELTO_TEST_GRANT="$work/granted" \
  ZELTO_TEST_OUTSIDE="$work/secret.txt" ZELTO_TEST_SCANNED="$work/scanned" "$testpage" >"$artifacts/testpage.log" 2>&1 &
pids+=($!)
# The page asks two confirmations, answered OK and then Cancel from the keyboard, and
# waits for a real click on its outside link in its top left corner.
answers=(Return Escape)
for _ in $(seq 1 $((300 * scale))); do
  [[ -s "$work/report.json" ]] && break
  dialog=""
  for w in $(xdotool search --onlyvisible --pid "${pids[-1]}" 2>/dev/null); do
    [[ $(xdotool getwindowname "$w" 2>/dev/null) == 젤토* ]] || dialog=$w
  done
  if [[ -n "$dialog" && ${#answers[@]} -gt 0 ]]; then
    sleep 0.3
    xdotool mousemove --window "$dialog" 10 10 key "${answers[0]}" 2>/dev/null
    answers=("${answers[@]:1}")
    sleep 0.5
  elif [[ ${#answers[@]} -eq 0 ]]; then
    xdotool mousemove 40 20 click 1 2>/dev/null
  fi
  sleep 0.2
done
check "the test page reported" "$([[ -s "$work/report.json" ]]; echo $?)"
if [[ -s "$work/report.json" ]]; then
  cp "$work/report.json" "$artifacts/report.json"
  python3 - "$work/report.json" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))
for r in results:
    print(("ok   " if r["pass"] else "FAIL ") + "page: " + r["name"] + ("" if r["pass"] else " (" + r["detail"] + ")"))
sys.exit(0 if results and all(r["pass"] for r in results) else 1)
PY
  check "every check of the test page passed" $?
fi
# The page saved 60 minutes and a tray; the hostile frame's forged saves asked for 5 and none.
python3 - "$work/data1/settings.json" <<'PY'
import json, sys
s = json.load(open(sys.argv[1]))
sys.exit(0 if s.get("cache_minutes") == 60 and s.get("tray") is True else 1)
PY
check "settings.json holds the page's own save only" $?
check "one window titled 젤토" "$([[ $(windows) -eq 1 ]]; echo $?)"
geometry=$(xdotool search --onlyvisible --name '^젤토$' getwindowgeometry 2>/dev/null | grep Geometry)
check "the window is 1200x800 ($geometry)" "$([[ $geometry == *1200x800* ]]; echo $?)"
screenshot "$artifacts/testpage.png"
check "the test page screenshot shows the page" $?
win=$(xdotool search --onlyvisible --name '^젤토$' 2>/dev/null | head -1)
icon=$(xprop -id "$win" _NET_WM_ICON 2>/dev/null | head -1)
check "the window has the 32x32 icon" "$([[ $icon == *"Icon (32 x 32)"* ]]; echo $?)"
kill "${pids[-1]}"
wait "${pids[-1]}" 2>/dev/null
unset 'pids[-1]'

# 2. Without a display start-up fails with one line and exit code 101.
env -u DISPLAY -u WAYLAND_DISPLAY ZELTO_DATA_DIR="$work/data0" "$desktop" >"$work/nodisplay.out" 2>"$work/nodisplay.err"
code=$?
check "no display: exit 101 (got $code)" "$([[ $code -eq 101 ]]; echo $?)"
check "no display: one line" "$([[ $(wc -l <"$work/nodisplay.err") -eq 1 && $(head -c 25 "$work/nodisplay.err") == "젤토 실행 실패:"* ]]; echo $?)"

# 3. The application's own window, twice with ZELTO_DATA_DIR: two independent instances.
ZELTO_DATA_DIR="$work/data2" "$desktop" >"$artifacts/desktop.log" 2>&1 &
pids+=($!)
wait_windows 1 30
check "the application's window appears" $?
screenshot "$artifacts/window.png"
check "the window screenshot shows the page" $?
ZELTO_DATA_DIR="$work/data3" "$desktop" >>"$artifacts/desktop.log" 2>&1 &
pids+=($!)
wait_windows 2 30
check "with ZELTO_DATA_DIR set, two instances run" $?
for p in "${pids[@]}"; do kill "$p" 2>/dev/null; wait "$p" 2>/dev/null; done
pids=()
for _ in $(seq 1 $((100 * scale))); do [[ $(windows) -eq 0 ]] && break; sleep 0.1; done
check "the instances are gone" "$([[ $(windows) -eq 0 ]]; echo $?)"

# 4. The single-instance guard: a second launch ends and brings the first window back.
export XDG_RUNTIME_DIR="$work/run" HOME="$work/home"
unset ZELTO_DATA_DIR XDG_DATA_HOME
"$desktop" >>"$artifacts/desktop.log" 2>&1 &
pids+=($!)
first=""
for _ in $(seq 1 $((300 * scale))); do
  first=$(xdotool search --onlyvisible --pid "${pids[-1]}" --name '^젤토$' 2>/dev/null | head -1)
  [[ -n "$first" ]] && break
  sleep 0.1
done
check "the guarded instance starts" "$([[ -n "$first" ]]; echo $?)"
sleep 0.5
[[ -n "$first" ]] && xdotool windowunmap "$first"
for _ in $(seq 1 $((50 * scale))); do [[ $(windows) -eq 0 ]] && break; sleep 0.1; done
check "the first window is hidden" "$([[ $(windows) -eq 0 ]]; echo $?)"
start=$(date +%s)
timeout 10 "$desktop" >>"$artifacts/desktop.log" 2>&1
code=$?
check "a second launch ends at once with 0 (exit $code, $(($(date +%s) - start)) s)" "$([[ $code -eq 0 ]]; echo $?)"
wait_windows 1 5
check "the second launch brought the first window back" $?
check "still one window" "$([[ $(windows) -eq 1 ]]; echo $?)"

echo "$failures failures"
[[ $failures -eq 0 ]]
