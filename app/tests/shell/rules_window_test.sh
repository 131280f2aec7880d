#!/usr/bin/env bash
# Runs under Xvfb: the classification fixes in the application's real window (the driven
# build), with real clicks and keys. A photo folder of a mapped fixture is fixed to a new
# category typed into the folder fix; after the save the map is drawn again and the folder
# sits in that category, the rules editor lists the folder's rule, and removing the rule
# there gives the folder back to the photos.
#   rules_window_test.sh DRIVEN_BINARY ARTIFACT_DIR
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
log="$artifacts/rules_window.log"
: >"$log"
export ZELTO_TEST_DRIVER="$work/driver.sock"
# shellcheck source=driver_lib.sh
source "$here/driver_lib.sh"

disk="$work/disk"
mkdir -p "$disk/Photos/Trip" "$disk/Photos/Cam" "$disk/Music/Album" "$work/home"
for i in $(seq 1001 1012); do truncate -s 2M "$disk/Photos/Trip/IMG_$i.JPG"; done
for i in $(seq 2001 2004); do truncate -s 1M "$disk/Photos/Cam/IMG_$i.JPG"; done
for i in 01 02 03 04; do truncate -s 3M "$disk/Music/Album/$i - Track $i.mp3"; done

start_app "$work/data" "$work/home" "$log"
require "the window appears" $?
poll 30 page_up
check "the page is up" $?
open_root "$disk"
poll 30 on_map
check "the fixture is mapped" $?

card() { js "return document.querySelector('#panel .card-path')?.textContent ?? ''"; }
# tap SELECTOR: a real click on the element, scrolled into sight first.
tap() {
  js "document.querySelector('$1').scrollIntoView({ block: 'center' }); return 1" >/dev/null
  click_el "$1"
}
tap '.side-cat[data-cat="photo"]'
poll 10 is "return !!document.querySelector('#panel [data-act=\"reclass\"]:not([disabled])')" true
check "the photo panel offers the folder fix" $?
folder=$(card)
check "the panel's folder is a photo folder ($folder)" "$([[ $folder == *'/Photos'* ]]; echo $?)"

tap '#panel [data-act="reclass"]'
poll 10 is "return !!document.querySelector('#dlg[open] #folderTo')" true
check "the folder fix opens" $?
# A select's list is a window of its own: the choice is made in the page, the rest by hand.
js "const s = document.getElementById('folderTo'); s.value = '__new'; s.dispatchEvent(new Event('change')); return 1" >/dev/null
poll 10 is "return !document.getElementById('folderNewWrap').hidden" true
check "a new category asks for its name" $?
tap '#folderNew'
xdotool type --delay 20 'Holiday' 2>/dev/null
poll 10 is "return document.getElementById('folderNew').value" '"Holiday"'
check "the name is typed" $?
shot "$artifacts/rules-folder-fix.png"
tap '#folderSave'
poll 30 is "return !document.getElementById('dlg').open && !!document.querySelector('.side-cat[data-cat=\"u1\"]:not([disabled])')" true
check "the new category has a part of the map" $?
poll 30 on_map
tap '.side-cat[data-cat="u1"]'
poll 10 is "return document.querySelector('#panel .card-path')?.textContent ?? ''" "$folder"
check "the folder moved into the new category" $?
check "the category has the typed name" \
  "$(is "return document.querySelector('.side-cat[data-cat=\"u1\"] .side-cat-name').textContent" '"Holiday"'; echo $?)"
shot "$artifacts/rules-moved.png"

tap '#rulesBtn'
poll 10 is "return !!document.querySelector('#dlg[open] #rulesSave')" true
check "the rules editor opens" $?
check "it lists the new category and the folder's rule" \
  "$(is "return [document.querySelectorAll('#dlg .rules-row').length, document.querySelectorAll('#dlg [data-del-folder]').length].join()" '"1,1"'; echo $?)"
shot "$artifacts/rules-editor.png"
tap '#dlg [data-del-folder="0"]'
poll 10 is "return document.querySelectorAll('#dlg [data-del-folder]').length" 0
check "the rule's row goes" $?
tap '#rulesSave'
poll 30 is "return !document.getElementById('dlg').open && !document.querySelector('.side-cat[data-cat=\"u1\"]:not([disabled])')" true
check "without its rule the new category is empty" $?
poll 30 on_map
tap '.side-cat[data-cat="photo"]'
poll 10 is "return document.querySelector('#panel .card-path')?.textContent ?? ''" "$folder"
check "the folder is a photo folder again" $?
stop_app
finish
