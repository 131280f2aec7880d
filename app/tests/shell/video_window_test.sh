#!/usr/bin/env bash
# Runs under xvfb-run: in the application's real window, a WebM of the mapped folder plays
# in the video viewer with its SRT cue over it, and an MPEG-4 Part 2 Matroska, which the
# page cannot play, is handed to the player helper, whose libmpv window opens.
#   video_window_test.sh DESKTOP_BINARY ARTIFACT_DIR
set -uo pipefail
desktop=$1
artifacts=$2
# shellcheck source=window_lib.sh
source "$(dirname "$0")/window_lib.sh"
if [[ ! -e "$(dirname "$desktop")/mpv/libmpv.so.2" ]]; then
  echo "skipped: no libmpv beside $desktop (install libmpv2)"
  exit 77
fi
own_bus "$0" "$@"
mkdir -p "$artifacts"
work=$(mktemp -d)
trap cleanup EXIT
log="$artifacts/video_window.log"
: >"$log"
unset ZELTO_LIBMPV

# Two pictures of one colour mark the file table's first rows; the video is of another.
marker='#ff00ff'
frame='#e0e000'
clips="$work/disk/Clips"
mkdir -p "$clips" "$work/home"
convert -size 64x64 "xc:$marker" "$clips/a.png"
cp "$clips/a.png" "$clips/a2.png"
ffmpeg -v error -nostdin -y -f lavfi -i "color=c=0xe0e000:size=640x360:rate=25" -f lavfi -i sine \
  -t 8 -c:v libvpx-vp9 -c:a libopus -pix_fmt yuv420p "$clips/b.webm"
printf '1\n00:00:00,000 --> 00:00:07,500\n██████████\n' >"$clips/b.srt"
ffmpeg -v error -nostdin -y -f lavfi -i "color=c=0xe0e000:size=320x240:rate=25" -t 2 -c:v mpeg4 \
  "$clips/c.mkv"
check "the fixtures are made" "$([[ -s $clips/b.webm && -s $clips/c.mkv ]]; echo $?)"

start_app "$work/data" "$work/home" "$log"
require "the window appears" $?
ready() {
  shot "$work/now.png" && shows_page "$work/now.png" && has "$work/now.png" "$korean" 0.00001 "$bar" &&
    [[ -n $(centre "$work/now.png" "$(colour_of accent)" "$below_bar") ]]
}
colour_of() {
  sed -n '/^:root {/,/^}/p' "${ZELTO_SOURCE_DIR:-$(dirname "$0")/../../..}/ui/src/styles/theme.css" |
    sed -n "s/^ *--$1: *\(#[0-9a-fA-F]*\);.*/\1/p"
}
poll 30 ready
check "the home screen is up" $?
read -r bx by <<<"$(centre "$work/now.png" "$(colour_of accent)" "$below_bar")"
if [[ -n ${bx:-} ]]; then
  click $((bx / 3)) "$by"
  sleep 0.3
  xdotool key ctrl+a 2>/dev/null
  xdotool type --delay 20 "$clips" 2>/dev/null
  xdotool key Return 2>/dev/null
fi

# The folder has no subfolders, so the workspace shows its file table, the two marker
# pictures in its first two rows.
markers() {
  shot "$work/now.png" || return 1
  convert "$work/now.png" -alpha off -fuzz 2% -fill black +opaque "$marker" -fill white -opaque "$marker" \
    -define connected-components:verbose=true -connected-components 8 null: 2>/dev/null |
    awk '$1 ~ /^[0-9]+:$/ && $NF !~ /[(]0,0,0[)]|gray[(]0[)]|black/ && $4 + 0 >= 200 {
           split($2, g, /[x+]/); print g[3] + int(g[1] / 2), g[4] + int(g[2] / 2) }' | sort -n -k2 >"$work/markers"
  [[ $(wc -l <"$work/markers") -ge 2 ]]
}
poll 45 markers
check "the file table shows the marker pictures" $?
cp "$work/now.png" "$artifacts/video-workspace.png"
read -r mx y1 <<<"$(sed -n 1p "$work/markers")"
read -r _ y2 <<<"$(sed -n 2p "$work/markers")"
pitch=$(( ${y2:-0} - ${y1:-0} ))
check "the rows are a pitch apart ($pitch px)" "$([[ $pitch -gt 10 && $pitch -lt 80 ]]; echo $?)"
# Rows in name order: a.png, a2.png, b.srt, b.webm, c.mkv.
open_row() {
  xdotool mousemove --window "$win" "$((mx + 60))" "$1" click --repeat 2 --delay 120 1 2>/dev/null
}
open_row $((y2 + 2 * pitch))

# The video's frame fills the stage, and the cue's white bar lies over it.
playing() { shot "$work/now.png" && has "$work/now.png" "$frame" 0.15; }
poll 45 playing
check "the WebM plays in the video viewer" $?
cue() {
  shot "$work/now.png" || return 1
  read -r _ _ area <<<"$(patch "$work/now.png" '#ffffff')"
  [[ ${area:-0} -ge 1500 ]]
}
poll 30 cue
check "its SRT cue is shown over the video (${area:-0} px)" $?
cp "$work/now.png" "$artifacts/video-viewer.png"

xdotool key Escape 2>/dev/null
closed() { shot "$work/now.png" && ! has "$work/now.png" "$frame" 0.05; }
poll 15 closed
check "Escape closes the viewer" $?

# The page cannot decode MPEG-4 Part 2: the viewer hands the file to the player helper.
open_row $((y2 + 3 * pitch))
player() { pwin=$(xwininfo -root -tree 2>/dev/null | awk '/"c\.mkv — Zelto"/ {print $1; exit}'); [[ -n $pwin ]]; }
poll 60 player
check "the MPEG-4 Matroska opens in the player's window" $?
shot "$work/now.png" && cp "$work/now.png" "$artifacts/video-handed-over.png"
if [[ -n ${pwin:-} ]]; then
  import -window "$pwin" "$artifacts/video-player.png" 2>/dev/null
  xdotool windowfocus --sync "$pwin" key q 2>/dev/null
  gone() { ! xwininfo -root -tree 2>/dev/null | grep -q '"c\.mkv — Zelto"'; }
  poll 30 gone
  check "q closes the player" $?
fi
stop_app

finish
