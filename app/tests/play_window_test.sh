#!/usr/bin/env bash
# Runs under xvfb-run: the player helper with Debian's libmpv (linked beside the build's
# executable) opens its window, titled by the file, shows the video and quits on "q"; a
# file of random bytes ends with exit 4 and its one line.
#   play_window_test.sh DESKTOP ARTIFACT_DIR
set -uo pipefail
desktop=$1 artifacts=$2
mkdir -p "$artifacts"
work=$(mktemp -d)
player=""
trap '[[ -n $player ]] && kill "$player" 2>/dev/null; rm -rf "$work"' EXIT
failures=0
check() {  # check NAME CONDITION-EXIT-CODE
  if [[ $2 -eq 0 ]]; then echo "ok   $1"; else echo "FAIL $1"; failures=$((failures + 1)); fi
}
poll() {  # poll SECONDS COMMAND...
  local end=$((SECONDS + $1)); shift
  until "$@"; do ((SECONDS < end)) || return 1; sleep 0.1; done
}
if [[ ! -e "$(dirname "$desktop")/mpv/libmpv.so.2" ]]; then
  echo "skipped: no libmpv beside $desktop (install libmpv2)"
  exit 77
fi
unset ZELTO_LIBMPV

# Eight seconds of one colour, so that the shown frame is easy to recognise.
colour='#d02090'
ffmpeg -v error -nostdin -y -f lavfi -i "color=c=0xd02090:size=320x240:rate=25" -f lavfi -i sine \
  -t 8 -c:v libvpx-vp9 -c:a libopus -pix_fmt yuv420p "$work/t.webm"
check "the fixture is made" $?

"$desktop" --play "$work/t.webm" 2>"$work/err" &
player=$!
# xdotool matches names by the locale's rules; xwininfo lists them as they are.
window() { win=$(xwininfo -root -tree 2>/dev/null | awk '/"t\.webm — Zelto"/ {print $1; exit}'); [[ -n $win ]]; }
poll 60 window
check "a window titled \"t.webm — Zelto\" appears" $?
share() {
  import -window "$win" "$work/shot.png" 2>/dev/null &&
    convert "$work/shot.png" -alpha off -fuzz 8% -fill black +opaque "$colour" -fill white \
      -opaque "$colour" -format '%[fx:mean]' info: 2>/dev/null
}
shows_video() { awk -v s="$(share)" 'BEGIN { exit !(s != "" && s >= 0.5) }'; }
if [[ -n ${win:-} ]]; then
  poll 30 shows_video
  check "the window shows the video's frames" $?
  cp "$work/shot.png" "$artifacts/player.png" 2>/dev/null
  xdotool windowfocus --sync "$win" key q 2>/dev/null
fi
ended() { ! kill -0 "$player" 2>/dev/null; }
poll 30 ended
wait "$player"
code=$?
player=""
check "q quits the player with exit 0 (got $code)" "$([[ $code -eq 0 ]]; echo $?)"

head -c 65536 /dev/urandom >"$work/r.mkv"
"$desktop" --play "$work/r.mkv" 2>"$work/err" >/dev/null
code=$?
check "random bytes end with exit 4 (got $code)" "$([[ $code -eq 4 ]]; echo $?)"
grep -q '^play-failed: 영상을 재생하지 못했다: ' "$work/err"
check "and the line \"play-failed: 영상을 재생하지 못했다: …\"" $?

echo "$failures failures"
[[ $failures -eq 0 ]]
