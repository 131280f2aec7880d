#!/usr/bin/env bash
# open_file through zelto-invoke with the real GIO opener: a document opens in its default
# application even with an execute bit; a program, a script and a launcher are shown in the
# file manager instead and never run. The default application is a recorder of ours (by
# the user's own mimeapps.list), the file manager a fake on a private session bus.
#   open_cli_test.sh ZELTO_INVOKE
set -uo pipefail
invoke=$1
here=$(cd "$(dirname "$0")" && pwd)
if [[ -z "${ZELTO_IN_DBUS:-}" ]]; then
  command -v dbus-run-session >/dev/null || { echo "skipped: no dbus-run-session"; exit 77; }
  ZELTO_IN_DBUS=1 exec dbus-run-session -- "$0" "$@"
fi
/usr/bin/python3 -c 'import gi' 2>/dev/null || { echo "skipped: no python3-gi"; exit 77; }
work=$(mktemp -d)
pids=()
trap 'kill "${pids[@]}" 2>/dev/null; rm -rf "$work"' EXIT
fail=0 passed=0
check() {  # check NAME CONDITION-EXIT-CODE
  if [[ $2 -eq 0 ]]; then passed=$((passed + 1)); else echo "FAIL $1"; fail=$((fail + 1)); fi
}
# poll SECONDS COMMAND...: until COMMAND succeeds or time is up.
poll() {
  local end=$((SECONDS + $1))
  shift
  until "$@"; do ((SECONDS < end)) || return 1; sleep 0.1; done
}

/usr/bin/python3 "$here/file_manager_fake.py" "$work/shown" &
pids+=($!)
poll 20 test -e "$work/shown.ready" || { echo "FAIL the fake file manager did not start"; exit 1; }

# The recorder opens every kind of file involved, so that anything opened shows up.
export XDG_DATA_HOME="$work/share" XDG_CONFIG_HOME="$work/config"
mkdir -p "$XDG_DATA_HOME/applications" "$XDG_CONFIG_HOME"
printf '#!/bin/sh\nprintf "%%s\\n" "$1" >>"%s/opened"\n' "$work" >"$work/recorder"
chmod 755 "$work/recorder"
types="text/plain application/x-executable application/x-sharedlib application/x-pie-executable"
types="$types application/x-desktop application/x-shellscript"
{
  echo "[Desktop Entry]"
  echo "Type=Application"
  echo "Name=Recorder"
  echo "Exec=$work/recorder %f"
  echo "MimeType=$(tr ' ' ';' <<<"$types");"
} >"$XDG_DATA_HOME/applications/zelto-recorder.desktop"
{
  echo "[Default Applications]"
  for t in $types; do echo "$t=zelto-recorder.desktop"; done
} >"$XDG_CONFIG_HOME/mimeapps.list"

f="$work/files"
mkdir -p "$f"
echo "shopping list" >"$f/notes.txt"
cp /bin/true "$f/program"
printf '#!/bin/sh\ntouch "%s/ran"\n' "$work" >"$f/tool.sh"
printf '[Desktop Entry]\nType=Application\nName=Trap\nExec=touch %s/ran\n' "$work" >"$f/trap.desktop"
chmod 755 "$f/notes.txt" "$f/program" "$f/tool.sh"

for name in notes.txt program tool.sh trap.desktop; do
  out=$("$invoke" --data-dir "$work/data" open_file "{\"path\":\"$f/$name\"}")
  check "open_file $name answers null ($out)" "$([[ $out == null ]]; echo $?)"
done
poll 20 grep -qx "$f/notes.txt" "$work/opened"
check "notes.txt with an execute bit opens in its application" $?
for name in program tool.sh trap.desktop; do
  poll 20 grep -qx "file://$f/$name" "$work/shown"
  check "$name is shown in the file manager" $?
done
# Anything the recorder was handed came before the reveals, which were waited for.
check "nothing else was opened" "$([[ $(wc -l <"$work/opened") -eq 1 ]]; echo $?)"
check "nothing was run" "$([[ ! -e $work/ran ]]; echo $?)"

echo "$passed passed, $fail failed"
[[ $fail -eq 0 ]]
