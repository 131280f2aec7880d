# shellcheck shell=bash
# Shared by the tests that drive the application's real window under Xvfb: starting and
# stopping the program, screenshots of its window, and finding things in them by colour.
# Sourced; expects $desktop and $work to be set.
# shellcheck disable=SC2154,SC2034

# The window is 1200x800; its header bar, with the language button, is the top 56 rows.
bar=1200x56+0+0
below_bar=1200x744+0+56
# Right of the side bar, whose drive gauges turn the game colour's orange on a nearly full disk.
beside_side_bar=972x744+228+56
# The flags the language button shows: Korea's red and Germany's gold.
korean='#cd2e3a'
german='#ffce00'

pids=()
failures=0
win=""
# What the last `is` saw, for the message of a wait that ran out.
last_seen=""
# shellcheck source=load_scale.sh
source "$(dirname "${BASH_SOURCE[0]}")/load_scale.sh"

cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}

check() {  # check NAME CONDITION-EXIT-CODE
  if [[ $2 -eq 0 ]]; then echo "ok   $1"; else echo "FAIL $1"; failures=$((failures + 1)); fi
}

finish() {
  echo "$failures failures"
  [[ $failures -eq 0 ]]
}

# require NAME CONDITION-EXIT-CODE: a check the rest depends on; when it fails the test ends
# there, rather than waiting out every later check against a window that is not there.
require() {
  check "$1" "$2"
  [[ $2 -eq 0 ]] && return 0
  finish
  exit 1
}

# A session bus of our own, unless the caller brought one.
own_bus() {
  if [[ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]] && command -v dbus-run-session >/dev/null &&
     [[ -z "${ZELTO_IN_DBUS:-}" ]]; then
    ZELTO_IN_DBUS=1 exec dbus-run-session -- "$@"
  fi
}

# Each test's home is new, so the page's first video or sound would build GStreamer's plugin
# registry, which on a busy machine outlasts the viewer's start timer and sends the file to
# the player instead. One registry beside the program serves every window test, as a user's
# cache does after the first run.
media_registry() {
  export GST_REGISTRY="${GST_REGISTRY:-$(dirname "$desktop")/gst-registry.bin}"
  [[ -s $GST_REGISTRY ]] && return 0
  python3 -c 'import ctypes; ctypes.CDLL("libgstreamer-1.0.so.0").gst_init(None, None)' 2>/dev/null ||
    echo "     (could not build the GStreamer registry $GST_REGISTRY)" >&2
}

# start_app DATA_DIR HOME LOG: starts the program and waits for its window (30 s on a quiet
# machine, longer on a busy one); the light theme and the C locale (so the page starts in
# Korean), whatever the machine prefers.
start_app() {
  media_registry
  env -u LANGUAGE LC_ALL=C.UTF-8 GTK_THEME=Adwaita ZELTO_DATA_DIR="$1" HOME="$2" "$desktop" >>"$3" 2>&1 &
  pids+=($!)
  win=""
  local limit=$((30 * $(load_scale)))
  local end=$((SECONDS + limit))
  while ((SECONDS < end)); do
    win=$(xdotool search --onlyvisible --pid "${pids[-1]}" --name '^젤토$' 2>/dev/null | head -1)
    [[ -n "$win" ]] && return 0
    if ! kill -0 "${pids[-1]}" 2>/dev/null; then
      echo "     (the program ended before its window appeared; see $3)" >&2
      return 1
    fi
    sleep 0.1
  done
  echo "     (waited ${limit} s for a visible window named 젤토 of pid ${pids[-1]}; none; see $3)" >&2
  return 1
}

