#!/usr/bin/env bash
# Runs under xvfb-run and testsupport/keyring-session: the real program started with the
# MCP server enabled in its settings serves MCP calls after start-up; its settings' MCP tab,
# opened with real clicks, shows the server on, and a call made with curl appears in the
# tab's activity log.
#   mcp_window_test.sh DESKTOP_BINARY ZELTO_INVOKE ARTIFACT_DIR
set -uo pipefail
desktop=$1
invoke=$2
artifacts=$3
# shellcheck source=window_lib.sh
source "$(dirname "$0")/window_lib.sh"
mkdir -p "$artifacts"
work=$(mktemp -d)
trap cleanup EXIT
log="$artifacts/mcp_window.log"
: >"$log"
theme="${ZELTO_SOURCE_DIR:-$(dirname "$0")/../../..}/ui/src/styles/theme.css"
colour() { sed -n '/^:root {/,/^}/p' "$theme" | sed -n "s/^ *--$1: *\(#[0-9a-fA-F]*\);.*/\1/p"; }
accent=$(colour accent) music=$(colour c-music) game=$(colour c-game) ok=$(colour c-photo)
bad=$(colour c-video)

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
# The settings are written the way the interface writes them; the token goes to the keyring.
"$invoke" --data-dir "$work/data" mcp_save "{\"enabled\":true,\"port\":$port}" >/dev/null
check "the server is enabled in the settings" $?
token=$(secret-tool lookup service app.zelto.zelto account mcp-token)
mcp() {  # mcp JSON: the body of the answer to one JSON-RPC message
  curl -s -m 10 -X POST -H "Authorization: Bearer $token" -H 'Content-Type: application/json' \
    "http://127.0.0.1:$port/mcp" -d "$1"
}
pong() { [[ $(mcp '{"jsonrpc":"2.0","id":1,"method":"ping"}') == '{"id":1,"jsonrpc":"2.0","result":{}}' ]]; }

mkdir -p "$work/disk/Music/Album" "$work/home"
for i in 01 02 03 04; do truncate -s 3M "$work/disk/Music/Album/$i - Track $i.mp3"; done

start_app "$work/data" "$work/home" "$log"
require "the window appears" $?
poll 30 pong
check "zelto_desktop with mcp_enabled answers ping after start-up" $?

# The home screen's texts and its sample disc (every category's colour) are there.
ready() {
  shot "$work/now.png" && shows_page "$work/now.png" && has "$work/now.png" "$korean" 0.00001 "$bar" &&
    has "$work/now.png" "$game" 0.001 && [[ -n $(centre "$work/now.png" "$accent" "$below_bar") ]]
}
poll 30 ready
# The workspace of the fixture has music and no game.
on_workspace() {
  shot "$work/now.png" && shows_page "$work/now.png" && ! has "$work/now.png" "$game" 0.001 "$beside_side_bar" &&
    has "$work/now.png" "$music" 0.002
}
# The largest patch of the accent colour is the map button; the folder field lies on the
# same line, left of it. Typed again if the page was still filling the field.
for _ in 1 2 3; do
  read -r bx by <<<"$(centre "$work/now.png" "$accent" "$below_bar")"
  [[ -n ${bx:-} ]] || break
  click $((bx / 3)) "$by"
  sleep 0.3
  xdotool key ctrl+a 2>/dev/null
  xdotool type --delay 20 "$work/disk" 2>/dev/null
  xdotool key Return 2>/dev/null
  poll 30 on_workspace && break
  shot "$work/now.png"
done
on_workspace
check "the fixture's map reaches the workspace" $?
cp "$work/now.png" "$artifacts/mcp-workspace.png"

# rows IMAGE CROP: the middle of each band of rows holding dark pixels (text, icons), as
# window positions.
rows() {
  local y0=${2#*+}
  y0=${y0#*+}
  convert "$1" -crop "$2" +repage -alpha off -colorspace gray -threshold 55% -negate -scale "1x${2#*x}!" \
    -depth 8 txt:- 2>/dev/null |
    awk -v y0="${y0%%+*}" -F'[,:() ]+' 'NR > 1 { dark = ($4 + 0) > 0
      if (dark && start < 0) start = $2
      if (!dark && start >= 0) { print y0 + int((start + $2 - 1) / 2); start = -1 } }
      BEGIN { start = -1 }'
}
# The library's last button, at the foot of the side bar (scrolled to its end), opens the
# settings.
xdotool mousemove --window "$win" 100 500 2>/dev/null
for _ in $(seq 20); do xdotool click 5 2>/dev/null; done
sleep 0.5
shot "$work/now.png"
settings_row=$(rows "$work/now.png" 200x744+14+56 | tail -1)
[[ -n $settings_row ]] && click 100 "$settings_row"
# The settings panel covers the workspace and its ring.
settings_open() {
  shot "$work/now.png" && shows_page "$work/now.png" && ! has "$work/now.png" "$music" 0.0005 &&
    ! has "$work/now.png" "$game" 0.0005
}
poll 10 settings_open
check "the side bar's last button opens the settings" $?
cp "$work/now.png" "$artifacts/mcp-settings.png"
# The tab list, below the panel's header: general, ai, mcp, about.
mapfile -t tabs < <(rows "$work/now.png" 200x600+10+70)
[[ ${#tabs[@]} -ge 3 ]] && click 100 "${tabs[2]}"
state_on() { settings_open && has "$work/now.png" "$ok" 0.0003 900x700+228+100; }
poll 15 state_on
check "the MCP tab's state line shows the server on (mcp-state-on)" $?
cp "$work/now.png" "$artifacts/mcp-tab.png"

# The log card is the pane's last; scrolled into view, then a failing call makes a row in
# the colour of failed entries.
xdotool mousemove --window "$win" 700 500 2>/dev/null
for _ in $(seq 30); do xdotool click 5 2>/dev/null; done
sleep 0.5
shot "$work/before.png"
! has "$work/before.png" "$bad" 0.0002 900x700+228+100
check "no failed entry before the call" $?
answer=$(mcp '{"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"list_folder","arguments":{"path":"tmp"}}}')
[[ $answer == *'"isError":true'* ]]
check "curl's call answers a tool error" $?
logged() { shot "$work/now.png" && has "$work/now.png" "$bad" 0.0002 900x700+228+100; }
poll 15 logged
check "curl's call appears in the tab's log" $?
cp "$work/now.png" "$artifacts/mcp-log.png"
stop_app

finish
