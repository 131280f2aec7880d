#!/usr/bin/env bash
# The command core starts without the window's libraries: the command-line programs link no
# GTK, WebKitGTK, libsoup or tray library, the helper modes of zelto_desktop load none, and the
# window's shell, which the executable carries, is the one place that links them.
#   core_libraries_test.sh ZELTO_DESKTOP SHELL_PLUGIN PROGRAM...
set -uo pipefail
desktop=$1
plugin=$2
shift 2
window_libs='libgtk-3|libgdk-3|libwebkit2gtk|libjavascriptcoregtk|libsoup-3|libayatana'
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
fail=0
check() {  # check NAME CONDITION-EXIT-CODE
  if [[ $2 -eq 0 ]]; then echo "ok   $1"; else echo "FAIL $1"; fail=1; fi
}
for program in "$desktop" "$@"; do
  found=$(ldd "$program" | grep -E "$window_libs")
  [[ -z "$found" ]]
  check "$(basename "$program") links no window library${found:+: $found}" $?
done
found=$(ldd "$plugin" | grep -cE "$window_libs")
((found >= 4))
check "the shell links the window's libraries ($found of them)" $?

# What the dynamic loader initialises in each helper mode.
for mode in --mcp-stdio --play --sysreport-helper; do
  HOME=$home XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config LD_DEBUG=libs \
    "$desktop" "$mode" </dev/null >/dev/null 2>"$home/loaded"
  found=$(grep 'calling init:' "$home/loaded" | grep -E "$window_libs" | head -3)
  all=$(grep -c 'calling init:' "$home/loaded")
  [[ -z "$found" && $all -gt 0 ]]
  check "zelto_desktop $mode loads no window library ($all loaded)${found:+: $found}" $?
done

# The window itself: the shell loads and binds to the executable's core, then finds no display.
out=$(env -u DISPLAY -u WAYLAND_DISPLAY HOME="$home" XDG_DATA_HOME="$home/data" \
  XDG_CONFIG_HOME="$home/config" "$desktop" 2>&1 </dev/null)
code=$?
[[ $code -eq 101 && "$out" == *"cannot open the display"* ]]
check "without a display the loaded shell reports it (exit $code: $out)" $?
exit $fail
