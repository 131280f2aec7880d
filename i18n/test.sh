#!/usr/bin/env bash
# Parses the catalogue with Project Fluent's own parser (npm @fluent/syntax).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cd "$here/check"
[[ -d node_modules ]] || npm ci --no-audit --no-fund --silent
node check.mjs
