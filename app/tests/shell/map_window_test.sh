#!/usr/bin/env bash
# Runs under xvfb-run: a fixture folder is typed into the home screen's folder field of the
# application's real window and mapped; the workspace's screenshot is kept, its ring chart
# has to show the theme's colours of the fixture's categories, and its category panel the
# clue chips in the page's language.
#   map_window_test.sh DESKTOP_BINARY ARTIFACT_DIR
set -uo pipefail
desktop=$1
artifacts=$2
# shellcheck source=window_lib.sh
source "$(dirname "$0")/window_lib.sh"
own_bus "$0" "$@"
mkdir -p "$artifacts"
work=$(mktemp -d)
trap cleanup EXIT
log="$artifacts/map_window.log"
: >"$log"
theme="${ZELTO_SOURCE_DIR:-$(dirname "$0")/../../..}/ui/src/styles/theme.css"

# colour NAME [BLOCK]: a variable of the light theme (the one an Xvfb session gets), or of
# the theme whose block starts with BLOCK.
colour() {
  sed -n "/^${2:-:root} {/,/^}/p" "$theme" | sed -n "s/^ *--$1: *\(#[0-9a-fA-F]*\);.*/\1/p"
}
dark() { colour "$1" 'html\[data-theme="dark"\]'; }
accent=$(colour accent)
music=$(colour c-music)
photo=$(colour c-photo)
dev=$(colour c-dev)
game=$(colour c-game)
check "the theme names the colours ($accent $music $photo $dev $game)" \
  "$([[ -n $accent && -n $music && -n $photo && -n $dev && -n $game ]]; echo $?)"

# An album, a camera's photos and a project, of a few MiB each (sparse) so that every
# category gets a visible part of the ring.
disk="$work/disk"
mkdir -p "$disk/Music/Album" "$disk/Photos/DCIM/100CANON" "$disk/Projects/webapp/src" \
  "$disk/Projects/webapp/.git/objects/pack" "$work/home"
for i in 01 02 03 04 05 06; do truncate -s 3M "$disk/Music/Album/$i - Track $i.mp3"; done
for i in $(seq 1001 1012); do truncate -s 1500K "$disk/Photos/DCIM/100CANON/IMG_$i.JPG"; done
printf '{"name":"webapp","version":"1.0.0"}\n' >"$disk/Projects/webapp/package.json"
printf '[core]\n\tbare = false\n' >"$disk/Projects/webapp/.git/config"
for f in main app view store; do printf 'export const %s = 1;\n' "$f" >"$disk/Projects/webapp/src/$f.ts"; done
truncate -s 14M "$disk/Projects/webapp/.git/objects/pack/pack-1.pack"

# The workspace is up when the sample disc of the home screen (which has every category,
# the game colour among them) is gone and the fixture's colours are there.
on_workspace() {
  shot "$work/now.png" && shows_page "$work/now.png" && ! has "$work/now.png" "$game" 0.001 "$beside_side_bar" &&
    has "$work/now.png" "$music" 0.002
}

start_app "$work/data" "$work/home" "$log"
require "the window appears" $?
# The field is filled in once the texts are there, and the flag comes with the texts.
ready() {
  shot "$work/now.png" && shows_page "$work/now.png" && has "$work/now.png" "$korean" 0.00001 "$bar" &&
    [[ -n $(centre "$work/now.png" "$accent" "$below_bar") ]]
}
poll 30 ready
check "the home screen shows its map button" $?
cp "$work/now.png" "$artifacts/map-home.png"

# The largest patch of the accent colour is the map button; the folder field lies on the
# same line, left of it.
read -r bx by <<<"$(centre "$work/now.png" "$accent" "$below_bar")"
if [[ -n ${bx:-} ]]; then
  click $((bx / 3)) "$by"
  sleep 0.3
  xdotool key ctrl+a 2>/dev/null
  xdotool type --delay 20 "$disk" 2>/dev/null
  xdotool key Return 2>/dev/null
fi
poll 45 on_workspace
check "the fixture's map reaches the workspace" $?

# The largest category's panel is open. Its chips are the judge's clues shown in the page's
# language, read as a screen reader reads them: the album's kind in Korean, then the
# folder's own name and its sub-folder's, which are names and stay as they are.
a11y() { /usr/bin/python3 "$(dirname "$0")/a11y.py" "$@"; }
ko="${ZELTO_SOURCE_DIR:-$(dirname "$0")/../../..}/i18n/locales/ko/main.ftl"
ko_text() { sed -n "s/^$1 = //p" "$ko"; }
chips_read() { [[ "$(a11y described "$(ko_text clue-fix-tip)" | paste -sd'|')" == "$(ko_text mix-audio)|music|album/" ]]; }
poll 15 chips_read
check "the music chips read \"$(a11y described "$(ko_text clue-fix-tip)" | paste -sd' ')\"" $?
a11y names >"$artifacts/workspace-a11y.txt"

# A segment of the ring is thousands of pixels of one colour; the side list's icons and
# the legend's swatches are a few hundred at most. The chart may still be coming in.
segment() { read -r _ _ area <<<"$(patch "$work/now.png" "$1")"; [[ ${area:-0} -ge 2000 ]]; }
drawn() { shot "$work/now.png" && segment "$music" && segment "$photo" && segment "$dev"; }
poll 15 drawn
cp "$work/now.png" "$artifacts/workspace.png"
for name in music photo dev; do
  c=$(colour "c-$name")
  segment "$c"
  check "the ring chart has a $name segment in $c (${area:-0} px)" $?
done
read -r _ _ area <<<"$(patch "$work/now.png" "$game" "$beside_side_bar")"
check "no game segment, which the fixture lacks (${area:-0} px)" "$([[ ${area:-0} -lt 300 ]]; echo $?)"

# The dark theme, picked from the keyboard: the theme buttons come just before the language
# button, which has the focus once its menu is closed with Escape.
click_on "$work/now.png" "$korean" "$bar"
sleep 0.5
xdotool key Escape 2>/dev/null
sleep 0.3
xdotool key shift+Tab Return 2>/dev/null
music=$(dark c-music) photo=$(dark c-photo) dev=$(dark c-dev) background=$(dark bg)
check "the dark theme names the colours ($music $photo $dev $background)" \
  "$([[ -n $music && -n $photo && -n $dev && -n $background ]]; echo $?)"
dark_drawn() { drawn && has "$work/now.png" "$background" 0.05; }
poll 15 dark_drawn
check "the workspace turns dark" $?
cp "$work/now.png" "$artifacts/workspace-dark.png"
for name in music photo dev; do
  c=$(dark "c-$name")
  segment "$c"
  check "in the dark theme the ring has a $name segment in $c (${area:-0} px)" $?
done
read -r _ _ area <<<"$(patch "$work/now.png" "$(colour c-music)")"
check "no segment keeps the light music colour (${area:-0} px)" "$([[ ${area:-0} -lt 300 ]]; echo $?)"
stop_app

finish
