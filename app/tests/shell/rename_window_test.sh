#!/usr/bin/env bash
# Runs under xvfb-run: the batch rename dialog in the application's real window, with real
# keys and clicks. A folder of tagged MP3s (the renamer's fixtures, made by lame and id3v2)
# is mapped, its music folder's Rename files action previews names from the tags.
#   rename_window_test.sh UIDRIVER_BINARY MAKE_FIXTURES FIXTURE_DIR ARTIFACT_DIR
set -uo pipefail
desktop=$1
make_fixtures=$2
fixtures=$3
artifacts=$4
# shellcheck source=window_lib.sh
source "$(dirname "$0")/window_lib.sh"
own_bus "$0" "$@"
need_front_end
mkdir -p "$artifacts"
work=$(mktemp -d)
trap cleanup EXIT
log="$artifacts/rename_window.log"
: >"$log"
"$make_fixtures" "$fixtures"
check "the fixtures are made" $?
music="$work/disk/Music"
mkdir -p "$music" "$work/home"
cp "$fixtures/song.mp3" "$fixtures/blank-title.mp3" "$fixtures/01 - Artist - Song.mp3" "$music/"

cat "$(dirname "$0")/driver_lib.js" "$(dirname "$0")/rename_driver.js" >"$work/driver.js"
export ZELTO_DRIVER_JS="$work/driver.js" ZELTO_TEST_FOLDER="$work/disk"
export ZELTO_TEST_STEPS="$work/steps" ZELTO_TEST_REPORT="$work/report.json"
: >"$ZELTO_TEST_STEPS"
start_app "$work/data" "$work/home" "$log"
check "the window appears" $?
walk_steps 150 "$artifacts"
check "the page walked the dialog" $?
cp "$ZELTO_TEST_REPORT" "$artifacts/rename-report.json" 2>/dev/null
check "no error in the page ($(field error))" "$([[ $(field error) == null ]]; echo $?)"
check "the music folder is chosen ($(field folder))" "$([[ $(field folder) == "\"$music\"" ]]; echo $?)"
check "the music rule is filled in ($(field preview.rule))" \
  "$([[ $(field preview.rule) == '"{artist}/{album}/{track:2} {song}.{ext}"' ]]; echo $?)"
expected_ops="[\"→ $music/Artist/Album/03 V1 Song.mp3\", \"→ $music/Artist/Album/03 Song.mp3\"]"
check "the names come from the tags ($(field preview.ops))" "$([[ $(field preview.ops) == "$expected_ops" ]]; echo $?)"
check "the untagged album is a problem ($(field preview.problems))" \
  "$([[ $(field preview.problems) == *'01 - Artist - Song.mp3'*'{album}'* ]]; echo $?)"
check "the plan can be reviewed" "$([[ $(field preview.planEnabled) == true ]]; echo $?)"
check "nothing changed on disk" \
  "$([[ $(ls "$music" | tr '\n' '|') == '01 - Artist - Song.mp3|blank-title.mp3|song.mp3|' ]]; echo $?)"
stop_app
finish
