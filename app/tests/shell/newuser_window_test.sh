#!/usr/bin/env bash
# Runs under Xvfb and testsupport/keyring-session: the window as a new user meets it at
# 1200x800 and smaller, measured in the real window (the driven build). Disabled buttons
# look disabled, in the workspace and in the dialogs; the side bar reaches every purpose with
# four drives; a scan's Cancel and tip lie inside the stage; at 1024x700, 760x560 and 720x480
# the ring chart keeps its height clear of the panel; the list table fits a 200-character
# folder name; a real click on "Copy token" puts the token on the clipboard; a killed web
# process brings the page back on the map and view it showed.
#   newuser_window_test.sh DRIVEN_BINARY ZELTO_INVOKE ARTIFACT_DIR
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
log="$artifacts/newuser_window.log"
: >"$log"
export ZELTO_TEST_DRIVER="$work/driver.sock"
# shellcheck source=driver_lib.sh
source "$here/driver_lib.sh"
command -v xclip >/dev/null || { echo "skipped: xclip is not installed"; exit 77; }

# A disk with a folder of every kind the map knows, and one folder with a 200-character name.
disk="$work/disk"
long=$(printf 'L%.0s' $(seq 1 200))
mkdir -p "$disk/Music/Album" "$disk/Photos/DCIM" "$disk/$long/inner" "$work/home"
for i in 01 02 03; do truncate -s 2M "$disk/Music/Album/$i - Track $i.mp3"; done
for i in 1 2 3; do truncate -s 1M "$disk/Photos/DCIM/IMG_000$i.jpg"; done
truncate -s 3M "$disk/$long/inner/report.pdf"

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
"$invoke" --data-dir "$work/data" mcp_save "{\"enabled\":true,\"port\":$port}" >/dev/null
check "the MCP server is enabled and has a token" $?

start_app "$work/data" "$work/home" "$log"
require "the window appears" $?
poll 30 page_up
check "the page is up" $?
open_root "$disk"
poll 60 on_map
check "the fixture is mapped" $?

