#!/usr/bin/env bash
# Runs under Xvfb: the duplicates dialog in the application's real window (the driven build),
# with real clicks. A mapped fixture holds one folder twice; the search finds the pair, the
# second copy is kept, the plan review runs the move of the first into the holding folder of
# a private home, and Undo in the toast brings it back byte for byte.
#   dup_window_test.sh DRIVEN_BINARY ARTIFACT_DIR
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
log="$artifacts/dup_window.log"
: >"$log"
export ZELTO_TEST_DRIVER="$work/driver.sock"
# shellcheck source=driver_lib.sh
source "$here/driver_lib.sh"


# The smallest size the dialog offers is 64 MiB: sparse files but for two random stretches.
disk="$work/disk"
mkdir -p "$disk/films" "$disk/backup" "$work/home"
head -c 8192 /dev/urandom >"$work/head"
for d in films backup; do
  truncate -s 64M "$disk/$d/movie.mkv"
  dd if="$work/head" of="$disk/$d/movie.mkv" conv=notrunc status=none
  dd if="$work/head" of="$disk/$d/movie.mkv" bs=1M seek=40 conv=notrunc status=none
done
before=$(digest "$disk")

start_app "$work/data" "$work/home" "$log"
require "the window appears" $?
poll 30 page_up
check "the page is up" $?
open_root "$disk"
poll 30 on_map
check "the fixture is mapped" $?

click_el '#dupBtn'
poll 10 is "return !!document.querySelector('#dlg[open] #dupMin')" true
check "the duplicates dialog opens" $?
click_el '#dupFind'
poll 60 is "return document.querySelectorAll('#dlg [data-pick]').length" 1
check "the search finds the pair" $?
keep=$(quoted "$disk/backup")
check "the copies are listed shortest path first" \
  "$(is "return [...document.querySelectorAll('input[name=\"dupKeep0\"] + .mono')].map((e) => e.textContent).join('|')" \
    "$(quoted "$disk/films|$disk/backup")"; echo $?)"
click_el '[data-pick="0"]'
click_el 'input[name="dupKeep0"][value="1"]'
poll 10 is "return !document.getElementById('dupMove').disabled && document.querySelector('input[name=\"dupKeep0\"]:checked').value" '"1"'
check "the pick and its kept copy enable the move" $?
shot "$artifacts/dup-picked.png"
click_el '#dupMove'
poll 60 is "return document.querySelector('#dlg[open] .op-path code')?.title ?? ''" "$(quoted "$disk/films")"
check "the plan review moves the other copy" $?
check "the kept copy is not in the plan" \
  "$(is "return [...document.querySelectorAll('#dlg .op-path code')].some((c) => c.title === $keep)" false; echo $?)"
shot "$artifacts/dup-plan.png"
click_el '#planRun'
poll 60 is "return !document.getElementById('dlg').open && !!document.querySelector('#toast:not([hidden]) .toast-act')" true
check "the run ends with a toast that offers Undo" $?
# The page runs in Korean, so the holding folder has the Korean name.
held=$(find "$work/home/젤토 보관함/duplicates" -name movie.mkv 2>/dev/null | head -1)
check "the copy is held in the private home ($held)" "$([[ ! -e $disk/films && -f $held ]]; echo $?)"
click_el '#toast .toast-act'
poll 60 is "return !!document.querySelector('#toast:not([hidden])') && !document.querySelector('#toast .toast-act')" true
check "Undo ends with its own toast" $?
check "the fixture is back byte for byte" "$([[ $(digest "$disk") == "$before" ]]; echo $?)"
stop_app
finish
