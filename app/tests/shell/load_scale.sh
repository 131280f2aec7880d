# shellcheck shell=bash
# load_scale: how many times longer than on a quiet machine a wait may take. A busy machine
# slows window start, page load and server start; ZELTO_TEST_SCALE sets it by hand.
load_scale() {
  if [[ -n "${ZELTO_TEST_SCALE:-}" ]]; then echo "$ZELTO_TEST_SCALE"; return; fi
  awk -v n="$(nproc)" '{ s = int($1 * 2 / n + 0.999); if (s < 1) s = 1; if (s > 8) s = 8; print s }' /proc/loadavg
}
