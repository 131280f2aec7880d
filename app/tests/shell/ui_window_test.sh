#!/usr/bin/env bash
# Runs under xvfb-run: the built front end in the application's real window. Deutsch is
# picked from the language menu with real clicks, and is still the language after the
# program is started again on the same data folder.
#   ui_window_test.sh DESKTOP_BINARY ARTIFACT_DIR
set -uo pipefail
desktop=$1
artifacts=$2
# shellcheck source=window_lib.sh
source "$(dirname "$0")/window_lib.sh"
own_bus "$0" "$@"
mkdir -p "$artifacts"
work=$(mktemp -d)
trap cleanup EXIT
mkdir -p "$work/home"
log="$artifacts/ui_window.log"
: >"$log"

shown() { shot "$work/now.png" && shows_page "$work/now.png" && has "$work/now.png" "$1" 0.00001 "${2:-$bar}"; }
flag_shown() { shown "$korean" || shown "$german"; }

start_app "$work/data" "$work/home" "$log"
require "the window appears" $?
poll 30 shown "$korean"
check "the page starts in Korean" $?
cp "$work/now.png" "$artifacts/korean.png"

click_on "$work/now.png" "$korean" "$bar"
poll 10 shown "$german" 1200x800+0+0
check "the language menu opens and offers Deutsch" $?
cp "$work/now.png" "$artifacts/language-menu.png"
click_on "$work/now.png" "$german" "$below_bar"
only_german() { shown "$german" && ! shown "$korean"; }
poll 10 only_german
check "picking Deutsch puts its flag on the language button" $?
cp "$work/now.png" "$artifacts/deutsch.png"
# The left half of the home screen holds its texts; the right half's disc moves anyway.
texts=600x500+0+60
changed=$(compare -metric AE -fuzz 10% "$artifacts/korean.png"[$texts] "$work/now.png"[$texts] null: 2>&1 |
  cut -d' ' -f1)
check "the texts of the page changed ($changed pixels)" "$([[ ${changed:-0} -gt 20000 ]]; echo $?)"

# The choice is kept in the web view's storage under the data folder.
stored() { grep -rlaq 'zelto.lang' "$work/data/webview" 2>/dev/null; }
poll 15 stored
check "the choice is stored under the data folder" $?
stop_app

start_app "$work/data" "$work/home" "$log"
require "the window appears again" $?
poll 30 flag_shown
only_german
check "after a restart the page is in Deutsch" $?
cp "$work/now.png" "$artifacts/deutsch-restarted.png"
stop_app

finish
