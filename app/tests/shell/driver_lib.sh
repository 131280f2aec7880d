# shellcheck shell=bash
# For the tests of the driven build (the real program plus a socket that runs script in its
# page): asking the page, and real clicks on its elements. Sourced after window_lib.sh, with
# $here and ZELTO_TEST_DRIVER set.

# js BODY: runs an async function body in the page and prints its JSON value; fails when
# the script fails or the window does not answer within 20 s.
js() { python3 "$here/drive.py" "$ZELTO_TEST_DRIVER" "$1" 20; }
is() { [[ $(js "$1" 2>/dev/null) == "$2" ]]; }
# click_el SELECTOR: a real click in the middle of the element.
click_el() {
  local at
  at=$(js "const r = document.querySelector('$1').getBoundingClientRect(); return Math.round(r.x + r.width / 2) + ' ' + Math.round(r.y + r.height / 2);") || return 1
  read -r x y <<<"${at//\"/}"
  click "$x" "$y"
}
# quoted TEXT: TEXT as a JavaScript string.
quoted() { python3 -c 'import json, sys; print(json.dumps(sys.argv[1]))' "$1"; }
# open_root PATH: types nothing; fills the home screen's field and asks for the map.
open_root() {
  js "document.getElementById('homeBtn').click(); return 1" >/dev/null
  poll 10 is "return document.body.dataset.view" '"home"' || return 1
  js "const r = document.getElementById('root'); r.value = $(quoted "$1"); document.getElementById('scanForm').requestSubmit(); return 1" >/dev/null
}
on_map() { is "return document.body.dataset.view + (document.querySelector('#crumbs strong.crumb') && !document.body.classList.contains('is-scanning') ? '+' : '')" '"work+"'; }
