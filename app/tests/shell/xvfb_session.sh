#!/usr/bin/env bash
# Runs a command inside an Xvfb of its own: the server picks a free display itself
# (-displayfd), so window tests started side by side never share or race for one, as
# `xvfb-run -a` does when two of them pick the same number at once.
#   xvfb_session.sh COMMAND [ARGS...]
set -uo pipefail
fifo=$(mktemp -u)
mkfifo "$fifo"
xlog=$(mktemp)
Xvfb -displayfd 3 -screen 0 1400x900x24 -nolisten tcp 3>"$fifo" >"$xlog" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null; rm -f "$xlog" "$fifo"' EXIT
trap 'exit 143' TERM INT
display=""
read -r -t 60 display <"$fifo"
rm -f "$fifo"
if [[ -z $display ]]; then
  echo "xvfb_session: Xvfb did not start; it said:" >&2
  tail -20 "$xlog" >&2
  kill "$server" 2>/dev/null
  exit 1
fi
# The number is written once the server listens; a busy machine may still keep it from
# answering for a while, so the command starts only once it does.
# shellcheck source=load_scale.sh
source "$(dirname "$0")/load_scale.sh"
end=$((SECONDS + 30 * $(load_scale)))
answers() { ! command -v xdpyinfo >/dev/null || timeout 5 xdpyinfo -display ":$display" >/dev/null 2>&1; }
until answers; do
  if ! kill -0 "$server" 2>/dev/null || ((SECONDS >= end)); then
    echo "xvfb_session: display :$display does not answer; Xvfb said:" >&2
    tail -20 "$xlog" >&2
    exit 1
  fi
  sleep 0.1
done
DISPLAY=":$display" "$@"
code=$?
if ! kill -0 "$server" 2>/dev/null; then
  echo "xvfb_session: Xvfb ended during the test; it said:" >&2
  tail -20 "$xlog" >&2
fi
exit "$code"
