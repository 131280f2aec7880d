#!/usr/bin/env bash
# Builds the web front end and runs its unit and browser suites.
set -euo pipefail
cd "$(dirname "$0")"
[[ -d node_modules ]] || npm ci --no-audit --no-fund
npm run build
npm run test:unit
# A busy machine slows every page load and first paint: give each browser test file (node's
# limit holds for a whole file too) three minutes, as many times over as the load asks for
# (ZELTO_TEST_SCALE sets it by hand).
scale=${ZELTO_TEST_SCALE:-$(awk -v n="$(nproc)" '{ s = int($1 * 2 / n + 0.999); if (s < 1) s = 1; if (s > 8) s = 8; print s }' /proc/loadavg)}
ZELTO_E2E_TIMEOUT=$((180000 * scale)) npm run test:e2e
