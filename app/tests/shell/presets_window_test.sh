#!/usr/bin/env bash
# Runs under Xvfb: a preset in the application's real window (the driven build: the real
# program plus a socket to read the page), with real clicks. A folder with loose photos is
# mapped; the presets bar's loose-file preset makes a plan, the plan review runs it onto the
# shelf and the toast's Undo puts every file back byte for byte. Then the dialog's schedule
# row saves a weekly schedule, and the schedules dialog lists it and runs it now.
#   presets_window_test.sh DRIVEN_BINARY ARTIFACT_DIR
set -uo pipefail
desktop=$1
artifacts=$2
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=window_lib.sh
source "$here/window_lib.sh"
own_bus "$0" "$@"
mkdir -p "$artifacts"
work=$(mktemp -d)
trap cleanup EXIT
log="$artifacts/presets_window.log"
: >"$log"
export ZELTO_TEST_DRIVER="$work/driver.sock"
# shellcheck source=driver_lib.sh
source "$here/driver_lib.sh"

# digest DIR: every file below DIR with the digest of its bytes, by path below DIR.
digest() { (cd "$1" && find . -type f -print0 | sort -z | xargs -0 sha256sum); }
tree() { (cd "$1" && find . -mindepth 1 | sort); }
page_up() { is "return document.getElementById('langCode').textContent.length > 0" true; }
# on_shelf: the photos are only on the images shelf, with the bytes they had loose.
on_shelf() {
  [[ -z $(cd "$disk" && find . -maxdepth 1 -name 'IMG_*') ]] &&
    [[ $(digest "$disk" | sed "s|  \\./$shelf/IMG/|  ./|" | sort -k2) == $(sort -k2 <<<"$before") ]]
}
toast_shows() { is "return !!document.querySelector('#toast:not([hidden])')" true; }

disk="$work/disk"
mkdir -p "$disk/Keep/inner" "$work/home"
for i in 1 2 3; do head -c $((3000 + i * 77)) /dev/urandom >"$disk/IMG_000$i.jpg"; done
printf 'kept\n' >"$disk/Keep/inner/a.txt"
before=$(digest "$disk")
listing=$(tree "$disk")

start_app "$work/data" "$work/home" "$log"
require "the window appears" $?
poll 30 page_up
check "the page is up" $?
open_root "$disk"
poll 30 on_map
check "the fixture is mapped" $?

loose='#presets [data-preset="tidy-loose"]'
poll 30 is "return document.querySelector('$loose')?.disabled" false
check "the presets bar offers the loose-file preset ($(js "return document.getElementById('presets')?.textContent ?? ''"))" $?
shelf=$(js "return (await window.__ZELTO__.invoke('preset_list', { lang: document.documentElement.lang })).vars.shelf_names.images" |
  python3 -c 'import json, sys; print(json.load(sys.stdin))')
check "the images shelf has a name ($shelf)" "$([[ -n $shelf ]]; echo $?)"

press_el "$loose"
poll 10 is "return !!document.querySelector('#dlg[open] #psRun')" true
check "the preset dialog opens" $?
shot "$artifacts/presets-dialog.png"
press_el '#psRun'
poll 30 is "return document.querySelectorAll('#dlg[open] .plan-review > li').length" 3
check "the plan review lists the three photos" $?
press_el '#planRun'
poll 30 is "return !document.getElementById('dlg').open && !!document.querySelector('#toast:not([hidden]) .toast-act')" true
check "the run ends with a toast that offers Undo" $?
check "the photos are on the shelf, bytes unchanged, none left loose" "$(on_shelf; echo $?)"

press_el '#toast .toast-act'
poll 30 is "return !!document.querySelector('#toast:not([hidden])') && !document.querySelector('#toast .toast-act')" true
check "the undo reports: $(js "return document.getElementById('toast').textContent")" $?
check "every file is back byte for byte and the shelf is gone ($(tree "$disk" | tr '\n' ' '))" \
  "$([[ $(tree "$disk") == "$listing" && $(digest "$disk") == "$before" ]]; echo $?)"

# The schedule row of the same dialog. The period is chosen in the page: a native select's
# pop-up is GTK's, not the page's.
poll 30 is "return document.querySelector('$loose')?.disabled" false
press_el "$loose"
poll 10 is "return !!document.querySelector('#dlg[open] #psEvery') && document.getElementById('psSched').disabled" true
check "the dialog shows the preset unscheduled" $?
js "const s = document.getElementById('psEvery'); s.value = 'weekly'; s.dispatchEvent(new Event('change', { bubbles: true })); return 1" >/dev/null
poll 10 is "return document.getElementById('psSched').disabled" false
check "a period makes the schedule button usable" $?
press_el '#psSched'
poll 30 toast_shows
check "the schedule is saved" $?
jobs="return (await window.__ZELTO__.invoke('schedule_list', {})).map((j) => j.preset + ' ' + j.every + ' ' + j.root)"
check "schedules.json holds the weekly job ($(js "$jobs"))" \
  "$(is "$jobs" "[\"tidy-loose weekly $disk\"]"; echo $?)"
press_el '#dlg [data-close]'
poll 10 is "return !document.getElementById('dlg').open" true

press_el '#schedBtn'
poll 30 is "return document.querySelectorAll('#dlg[open] .jobs .job [data-run]').length" 1
check "the schedules dialog lists the job" $?
shot "$artifacts/presets-schedules.png"
press_el '#dlg .jobs [data-run]'
poll 60 is "return !!document.querySelector('#dlg[open] .jobs .job [data-run]:not([disabled])') && !document.querySelector('#dlg .jobs .job.is-bad')" true
check "run now ends without an error: $(js "return document.querySelector('#dlg .jobs .job')?.textContent ?? ''")" $?
done_=$(js "return (await window.__ZELTO__.invoke('schedule_list', {}))[0].last?.done ?? -1")
check "the run records three moves ($done_)" "$([[ $done_ == 3 ]]; echo $?)"
check "the schedule moved the photos onto the shelf byte for byte" "$(on_shelf; echo $?)"
stop_app
finish
