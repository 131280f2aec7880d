#!/usr/bin/env bash
# Runs under xvfb-run: what a new user meets first, in the application's real window (the
# driven build: the real program plus a socket to read the page). A fresh data folder
# made private, a folder holding a FIFO named photo.jpg, a file of the root's table
# inspected, an idle map screen's CPU, a killed web process, the workspace in the eight
# languages at 1200 x 800 and the panel of a root that can no longer be listed.
#   first_run_window_test.sh DRIVEN_BINARY ARTIFACT_DIR
set -uo pipefail
desktop=$1
artifacts=$2
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=window_lib.sh
source "$here/window_lib.sh"
own_bus "$0" "$@"
mkdir -p "$artifacts"
work=$(mktemp -d)
trap cleanup EXIT
log="$artifacts/first_run.log"
: >"$log"
export ZELTO_TEST_DRIVER="$work/driver.sock"
# shellcheck source=driver_lib.sh
source "$here/driver_lib.sh"
web_process() {  # the web process of the program started last
  local p
  for p in /proc/[0-9]*; do
    [[ $(awk '/^PPid:/ { print $2 }' "$p/status" 2>/dev/null) == "${pids[-1]}" &&
       $(cat "$p/comm" 2>/dev/null) == WebKitWebProces* ]] && { echo "${p#/proc/}"; return 0; }
  done
  return 1
}
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# The fixture: an album, a photo, a text file and a FIFO named like a photo, loose in the
# root so that the list shows them; a long path for the crumbs; a folder that will be gone.
disk="$work/disk"
mkdir -p "$disk/Music/Album" "$work/home"
for i in 01 02 03 04; do truncate -s 2M "$disk/Music/Album/$i - Track.mp3"; done
convert -size 64x48 xc:'#3a873a' "$disk/real.jpg"
printf 'notes\n' >"$disk/readme.txt"
mkfifo "$disk/photo.jpg"
deep="$work/archive/Documents and more documents/Very long folder name of some project/Photos from the summer holiday 2024"
mkdir -p "$deep/Music"
cp "$disk"/Music/Album/*.mp3 "$deep/Music/"
mkdir -p "$work/gone"
for i in 1 2 3; do truncate -s 1M "$work/gone/song $i.mp3"; done

start_app "$work/data" "$work/home" "$log"
require "the window appears" $?
poll 30 is "return document.getElementById('langCode').textContent.length > 0" true
check "the page is up" $?

# A first start makes the data folder and the web view's storage private.
check "data folder 700 ($(stat -c %a "$work/data"))" "$([[ $(stat -c %a "$work/data") == 700 ]]; echo $?)"
check "webview/ 700 ($(stat -c %a "$work/data/webview"))" "$([[ $(stat -c %a "$work/data/webview") == 700 ]]; echo $?)"

# The folder with the FIFO, in the list: it shows, the window keeps answering, and the
# FIFO is refused while the real photo, granted by the scan, is served.
open_root "$disk"
poll 30 on_map
check "the fixture is mapped" $?
click_el '#viewSeg [data-view="list"]'
poll 15 is "return !!document.querySelector('[data-body=\"files\"] tr[data-entry\$=\"/photo.jpg\"]')" true
check "the list shows the folder with the FIFO" $?
answering() { is "return 1 + 1" 2; }
answering
check "the window keeps answering" $?
status() { js "return (await fetch(window.__ZELTO__.fileUrl('$1'))).status"; }
check "the FIFO is refused ($(status "$disk/photo.jpg"))" "$([[ $(status "$disk/photo.jpg") == 403 ]]; echo $?)"
check "the photo beside it loads ($(status "$disk/real.jpg"))" "$([[ $(status "$disk/real.jpg") == 200 ]]; echo $?)"
# Real keys still reach the page.
click_el '#aiInput'
xdotool type --delay 30 "abc" 2>/dev/null
poll 10 is "return document.getElementById('aiInput').value" '"abc"'
check "typing into the window still works" $?
shot "$artifacts/fifo-list.png"

# A file of the root's table, picked with a real click, is inspected in the panel.
click_el '[data-body="files"] tr[data-entry$="/readme.txt"] td'
poll 15 is "return document.querySelector('#panel .ins-row.is-on')?.dataset.file ?? ''" "\"$disk/readme.txt\""
check "the picked file is selected in the inspector" $?
poll 15 is "return !!document.querySelector('#panel .ins-row.is-on + .ins-open .ins-detail dl')" true
check "its facts are shown" $?
shot "$artifacts/root-file-inspected.png"

# The idle map screen: under 5 % of one core over 10 s, from the first second on.
click_el '#viewSeg [data-view="map"]'
poll 10 is "return !!document.querySelector('.map-disc .disc-sweep.is-spinning')" true
web=$(web_process)
check "the web process is found (${web:-none})" "$([[ -n $web ]]; echo $?)"
if [[ -n $web ]]; then
  # Counted from its first second for 10 s, as long as the process lives.
  t0=$(date +%s%N) a="" b=""
  while kill -0 "$web" 2>/dev/null; do
    now=$(date +%s%N)
    if [[ -z $a ]] && ((now - t0 >= 1000000000)); then a=$(ticks "$web") start=$now; fi
    if [[ -n $a ]] && ((now - start >= 10000000000)); then b=$(ticks "$web") end=$now; break; fi
    sleep 0.1
  done
  check "the web process lives through the idle 10 s" "$([[ -n $b ]]; echo $?)"
  [[ -n $b ]] || { a=0 b=0 start=0 end=1; }
  pct=$(awk -v t=$((b - a)) -v hz="$(getconf CLK_TCK)" -v ns=$((end - start)) 'BEGIN { printf "%.1f", t / hz / (ns / 1e9) * 100 }')
  echo "web process $web on the map screen: $pct % of one core over 10 s" | tee -a "$log"
  check "the idle map screen uses under 5 % of one core ($pct %)" "$(awk -v p="$pct" 'BEGIN { exit !(p < 5) }'; echo $?)"

  # A killed web process brings the page back, within 5 s.
  kill -9 "$web"
  t0=$(date +%s%N)
  back=1
  while (( $(date +%s%N) - t0 < 5000000000 )); do
    [[ $(python3 "$here/drive.py" "$ZELTO_TEST_DRIVER" "return document.readyState + (document.getElementById('langCode').textContent ? '+' : '')" 2 2>/dev/null) == '"complete+"' ]] && { back=0; break; }
    sleep 0.25
  done
  took=$(( ($(date +%s%N) - t0) / 1000000 ))
  check "after the web process is killed the page is back within 5 s (${took} ms)" $back
  again=$(web_process)
  check "in a new web process (${again:-none})" "$([[ -n $again && $again != "$web" ]]; echo $?)"
  check "the end is said on stderr" "$(grep -q "web process crashed; loading the page again" "$log"; echo $?)"
fi

# The workspace at 1200 x 800 in the eight languages: the current folder's crumb whole,
# the totals in view, "Scan again" on one line, Settings in reach (the side bar scrolls as
# one piece, so once scrolled to); ja and zh in real
# glyphs (two different characters do not draw the same box).
measure="const within = (a, b) => a.left >= b.left - 1 && a.right <= b.right + 1 && a.top >= b.top - 1 && a.bottom <= b.bottom + 1;
  const view = { left: 0, top: 0, right: innerWidth, bottom: innerHeight };
  const crumbs = document.getElementById('crumbs'); const last = crumbs.querySelector('strong.crumb');
  const totals = document.getElementById('workTotals'); const settings = document.getElementById('settingsBtn');
  const ok = [last.textContent === 'Photos from the summer holiday 2024',
    last.scrollWidth <= last.clientWidth + 1 && within(last.getBoundingClientRect(), crumbs.getBoundingClientRect()) && within(crumbs.getBoundingClientRect(), view),
    totals.textContent.length > 0 && totals.scrollWidth <= totals.clientWidth + 1 && within(totals.getBoundingClientRect(), view),
    document.querySelector('#rescanBtn span').getClientRects().length === 1,
    (settings.scrollIntoView({ block: 'nearest' }), within(settings.getBoundingClientRect(), view))];
  return ok.join(' ');"
glyphs="const c = document.createElement('canvas'); c.width = 40; c.height = 40; const g = c.getContext('2d');
  const draw = (ch) => { g.clearRect(0, 0, 40, 40); g.font = '28px ' + getComputedStyle(document.body).fontFamily; g.fillText(ch, 4, 32); return Array.from(g.getImageData(0, 0, 40, 40).data).join(); };
  const chars = document.documentElement.lang === 'ja' ? ['日', 'す', 'の'] : ['设', '置', '盘'];
  return new Set(chars.map(draw)).size === chars.length && draw(chars[0]) !== draw('');"
for lang in ko en ja zh es pt fr de; do
  js "localStorage.setItem('zelto.lang', '$lang'); location.reload(); return 1" >/dev/null
  poll 20 is "return document.documentElement.lang + (document.getElementById('langCode').textContent ? '+' : '')" "\"$lang+\""
  open_root "$deep"
  poll 30 on_map
  fits=$(js "$measure")
  check "$lang: the last crumb whole, the totals, one-line rescan, Settings in view ($fits)" \
    "$([[ $fits == '"true true true true true"' ]]; echo $?)"
  if [[ $lang == ja || $lang == zh ]]; then
    check "$lang: text is drawn in real glyphs" "$([[ $(js "$glyphs") == true ]]; echo $?)"
  fi
  shot "$artifacts/workspace-$lang.png"
done

# A root deleted after its scan, opened again from the cache: the panel says why its
# files cannot be listed instead of loading for good.
open_root "$work/gone"
poll 30 on_map
check "the folder is mapped" $?
rm -rf "$work/gone"
js "localStorage.setItem('zelto.lang', 'en'); location.reload(); return 1" >/dev/null
poll 20 is "return document.documentElement.lang" '"en"'
open_root "$work/gone"
poll 30 on_map
check "the gone folder's map comes from the cache" $?
poll 15 is "return (document.querySelector('#panel .inspector .error')?.textContent ?? '').length > 0" true
check "the panel of the unlistable root shows its error: $(js "return document.querySelector('#panel .inspector')?.textContent ?? ''")" $?
shot "$artifacts/unlistable-root.png"
stop_app

finish
