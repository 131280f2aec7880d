#!/usr/bin/env bash
# app_info as a fresh start meets it: the device's name, and the folder the home screen
# offers for the first map, from the XDG download folder, else ~/Downloads, else home.
set -uo pipefail
invoke="$1"
fail=0
check() {  # check NAME EXPECTED ACTUAL
  if [[ "$2" != "$3" ]]; then echo "FAIL $1: expected [$2] got [$3]"; fail=$((fail + 1)); fi
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
member() {  # member HOME NAME: one member of the reply, in a process with that home
  env -u XDG_CONFIG_HOME HOME="$1" "$invoke" --data-dir "$work/data" app_info '{"lang":"en"}' |
    python3 -c "import json, sys; print(json.load(sys.stdin)['$2'])"
}

check "device_name is the host name" "$(hostname)" "$(member "$work" device_name)"
home="$work/home"
mkdir -p "$home"
check "no Downloads folder: the home folder" "$home" "$(member "$home" downloads)"
mkdir "$home/Downloads"
check "~/Downloads" "$home/Downloads" "$(member "$home" downloads)"
mkdir -p "$home/.config" "$home/Téléchargements"
printf 'XDG_DOWNLOAD_DIR="$HOME/Téléchargements"\n' >"$home/.config/user-dirs.dirs"
check "the XDG download folder" "$home/Téléchargements" "$(member "$home" downloads)"
rmdir "$home/Téléchargements"
check "an XDG download folder that is gone: the home folder" "$home" "$(member "$home" downloads)"

# The texts of every language: codes the interface acts on alone have none, and no example
# names a drive letter or a Windows place.
for lang in ko en ja zh es pt fr de; do
  said=$("$invoke" --data-dir "$work/data" app_info "{\"lang\":\"$lang\"}" | python3 -c '
import json, re, sys
texts = json.load(sys.stdin)["texts"]
bad = [k for k in ("update-none", "scan-cancelled", "thumb-none") if k in texts]
# A lone "\\" may be named as a character; a path has a drive letter or two of them.
bad += [k for k, v in texts.items() if re.search(r"\b[C-E]:|\b[A-Za-z]:\\|\\\\|AppData|Program Files|NTFS", v)]
print(" ".join(bad))')
  check "$lang texts: no update-none, no Windows paths" "" "$said"
done

[[ $fail -eq 0 ]] && echo "app_info: all checks passed"
exit $fail