stop_app() {
  [[ ${#pids[@]} -gt 0 ]] || return 0
  kill "${pids[-1]}" 2>/dev/null
  wait "${pids[-1]}" 2>/dev/null
  unset 'pids[-1]'
  win=""
}

# shot FILE: a screenshot of the window, so that positions in it are window positions.
shot() { import -window "$win" "$1" 2>/dev/null; }

# share IMAGE COLOUR [CROP]: the fraction of pixels of COLOUR (within a small fuzz), in
# the part CROP (WxH+X+Y) when given.
share() {
  local crop=()
  [[ -n "${3:-}" ]] && crop=(-crop "$3" +repage)
  convert "$1" "${crop[@]}" -alpha off -fuzz 2% -fill black +opaque "$2" -fill white -opaque "$2" \
    -format '%[fx:mean]' info: 2>/dev/null
}

# has IMAGE COLOUR MIN [CROP]: at least the fraction MIN of the pixels are of COLOUR.
has() { awk -v s="$(share "$1" "$2" "${4:-}")" -v m="$3" 'BEGIN { exit !(s != "" && s >= m) }'; }

# patch IMAGE COLOUR [CROP]: "X Y AREA" of the largest patch of COLOUR, X Y being its
# middle in the whole image; nothing when there is none.
patch() {
  local crop=() dx=0 dy=0
  if [[ -n "${3:-}" ]]; then
    crop=(-crop "$3" +repage)
    dx=${3#*+}; dy=${dx#*+}; dx=${dx%%+*}
  fi
  convert "$1" "${crop[@]}" -alpha off -fuzz 2% -fill black +opaque "$2" -fill white -opaque "$2" \
    -define connected-components:verbose=true -connected-components 8 null: 2>/dev/null |
    awk -v dx="$dx" -v dy="$dy" '
      # "  id: WxH+X+Y cx,cy area colour", black for the rest of the picture.
      $1 ~ /^[0-9]+:$/ && $NF !~ /[(]0,0,0[)]|gray[(]0[)]|black/ && $4 + 0 > best {
        best = $4 + 0; split($2, g, /[x+]/)
        x = g[3] + int(g[1] / 2) + dx; y = g[4] + int(g[2] / 2) + dy }
      END { if (best) print x, y, best }'
}

# centre IMAGE COLOUR [CROP]: "X Y" of the middle of the largest patch of COLOUR.
centre() { patch "$@" | cut -d' ' -f1,2; }

# click X Y: a real click at a window position.
click() { xdotool mousemove --window "$win" "$1" "$2" click 1 2>/dev/null; }

# click_on IMAGE COLOUR [CROP]: clicks the middle of the largest patch of COLOUR.
click_on() {
  local x y
  read -r x y <<<"$(centre "$@")"
  [[ -n "${x:-}" ]] && click "$x" "$y"
}

# A screenshot shows the page when it has many colours (text, anti-aliasing), not a blank view.
shows_page() { [[ $(convert "$1" -format '%k' info: 2>/dev/null) -ge 32 ]]; }

# poll SECONDS COMMAND...: runs COMMAND every 0.25 s until it succeeds or time is up, the
# time being SECONDS on a quiet machine and scaled by the load; when it runs out, says what
# it waited for and what it last saw.
poll() {
  local limit=$(($1 * $(load_scale)))
  local end=$((SECONDS + limit))
  shift
  last_seen=""
  while ((SECONDS < end)); do
    "$@" && return 0
    sleep 0.25
  done
  "$@" && return 0
  echo "     (waited ${limit} s for: $*${last_seen:+; last saw: $last_seen})" >&2
  return 1
}

# walk_steps SECONDS ARTIFACT_DIR: acts on each step line a driver script appends to
# $ZELTO_TEST_STEPS (real keys, clicks, typing and screenshots at window positions) until
# its "done" step or time is up; fails when "done" never came.
walk_steps() {
  local end=$((SECONDS + $1 * $(load_scale))) seen=0 line name x y
  local -a lines
  while ((SECONDS < end)); do
    mapfile -t lines <"$ZELTO_TEST_STEPS"
    while ((seen < ${#lines[@]})); do
      line=${lines[$seen]}
      seen=$((seen + 1))
      name=$(step_field "$line" name)
      x=$(step_field "$line" x)
      y=$(step_field "$line" y)
      case $name in
        key)
          xdotool windowfocus --sync "$win" 2>/dev/null
          xdotool key "$(step_field "$line" key)" 2>/dev/null
          ;;
        click) click "$x" "$y" ;;
        type)
          click "$x" "$y"
          sleep 0.2
          xdotool key ctrl+a 2>/dev/null
          xdotool type --delay 15 "$(step_field "$line" text)" 2>/dev/null
          ;;
        shot) shot "$2/$(step_field "$line" file)" ;;
        done) return 0 ;;
      esac
    done
    sleep 0.1
  done
  echo "     (the driver script never said done; its last step: ${lines[-1]:-none})" >&2
  return 1
}

# step_field LINE NAME: one member of a step line, empty when absent.
step_field() {
  python3 -c 'import json,sys; v=json.loads(sys.argv[1]).get(sys.argv[2], ""); print(v)' "$1" "$2"
}

# field NAME: a member (a dotted path) of the driver's report $ZELTO_TEST_REPORT, as JSON.
field() {
  python3 -c 'import json,sys; r=json.load(open(sys.argv[1])); v=r
for k in sys.argv[2].split("."): v = v.get(k) if isinstance(v, dict) else None
print(json.dumps(v, ensure_ascii=False))' "$ZELTO_TEST_REPORT" "$1" 2>/dev/null
}
