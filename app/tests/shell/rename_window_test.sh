#!/usr/bin/env bash
# Runs under Xvfb: batch renaming in the application's real window (the driven build: the
# real program plus a socket to read the page), with real clicks. A folder of tagged MP3s
# (the renamer's fixtures, made by lame and id3v2) is mapped; its music folder's Rename
# files action previews names from the tags, the plan review runs them into the folders
# the rule names, and the toast's Undo puts every file back byte for byte.
#   rename_window_test.sh DRIVEN_BINARY MAKE_FIXTURES FIXTURE_DIR ARTIFACT_DIR
set -uo pipefail
desktop=$1
make_fixtures=$2
fixtures=$3
artifacts=$4
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=window_lib.sh
source "$here/window_lib.sh"
own_bus "$0" "$@"
mkdir -p "$artifacts"
work=$(mktemp -d)
trap cleanup EXIT
log="$artifacts/rename_window.log"
: >"$log"
export ZELTO_TEST_DRIVER="$work/driver.sock"
# shellcheck source=driver_lib.sh
source "$here/driver_lib.sh"

sum() { sha256sum <"$1" | cut -d' ' -f1; }
# tree DIR: every file and folder below DIR, one per line.
tree() { (cd "$1" && find . -mindepth 1 | sort); }

"$make_fixtures" "$fixtures"
check "the fixtures are made" $?
music="$work/disk/Music"
mkdir -p "$music" "$work/home"
cp "$fixtures/song.mp3" "$fixtures/blank-title.mp3" "$fixtures/01 - Artist - Song.mp3" "$music/"
listing=$(tree "$music")
song=$(sum "$music/song.mp3")
blank=$(sum "$music/blank-title.mp3")
untagged=$(sum "$music/01 - Artist - Song.mp3")

start_app "$work/data" "$work/home" "$log"
require "the window appears" $?
poll 30 page_up
check "the page is up" $?
open_root "$work/disk"
poll 30 on_map
check "the fixture is mapped" $?

click_el '.side-cat[data-cat="music"]'
poll 10 is "return document.querySelector('#panel .frow.is-on')?.dataset.path ?? ''" "$(quoted "$music")"
check "the music folder is the panel's folder" $?
click_el '#folderBar [data-act="batch-rename"]'
poll 30 is "return !!document.querySelector('#dlg[open] #brOut .check.ok')" true
check "the batch rename dialog previews" $?
check "the music rule is filled in" \
  "$(is "return document.getElementById('brTpl').value" '"{artist}/{album}/{track:2} {song}.{ext}"'; echo $?)"
ops="return [...document.querySelectorAll('#brOut .ops li .op-path code:last-child')].map((c) => c.textContent)"
expected_ops="[\"→ $music/Artist/Album/03 V1 Song.mp3\", \"→ $music/Artist/Album/03 Song.mp3\"]"
check "the names come from the tags ($(js "$ops"))" "$(is "$ops" "$expected_ops"; echo $?)"
check "the untagged album is a problem" \
  "$([[ $(js "return document.querySelector('#brOut .check.bad')?.textContent ?? ''") == *'01 - Artist - Song.mp3'*'{album}'* ]]; echo $?)"
check "a preview changes nothing" "$([[ $(tree "$music") == "$listing" ]]; echo $?)"
shot "$artifacts/rename-preview.png"

# Off the folder bar's buttons first: a tooltip one of them left may cover the dialog's.
hover_el '#dlg > header h3'
press_el '#brPlan'
poll 10 is "return document.querySelectorAll('#dlg[open] .plan-review > li').length" 2
check "the plan review lists both renames" $?
shot "$artifacts/rename-plan.png"
press_el '#planRun'
poll 30 is "return !document.getElementById('dlg').open && !!document.querySelector('#toast:not([hidden]) .toast-act')" true
check "the run ends with a toast that offers Undo" $?
album="$music/Artist/Album"
check "the files have their new names and folders, bytes unchanged" \
  "$([[ $(sum "$album/03 Song.mp3") == "$song" && $(sum "$album/03 V1 Song.mp3") == "$blank" &&
        $(sum "$music/01 - Artist - Song.mp3") == "$untagged" && ! -e $music/song.mp3 &&
        ! -e $music/blank-title.mp3 ]]; echo $?)"

press_el '#toast .toast-act'
# The undo's report, in the page's language: two steps reversed.
undone="return await window.__ZELTO__.invoke('tr_count', { lang: document.documentElement.lang, id: 'plan-undone', count: 2 }) === document.querySelector('#toast:not([hidden])')?.textContent"
poll 30 is "$undone" true
check "the undo reports two steps reversed: $(js "return document.getElementById('toast').textContent")" $?
check "every file is back byte for byte and the made folders are gone ($(tree "$music" | tr '\n' ' '))" \
  "$([[ $(tree "$music") == "$listing" && $(sum "$music/song.mp3") == "$song" &&
        $(sum "$music/blank-title.mp3") == "$blank" ]]; echo $?)"
stop_app
finish
