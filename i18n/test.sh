#!/usr/bin/env bash
# Parses the catalogue with Project Fluent's own parser (npm @fluent/syntax).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cd "$here/check"
command -v npm >/dev/null || { echo "i18n/test.sh: npm is needed for the catalogue check" >&2; exit 1; }
[[ -d node_modules ]] || npm ci --no-audit --no-fund --silent
node check.mjs
