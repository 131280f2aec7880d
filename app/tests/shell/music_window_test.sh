#!/usr/bin/env bash
# Runs under xvfb_session.sh: the music player in the application's real window (the driven
# build: the real program plus a socket to read the page). A track of a folder "Jazz
# Standards" is double-clicked with a real click: the player opens with mood "analog", lists
# the folder, plays, is analysed through WebKitGTK's Web Audio and drawn by one of its
# renderers (WebGL2 at the least tier, there being no GPU); Escape closes it.
#   music_window_test.sh DRIVEN_BINARY ARTIFACT_DIR
set -uo pipefail
desktop=$1
artifacts=$2
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=window_lib.sh
source "$here/window_lib.sh"
if ! command -v sox >/dev/null; then
  echo "skipped: sox is missing"
  exit 77
fi
own_bus "$0" "$@"
mkdir -p "$artifacts"
work=$(mktemp -d)
trap cleanup EXIT
log="$artifacts/music_window.log"
: >"$log"
export ZELTO_TEST_DRIVER="$work/driver.sock"
# shellcheck source=driver_lib.sh
source "$here/driver_lib.sh"

# Three click tracks: a kick on every beat, a snare on 2 and 4.
album="$work/disk/Jazz Standards"
mkdir -p "$album" "$work/home"
beat="$work/beat"
mkdir -p "$beat"
sox -n -r 44100 -c 1 "$beat/k.wav" synth 0.12 sine 100-40 fade 0 0.12 0.1 gain -2 pad 0 0.38
sox -n -r 44100 -c 1 "$beat/s.wav" synth 0.08 whitenoise bandpass 1800 1000h fade 0 0.08 0.07 gain -4 pad 0 0.42
sox -m "$beat/k.wav" "$beat/s.wav" "$beat/ks.wav"
sox "$beat/k.wav" "$beat/ks.wav" "$beat/k.wav" "$beat/ks.wav" "$beat/bar.wav"
for name in "01 Blue in Green" "02 So What" "03 Freddie"; do
  sox "$beat/bar.wav" "$album/$name.wav" repeat 14
done
check "the tracks are made" "$([[ -s "$album/03 Freddie.wav" ]]; echo $?)"

start_app "$work/data" "$work/home" "$log"
require "the window appears" $?
poll 30 is "return document.getElementById('langCode').textContent.length > 0" true
check "the page is up" $?
open_root "$album"
poll 30 on_map
check "the folder is mapped" $?
row="tr[data-entry=$(quoted "$album/02 So What.wav")]"
poll 20 is "return !!document.querySelector('$row')" true
check "the file table lists the track" $?
el_middle "$row" && xdotool mousemove --window "$win" "$x" "$y" click --repeat 2 --delay 80 1 2>/dev/null
poll 15 is "return !!document.querySelector('.mu-root')" true
check "a double click opens the player" $?
check "its mood is analog" "$(is "return document.querySelector('.mu-root').dataset.mood" '"analog"'; echo $?)"
check "it lists the three tracks" "$(is "return document.querySelectorAll('.mu-row').length" 3; echo $?)"
poll 30 is "return document.querySelector('.mu-root').dataset.playing" '"true"'
check "the track plays" $?
poll 30 is "return Number(document.querySelector('.mu-stage').dataset.level) > 0" true
check "the analysis hears it (analysis: $(js "return document.querySelector('.mu-root').dataset.analysis ?? 'on'"))" $?
mode=$(js "return document.querySelector('.mu-stage').dataset.renderer")
check "the stage draws with $mode" "$([[ $mode == '"webgl2"' || $mode == '"canvas2d"' ]]; echo $?)"
# Xvfb has no GPU: the shell says so and WebGL2 takes the least tier.
if [[ $mode == '"webgl2"' ]]; then
  check "the tier is low" "$(is "return document.querySelector('.mu-stage canvas').dataset.tier" '"low"'; echo $?)"
fi
frames=$(js "return Number(document.querySelector('.mu-stage').dataset.frames)")
poll 20 is "return Number(document.querySelector('.mu-stage').dataset.frames) > ${frames:-0}" true
check "its frame count grows (from $frames)" $?
shot "$artifacts/music-player.png"
click_el '.mu-btn[data-act="next"]'
poll 15 is "return document.querySelector('.mu-sub').textContent" '"3 / 3"'
check "next goes to the third track" $?
xdotool key Escape 2>/dev/null
poll 10 is "return !document.querySelector('.mu-root')" true
check "Escape closes it" $?
check "the focus is back on the row" "$(is "return document.activeElement?.dataset.entry ?? ''" "$(quoted "$album/02 So What.wav")"; echo $?)"
stop_app

finish
