# shellcheck shell=bash
# For the tests of the driven build (the real program plus a socket that runs script in its
# page): asking the page, and real clicks on its elements. Sourced after window_lib.sh, with
# $here and ZELTO_TEST_DRIVER set.

# js BODY: runs an async function body in the page and prints its JSON value; fails when
# the script fails or the window does not answer within 20 s (scaled by the load).
js() { python3 "$here/drive.py" "$ZELTO_TEST_DRIVER" "$1" $((20 * $(load_scale))); }
# is BODY VALUE: the page's value of BODY is VALUE; keeps what it saw for poll's message.
is() {
  last_seen=$(js "$1" 2>&1)
  [[ $last_seen == "$2" ]]
}
# el_middle SELECTOR: sets x and y to the middle of the element, in window positions, once
# it is scrolled into view (the side bar scrolls as one piece).
el_middle() {
  local at
  at=$(js "const e = document.querySelector('$1'); e.scrollIntoView({ block: 'nearest' }); const r = e.getBoundingClientRect(); return Math.round(r.x + r.width / 2) + ' ' + Math.round(r.y + r.height / 2);") || return 1
  read -r x y <<<"${at//\"/}"
}
# click_el SELECTOR: a real click in the middle of the element.
click_el() { el_middle "$1" && click "$x" "$y"; }
# quoted TEXT: TEXT as a JavaScript string.
quoted() { python3 -c 'import json, sys; print(json.dumps(sys.argv[1]))' "$1"; }
# open_root PATH: types nothing; fills the home screen's field and asks for the map.
open_root() {
  js "document.getElementById('homeBtn').click(); return 1" >/dev/null
  poll 10 is "return document.body.dataset.view" '"home"' || return 1
  js "const r = document.getElementById('root'); r.value = $(quoted "$1"); document.getElementById('scanForm').requestSubmit(); return 1" >/dev/null
}
on_map() { is "return document.body.dataset.view + (document.querySelector('#crumbs strong.crumb') && !document.body.classList.contains('is-scanning') ? '+' : '')" '"work+"'; }
# hover_el SELECTOR: moves the pointer onto the element and waits until the page has it
# under the pointer (not a tooltip window that an earlier hover left over it).
hover_el() {
  el_middle "$1" || return 1
  xdotool mousemove --window "$win" "$x" "$y" 2>/dev/null
  poll 10 is "return !!document.querySelector('$1:hover')" true
}
# press_el SELECTOR: a real click on the element once the page has it under the pointer.
press_el() { hover_el "$1" && xdotool click 1 2>/dev/null; }
# page_up: the page has its texts.
page_up() { is "return document.getElementById('langCode').textContent.length > 0" true; }
# digest DIR: every file below DIR with the digest of its bytes, by path below DIR.
digest() { (cd "$1" && find . -type f -print0 | sort -z | xargs -0 sha256sum); }
