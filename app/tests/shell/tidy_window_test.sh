#!/usr/bin/env bash
# Runs under Xvfb: tidying in the application's real window (the driven build: the real
# program plus a socket to read the page), with real clicks and keys and GTK's own folder
# chooser. A mapped folder is moved elsewhere, found in the history and undone byte for
# byte, then renamed; an unfinished step left in the journal opens the recovery dialog at
# start, is rolled back, and the next start opens nothing.
#   tidy_window_test.sh DRIVEN_BINARY ARTIFACT_DIR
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
log="$artifacts/tidy_window.log"
: >"$log"
export ZELTO_TEST_DRIVER="$work/driver.sock"
# shellcheck source=driver_lib.sh
source "$here/driver_lib.sh"

# chooser: the window id of a file chooser the program shows besides its main window.
chooser() {
  local w
  for w in $(xdotool search --onlyvisible --pid "${pids[-1]}" --name '.' 2>/dev/null); do
    [[ $w != "$win" ]] && { echo "$w"; return 0; }
  done
  return 1
}
a11y() { /usr/bin/python3 "$here/a11y.py" "$@"; }

disk="$work/disk"
album="$disk/Music/Album"
dest="$work/Archive"
mkdir -p "$album" "$disk/Projects/site" "$dest" "$work/home"
for i in 1 2 3 4 5; do head -c $((300000 + i * 777)) /dev/urandom >"$album/0$i - Track.mp3"; done
printf '{"name":"site"}\n' >"$disk/Projects/site/package.json"

start_app "$work/data" "$work/home" "$log"
require "the window appears" $?
poll 30 page_up
check "the page is up" $?
open_root "$disk"
poll 30 on_map
check "the fixture is mapped" $?

# The music panel's folder, then Relocate, Move, a destination from GTK's folder chooser
# (its location put into the chooser's field), the check, Run.
selected() { js "return document.querySelector('#panel .frow.is-on')?.dataset.path ?? ''"; }
click_el '.side-cat[data-cat="music"]'
poll 10 is "return (document.querySelector('#panel .frow.is-on')?.dataset.path ?? '').startsWith($(quoted "$disk/"))" true
check "the music panel shows a folder of the fixture" $?
folder=$(selected | python3 -c 'import json, sys; print(json.load(sys.stdin))')
name=${folder##*/}
before=$(digest "$folder")
check "the album is inside it ($folder)" "$([[ $album == "$folder" || $album == "$folder"/* ]]; echo $?)"
click_el '#folderBar [data-act="relocate"]'
poll 10 is "return !!document.querySelector('#dlg[open] .modes')" true
check "the relocate dialog opens" $?
click_el '[data-mode="move"]'
poll 10 is "return document.querySelector('[data-mode=\"move\"]').getAttribute('aria-checked')" '"true"'
check "Move is chosen" $?
click_el '#relPick'
poll 20 chooser
check "GTK's folder chooser opens" $?
# "/" opens the chooser's location field; the path goes in whole, since typed key by key it
# races the field's completion, and a real key after it lets the chooser take it.
xdotool key slash 2>/dev/null
poll 10 a11y fill "$dest/x"
check "the chooser takes the destination" $?
xdotool key End BackSpace 2>/dev/null
xdotool key Return 2>/dev/null
poll 30 is "return !!document.querySelector('#relCheck .check.ok') && !document.getElementById('relRun').disabled" true
check "the destination is checked: $(js "return document.getElementById('relCheck').textContent")" $?
check "it is the chosen folder ($(js "return document.getElementById('relDst').textContent"))" \
  "$(is "return document.getElementById('relDst').textContent" "$(quoted "$dest/$name")"; echo $?)"
shot "$artifacts/tidy-relocate.png"
click_el '#relRun'
poll 30 is "return !document.getElementById('dlg').open && !!document.querySelector('#toast:not([hidden]) .toast-act')" true
check "the run ends with a toast that offers Undo" $?
check "the folder is at its new place" "$([[ ! -e $folder && $(digest "$dest/$name") == "$before" ]]; echo $?)"

# The history lists the plan; its Undo puts the folder back.
click_el '#historyBtn'
poll 15 is "return document.querySelector('ol.history > li:first-child .op-path code')?.title ?? ''" "$(quoted "$folder")"
check "the history lists the move first" $?
shot "$artifacts/tidy-history.png"
click_el 'ol.history > li:first-child [data-undo]'
poll 30 is "return !!document.querySelector('ol.history > li:first-child .op-done')" true
check "the history shows it undone" $?
check "the folder is back byte for byte" "$([[ ! -e $dest/$name && $(digest "$folder") == "$before" ]]; echo $?)"
click_el '#dlg > footer [data-close]'

# Rename the same folder: the name typed over the selected one, Enter runs it. While it
# was away its category left the map, so the music panel is chosen again.
poll 30 is "return !document.getElementById('dlg').open && !!document.querySelector('.side-cat[data-cat=\"music\"]')" true
check "the music category is back after the refresh" $?
click_el '.side-cat[data-cat="music"]'
poll 10 is "return document.querySelector('#panel .frow.is-on')?.dataset.path ?? ''" "$(quoted "$folder")"
check "the folder is selected again" $?
click_el '#folderBar [data-act="rename"]'
poll 10 is "return document.activeElement?.id ?? ''" '"renName"'
check "the rename field has the focus" $?
xdotool type --delay 20 "$name 2024" 2>/dev/null
poll 20 is "return !!document.querySelector('#renCheck .check.ok') && !document.getElementById('renRun').disabled" true
check "the new name is checked" $?
xdotool key Return 2>/dev/null
poll 30 is "return !document.getElementById('dlg').open" true
check "the rename runs from the keyboard" $?
check "the folder has its new name" "$([[ ! -e $folder && $(digest "$folder 2024") == "$before" ]]; echo $?)"
stop_app

# An unfinished plan in the journal: a rename that reached the disk before its "done" line
# and one that never started.
mkdir -p "$work/crash/new-name" "$work/crash/untouched"
printf 'kept\n' >"$work/crash/new-name/a.txt"
line() {
  printf '{"plan_id":"pln_crashed","seq":%d,"op":{"op":"rename","src":%s,"new_name":"%s"},"phase":"begin","at":1700000000}\n' \
    "$1" "$(quoted "$2")" "$3"
}
{ line 0 "$work/crash/old-name" new-name; line 1 "$work/crash/untouched" never; } >>"$work/data/journal/journal.jsonl"
start_app "$work/data" "$work/home" "$log"
poll 30 is "return !!document.querySelector('#dlg[open] #recBack')" true
check "the recovery dialog opens at start" $?
check "a finished step can be kept" "$(is "return !!document.getElementById('recKeep')" true; echo $?)"
shot "$artifacts/tidy-recovery.png"
click_el '#recBack'
poll 30 is "return !document.getElementById('dlg').open && !!document.querySelector('#toast:not([hidden])')" true
check "Roll back closes it with a report" $?
check "the finished rename is rolled back" "$([[ -e $work/crash/old-name/a.txt && ! -e $work/crash/new-name ]]; echo $?)"
stop_app

start_app "$work/data" "$work/home" "$log"
poll 30 page_up
check "the page is up again" $?
# What the page asked at start is answered once the same question of ours is.
check "nothing is left to recover" "$(is "return await window.__ZELTO__.invoke('recover_list')" '[]'; echo $?)"
check "and no dialog opens" "$(is "await new Promise((r) => setTimeout(r, 0)); return document.getElementById('dlg').open" false; echo $?)"
stop_app

finish
