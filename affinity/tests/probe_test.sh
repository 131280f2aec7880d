#!/usr/bin/env bash
# zelto-affinity-probe walks like a scan: a relative folder is made absolute, folders below
# the node depth get no verdict of their own, and a project's ".git" is judged but does not
# count towards the project.
#   probe_test.sh PROBE
set -uo pipefail
probe=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
check() {  # check NAME CONDITION-EXIT-CODE
  if [[ $2 -eq 0 ]]; then echo "ok   $1"; else echo "FAIL $1"; fail=$((fail + 1)); fi
}

mkdir -p "$work/tree/webapp/src" "$work/tree/webapp/.git/objects/pack" "$work/tree/a/b/c/d/e"
printf '{"name":"webapp"}\n' >"$work/tree/webapp/package.json"
for f in main app view store; do printf 'export const %s = 1;\n' "$f" >"$work/tree/webapp/src/$f.ts"; done
# Many megabytes of pictures inside .git would make the project a photo folder if counted.
for i in 1 2 3 4 5 6; do truncate -s 4M "$work/tree/webapp/.git/objects/pack/img$i.jpg"; done
out=$(cd "$work" && "$probe" tree)
check "exit 0" $?

head -1 <<<"$out" | grep -qx "$work/tree"
check "the relative root is printed absolute" $?
grep -qx "$work/tree/a/b/c/d" <<<"$out"
check "a folder at the node depth has a verdict" $?
! grep -q "^$work/tree/a/b/c/d/e" <<<"$out"
check "a folder below the node depth has none" $?
grep -A1 -x "$work/tree/webapp" <<<"$out" | tail -1 | grep -q '^  dev '
check "the project is dev, its .git's pictures left out" $?
grep -qx "$work/tree/webapp/.git" <<<"$out"
check "the .git folder is judged itself" $?

echo "$fail failures"
[[ $fail -eq 0 ]]
