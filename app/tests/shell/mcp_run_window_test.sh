#!/usr/bin/env bash
# Runs under Xvfb and testsupport/keyring-session: a plan run by an MCP client moves a folder
# out of the mapped disk, the real window's map drops its category and offers Undo in a
# toast, and a real click on that Undo puts the folder back and the category with it.
#   mcp_run_window_test.sh DRIVEN_BINARY ZELTO_INVOKE ARTIFACT_DIR
set -uo pipefail
desktop=$1
invoke=$2
artifacts=$3
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=window_lib.sh
source "$here/window_lib.sh"
mkdir -p "$artifacts"
work=$(mktemp -d)
trap cleanup EXIT
log="$artifacts/mcp_run_window.log"
: >"$log"
export ZELTO_TEST_DRIVER="$work/driver.sock"
# shellcheck source=driver_lib.sh
source "$here/driver_lib.sh"
page_up() { is "return document.getElementById('langCode').textContent.length > 0" true; }
# The side bar lists every category; those the map lacks are disabled.
has_music() { is "return !!document.querySelector('#sideCats .side-cat[data-cat=\"music\"]:not([disabled])')" "$1"; }
toast_undo() { is "return !!document.querySelector('#toast:not([hidden]) .toast-act')" true; }

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
"$invoke" --data-dir "$work/data" mcp_save "{\"enabled\":true,\"port\":$port}" >/dev/null
check "the server is enabled in the settings" $?
token=$(secret-tool lookup service app.zelto.zelto account mcp-token)
mcp() {
  curl -s -m 60 -X POST -H "Authorization: Bearer $token" -H 'Content-Type: application/json' \
    "http://127.0.0.1:$port/mcp" -d "$1"
}
pong() { [[ $(mcp '{"jsonrpc":"2.0","id":1,"method":"ping"}') == '{"id":1,"jsonrpc":"2.0","result":{}}' ]]; }

disk="$work/disk"
mkdir -p "$disk/Music/Album" "$disk/Docs" "$work/away" "$work/home"
for i in 01 02 03 04; do truncate -s 3M "$disk/Music/Album/$i - Track $i.mp3"; done
echo note >"$disk/Docs/a.txt"

start_app "$work/data" "$work/home" "$log"
require "the window appears" $?
poll 30 page_up
check "the page is up" $?
poll 30 pong
check "the MCP server answers" $?
open_root "$disk"
poll 30 on_map
check "the fixture is mapped" $?
poll 10 has_music true
check "the map shows music" $?

call='{"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"run_plan","arguments":{"root":"'"$disk"'","summary":"music away","ops":[{"op":"relocate","src":"'"$disk/Music"'","dst":"'"$work/away/Music"'","mode":"move"}]}}}'
answer=$(mcp "$call")
[[ $answer == *'"done":1'* && -d $work/away/Music && ! -e $disk/Music ]]
check "run_plan moved the folder ($answer)" $?
poll 30 toast_undo
check "a toast offers Undo" $?
poll 30 has_music false
check "the map is refreshed without music" $?
toast_undo
check "the toast still offers Undo" $?
shot "$artifacts/mcp-run-toast.png"

press_el '#toast .toast-act'
back() { [[ -d $disk/Music/Album && ! -e $work/away/Music ]]; }
poll 30 back
check "the toast's Undo puts the folder back" $?
poll 30 has_music true
check "the map shows music again" $?
shot "$artifacts/mcp-run-undone.png"
stop_app
finish
