#!/usr/bin/env bash
# Builds the web front end and runs its unit and browser suites.
set -euo pipefail
cd "$(dirname "$0")"
[[ -d node_modules ]] || npm ci --no-audit --no-fund
npm run build
npm run test:unit
npm run test:e2e