# ---- disabled buttons ------------------------------------------------------------------
# Each disabled button against itself enabled: opacity and cursor both change.
same=$(js "const out = [];
  for (const b of document.querySelectorAll('button:disabled')) {
    if (!b.getClientRects().length) continue;
    const off = getComputedStyle(b); const o = off.opacity, c = off.cursor;
    b.disabled = false; const on = getComputedStyle(b); const o2 = on.opacity, c2 = on.cursor; b.disabled = true;
    if (o === o2 || c === c2) out.push((b.id || b.className) + ' ' + o + '/' + o2 + ' ' + c + '/' + c2);
  }
  return out.length + ':' + out.join(',') + ':' + document.querySelectorAll('button:disabled').length;")
check "every disabled button differs in opacity and cursor from its enabled form ($same)" \
  "$([[ $same == '"0:'* && $same != '"0::0"' ]]; echo $?)"

# ---- disabled buttons inside dialogs -------------------------------------------------------
# looks_disabled SELECTOR: the button is shown and disabled, and its opacity and cursor both
# change when it is enabled; what it measured is left in $look.
look=""
looks_disabled() {
  look=$(js "const b = document.querySelector('$1');
    if (!b || !b.disabled || !b.getClientRects().length) return 'not shown disabled';
    const off = getComputedStyle(b); const o = off.opacity, c = off.cursor;
    b.disabled = false; const on = getComputedStyle(b); const o2 = on.opacity, c2 = on.cursor; b.disabled = true;
    return (o !== o2 && c !== c2 ? 'differs ' : 'same ') + o + '/' + o2 + ' ' + c + '/' + c2 + ' ' + b.textContent.trim();")
  [[ $look == '"differs '* ]]
}
close_dialog() {
  js "document.querySelector('#dlg[open] header [data-close]').click(); return 1" >/dev/null
  poll 10 is "return !!document.querySelector('#dlg[open]')" false
}
click_el '.side-cat[data-cat="music"]'
poll 10 is "return !!document.querySelector('#panel .frow.is-on')" true
check "the music panel shows a folder" $?
click_el '#folderBar [data-act="relocate"]'
poll 10 is "return !!document.querySelector('#dlg[open] #relRun') && document.getElementById('relDst').textContent" '"–"'
check "the relocate dialog opens with no destination" $?
looks_disabled '#relRun'
check "Run before a destination is chosen looks disabled ($look)" $?
shot "$artifacts/newuser-relocate.png"
close_dialog
click_el '#folderBar [data-act="batch-rename"]'
# Untagged tracks: the music rule renames none of them.
poll 30 is "return !!document.querySelector('#dlg[open] #brOut .check') && document.querySelectorAll('#brOut .ops li').length" 0
check "the batch rename preview changes 0 files ($(js "return document.querySelector('#brOut .check')?.textContent ?? ''"))" $?
looks_disabled '#brPlan'
check "Review the plan with 0 files looks disabled ($look)" $?
close_dialog
click_el '#dupBtn'
poll 10 is "return !!document.querySelector('#dlg[open] #dupFind')" true
click_el '#dupFind'
poll 60 is "return !!document.querySelector('#dlg[open] #dupMove') && document.querySelectorAll('#dlg [data-pick]:checked, #dlg [data-rebuild]:checked').length" 0
check "the duplicate search ends with nothing picked" $?
looks_disabled '#dupMove'
check "Move to holding area with nothing picked looks disabled ($look)" $?
shot "$artifacts/newuser-dups.png"
close_dialog
click_el '#holdBtn'
poll 10 is "return !!document.querySelector('#dlg[open] #holdTrash') && document.querySelectorAll('#dlg [data-pick]:checked').length" 0
check "the holding area opens with nothing picked" $?
looks_disabled '#holdTrash'
check "Move to Trash with no pick looks disabled ($look)" $?
close_dialog

# ---- side bar with four drives -----------------------------------------------------------
# Four drives as the side bar draws them (copies of the first), then each purpose and each
# library button scrolled to must lie inside the side bar and the window.
reach=$(js "const box = document.getElementById('sideDrives'); const d = box.firstElementChild;
  while (d && box.children.length < 4) box.appendChild(d.cloneNode(true));
  const side = document.querySelector('#workView > .side'); const s = side.getBoundingClientRect();
  const items = [...document.querySelectorAll('#sideCats .side-cat, .side .lib-btn')];
  const lost = items.filter((el) => { el.scrollIntoView({ block: 'nearest' }); const r = el.getBoundingClientRect();
    return r.top < s.top - 0.5 || r.bottom > Math.min(s.bottom, innerHeight) + 0.5 || r.height === 0; });
  return box.children.length + ' drives, ' + document.querySelectorAll('#sideCats .side-cat').length + ' purposes, ' + lost.length + ' out of reach';")
check "the side bar reaches every purpose and tool: $reach" \
  "$([[ $reach == '"4 drives, 10 purposes, 0 out of reach"' ]]; echo $?)"
shot "$artifacts/newuser-side.png"

# ---- a running scan's Cancel --------------------------------------------------------------
# Cancel goes once the walk of / ends, which on a busy machine can be before the test reaches
# it: a folder the walk must pass holds it until Cancel is pressed. The folder lies on /'s
# own device (a TMPDIR under /run is not walked), and its own entries let the walk look for
# the Cancel soon after it goes on.
gate="$work/gate"
[[ $(stat -c %d "$work") == $(stat -c %d /) ]] || gate=$(mktemp -d /var/tmp/zelto-gate.XXXXXX)
trap 'cleanup; [[ $gate == "$work/gate" ]] || rm -rf "$gate"' EXIT
mkdir -p "$gate"
seq -f "$gate/f%g" 4096 | xargs touch
coproc GATE { exec python3 "$here/gate.py" "$gate"; }
gate_pid=$!
gate_out=${GATE[0]:-}
said=""
[[ -n $gate_out ]] && read -r -t 30 said <&"$gate_out"
if [[ $said == holding ]]; then
  pids=("$gate_pid" "${pids[@]}")  # the program stays last
else
  echo "     (the walk of / is not held, so a busy machine may end it before Cancel: ${said:-no answer})"
fi
let_go() { [[ -n ${GATE[1]:-} ]] && eval "exec ${GATE[1]}>&-"; }
js "document.getElementById('homeBtn').click(); return 1" >/dev/null
poll 10 is "return document.body.dataset.view" '"home"'
js "const r = document.getElementById('root'); r.value = '/'; document.getElementById('scanForm').requestSubmit(); return 1" >/dev/null
poll 30 is "return !!document.getElementById('scanCancel')" true
inside=$(js "const c = document.getElementById('scanCancel').getBoundingClientRect();
  const s = document.getElementById('stageBody').getBoundingClientRect();
  return [c.top >= s.top, c.bottom <= s.bottom, c.bottom <= innerHeight, Math.round(c.bottom), Math.round(s.bottom)].join(' ')")
check "Cancel lies inside the stage while / is scanned ($inside)" "$([[ $inside == '"true true true '* ]]; echo $?)"
# The tip as shown, and doubled: the longer languages wrap it onto two lines.
tip=$(js "const t = document.getElementById('scanTip'); const span = t.querySelector('span');
  const s = document.getElementById('stageBody').getBoundingClientRect();
  const fits = () => { const c = t.getBoundingClientRect();
    return c.height > 0 && c.top >= s.top && c.bottom <= s.bottom && c.left >= s.left && c.right <= s.right; };
  const once = fits(), bottom = Math.round(t.getBoundingClientRect().bottom);
  const said = span.textContent; span.textContent = said + ' ' + said;
  const twice = fits(), bottom2 = Math.round(t.getBoundingClientRect().bottom); span.textContent = said;
  return [once, twice, bottom, bottom2, Math.round(s.bottom)].join(' ')")
check "the scan's tip lies inside the stage too, on one line or two ($tip)" "$([[ $tip == '"true true '* ]]; echo $?)"
shot "$artifacts/newuser-scanning.png"
# A listener added after the scan screen's own runs once Cancel has been sent on.
js "document.getElementById('scanCancel').addEventListener('click', () => { window.zeltoCancelSent = true; }); return 1" >/dev/null
press_el '#scanCancel'
pressed=$?
poll 10 is "return !!window.zeltoCancelSent" true
let_go
back_on_disk() { on_map && is "return document.querySelector('#crumbs strong.crumb')?.textContent" "\"$(basename "$disk")\""; }
poll 30 back_on_disk
check "Cancel returns to the map" "$((pressed || $?))"

# ---- the list table with a 200-character name --------------------------------------------
js "document.querySelector('#viewSeg [data-view=\"list\"]').click(); return 1" >/dev/null
poll 20 is "return !!document.querySelector('.list-view .tbl-folders')" true
fits=$(js "const b = document.getElementById('stageBody'); const t = document.querySelector('.tbl-folders');
  const named = [...t.querySelectorAll('tr.row strong')].some((s) => s.textContent.length === 200);
  return [named, b.scrollWidth === b.clientWidth, t.scrollWidth <= t.clientWidth, b.scrollWidth, b.clientWidth].join(' ')")
check "the folder table fits the stage with a 200-character name ($fits)" "$([[ $fits == '"true true true '* ]]; echo $?)"
shot "$artifacts/newuser-list.png"

# ---- a killed web process ------------------------------------------------------------------
js "document.querySelector('#viewSeg [data-view=\"treemap\"]').click(); return 1" >/dev/null
poll 20 is "return !!document.querySelector('.treemap .tm-cat')" true
webproc=$(pgrep -P "${pids[-1]}" -f WebKitWebProcess | head -1)
check "the page has a web process of its own ($webproc)" "$([[ -n $webproc ]]; echo $?)"
[[ -n $webproc ]] && kill -9 "$webproc"
back() {
  is "return document.body.dataset.view + ' ' + (document.querySelector('#viewSeg [aria-pressed=\"true\"]')?.dataset.view ?? '') + ' ' + !!document.querySelector('.treemap .tm-cat') + ' ' + (document.querySelector('#crumbs strong.crumb')?.textContent ?? '')" \
    "\"work treemap true $(basename "$disk")\""
}
poll 60 back
check "after its web process ended the page shows the same map and view again" $?

# ---- Copy token ----------------------------------------------------------------------------
token=$(secret-tool lookup service app.zelto.zelto account mcp-token)
js "document.querySelector('#workView #settingsBtn')?.click(); return 1" >/dev/null
poll 20 is "return !!document.getElementById('setTab-mcp')" true
press_el '#setTab-mcp'
poll 20 is "return !!document.getElementById('mcpCopy')" true
check "the settings show the MCP tab" $?
tabs=$(js "return [document.activeElement?.id, document.querySelector('#settingsView [aria-selected=\"true\"]')?.id].join(' ')")
check "the focus follows the chosen tab ($tabs)" "$([[ $tabs == '"setTab-mcp setTab-mcp"' ]]; echo $?)"
paints=$(js "return getComputedStyle(document.querySelector('main')).visibility")
check "the workspace does not paint under the settings ($paints)" "$([[ $paints == '"hidden"' ]]; echo $?)"
printf 'nothing yet' | xclip -selection clipboard
# Read after the toast, so the page has had its turn with the clipboard.
press_el '#mcpCopy'
poll 20 is "return !!document.querySelector('#toast:not([hidden])')" true
said=$(js "return document.getElementById('toast').textContent")
copied=$(timeout 5 xclip -o -selection clipboard 2>/dev/null)
check "a real click on Copy token puts the token on the clipboard (toast $said)" \
  "$([[ -n $token && $copied == "$token" ]]; echo $?)"
shot "$artifacts/newuser-mcp.png"
js "document.getElementById('setClose').click(); return 1" >/dev/null

# ---- smaller windows ----------------------------------------------------------------------
# ring_at W H MIN: at a window of WxH the ring chart is at least MIN px high, clear of the
# panel below it, inside the stage and in view.
ring_at() {
  xdotool windowsize "$win" "$1" "$2" 2>/dev/null
  poll 20 is "return innerWidth + 'x' + innerHeight" "\"$1x$2\""
  check "the window is $1x$2" $?
  poll 20 is "return !!document.querySelector('.map-disc .seg')" true
  # The page lays the ring out again after the resize, later on a busy machine.
  ring_fits() {
    ring=$(js "scrollTo(0, 0); const d = document.querySelector('.map-disc').getBoundingClientRect();
      const p = document.getElementById('panel').getBoundingClientRect();
      const s = document.getElementById('stageBody').getBoundingClientRect();
      return [Math.round(d.height), d.bottom <= p.top + 0.5, d.bottom <= s.bottom + 0.5, d.bottom <= innerHeight].join(' ')") || return 1
    last_seen=$ring
    local h a b c
    read -r h a b c <<<"${ring//\"/}"
    [[ $h -ge $1 && $a == true && $b == true && $c == true ]]
  }
  local ring=""
  poll 20 ring_fits "$3"
  check "at $1x$2 the ring chart is at least $3 px high, clear of the panel and in view ($ring)" $?
  shot "$artifacts/newuser-$1.png"
}
js "document.querySelector('#viewSeg [data-view=\"map\"]').click(); return 1" >/dev/null
ring_at 1024 700 200
ring_at 760 560 200
ring_at 720 480 200
stop_app
finish
