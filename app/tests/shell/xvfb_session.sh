#!/usr/bin/env bash
# Runs a command inside an Xvfb of its own: the server picks a free display itself
# (-displayfd), so window tests started side by side never share or race for one, as
# `xvfb-run -a` does when two of them pick the same number at once.
#   xvfb_session.sh COMMAND [ARGS...]
set -uo pipefail
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1400x900x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null' EXIT
trap 'exit 143' TERM INT
display=""
read -r -t 60 display <"$fifo"
rm -f "$fifo"
if [[ -z $display ]]; then
  echo "xvfb_session: Xvfb did not start" >&2
  kill "$server" 2>/dev/null
  exit 1
fi
DISPLAY=":$display" "$@"
