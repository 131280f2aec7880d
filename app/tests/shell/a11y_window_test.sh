#!/usr/bin/env bash
# Runs under Xvfb: what a screen reader finds in the application's real window, read through
# its accessibility tree (AT-SPI): after a scan some element has the keyboard focus, and the
# relocate dialog's modes are one named group of radio buttons.
#   a11y_window_test.sh DRIVEN_BINARY ARTIFACT_DIR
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
log="$artifacts/a11y_window.log"
: >"$log"
export ZELTO_TEST_DRIVER="$work/driver.sock"
# shellcheck source=driver_lib.sh
source "$here/driver_lib.sh"
a11y() { /usr/bin/python3 "$here/a11y.py" "$@"; }

disk="$work/disk"
mkdir -p "$disk/Music/Album" "$disk/Docs" "$work/home"
for i in 1 2 3 4; do truncate -s 3M "$disk/Music/Album/0$i - Track.mp3"; done
echo note >"$disk/Docs/a.txt"

start_app "$work/data" "$work/home" "$log"
require "the window appears" $?
poll 30 page_up
check "the page is up" $?
xdotool windowfocus --sync "$win" 2>/dev/null
open_root "$disk"
poll 30 on_map
check "the fixture is mapped" $?

# The page has put the focus somewhere after the scan; the reader sees the same element.
page_focus() { is "return document.activeElement !== document.body && !!document.activeElement" true; }
poll 10 page_focus
check "the page has a focused element after the scan ($(js "return document.activeElement?.id ?? ''"))" $?
focused=""
reader_focus() { focused=$(a11y focused) && [[ -n ${focused#*$'\t'} ]]; }
poll 20 reader_focus
check "the reader finds a focused element with a name after the scan ($focused)" $?

click_el '.side-cat[data-cat="music"]'
poll 10 is "return !!document.querySelector('#panel .frow.is-on')" true
check "the music panel shows a folder" $?
click_el '#folderBar [data-act="relocate"]'
poll 10 is "return !!document.querySelector('#dlg[open] .modes')" true
check "the relocate dialog opens" $?
groups=""
reader_radios() { groups=$(a11y radios) && [[ -n $groups ]]; }
poll 20 reader_radios
check "the reader finds radio buttons (${groups//$'\t'/ | })" $?
count=$(wc -l <<<"$groups")
name=$(awk -F'\t' 'NR == 1 { print $2 }' <<<"$groups")
radios=$(awk -F'\t' 'NR == 1 { print $3 }' <<<"$groups")
check "the relocate modes are one group ($count holder)" "$([[ $count -eq 1 ]]; echo $?)"
check "the group has a name ($name)" "$([[ -n $name ]]; echo $?)"
check "the group holds every mode ($radios)" "$([[ ${radios:-0} -ge 4 ]]; echo $?)"
shot "$artifacts/a11y-relocate.png"
stop_app
finish
