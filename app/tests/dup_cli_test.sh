#!/usr/bin/env bash
# The duplicate search as zelto-invoke meets it: a fixture answered exactly (a copied
# folder, a sub-folder pair led by the covered copy, regenerable folders, links and a
# holding folder left out, counts as find gives them), the size threshold and the sampled
# windows, the 200-group cut, roots that cannot be listed, and cancelling in a session.
set -uo pipefail
invoke="$1"
fail=0 passed=0
check() {  # check NAME EXPECTED ACTUAL
  if [[ "$2" == "$3" ]]; then passed=$((passed + 1)); else
    echo "FAIL $1: expected [$2] got [$3]"; fail=$((fail + 1)); fi
}
wait_for() {  # wait_for PATTERN FILE SECONDS [COUNT]
  local end=$((SECONDS + $3)) count=${4:-1}
  while ((SECONDS < end)); do
    (($(grep -c "$1" "$2" 2>/dev/null) >= count)) && return 0
    sleep 0.05
  done
  return 1
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
data="$work/data"
find_dups() { "$invoke" --data-dir "$data" dup_find "$1"; }
# Seeded bytes: rand FILE SIZE SEED
rand() { python3 -c "import random,sys; sys.stdout.buffer.write(random.Random($3).randbytes($2))" >"$1"; }

# ---- the fixture ------------------------------------------------------------------------
fx="$work/fx"
mkdir -p "$fx/photos/sub" "$fx/backup/photos/sub" "$fx/work/.ZELTO-HOLD" "$fx/work/sub" \
  "$fx/proj/node_modules/pkg" "$fx/proj/__pycache__"
rand "$fx/photos/a.jpg" 3000000 1
rand "$fx/photos/sub/b.jpg" 2000000 2
cp "$fx/photos/a.jpg" "$fx/backup/photos/A.JPG"  # the copy names it in capitals
cp "$fx/photos/sub/b.jpg" "$fx/backup/photos/sub/b.jpg"
cp "$fx/photos/sub/b.jpg" "$fx/work/sub/b.jpg"
cp "$fx/photos/a.jpg" "$fx/work/.ZELTO-HOLD/a.jpg"
echo '{}' >"$fx/proj/package.json"
rand "$fx/proj/node_modules/pkg/big.bin" 2500000 3
cp "$fx/proj/node_modules/pkg/big.bin" "$fx/loose.bin"
rand "$fx/proj/__pycache__/m.pyc" 5000 4
ln -s photos "$fx/photolink"
ln -s photos/a.jpg "$fx/alink"
ln -s loose.bin "$fx/proj/biglink"
find "$fx" -exec touch -h -d @1700000000 {} +
fxs=$(python3 -c 'import json,sys; print(json.dumps(sys.argv[1])[1:-1])' "$fx")
copy() { printf '{"path":"%s/%s","newest":1700000000}' "$fxs" "$1"; }
want="{\"groups\":[\
{\"kind\":\"folder\",\"name\":\"photos\",\"bytes\":5000000,\"files\":2,\"copies\":[$(copy photos),$(copy backup/photos)]},\
{\"kind\":\"folder\",\"name\":\"sub\",\"bytes\":2000000,\"files\":1,\"copies\":[$(copy backup/photos/sub),$(copy work/sub)]}],\
\"regenerable\":[\
{\"path\":\"$fxs/proj/node_modules\",\"kind\":\"node_modules\",\"bytes\":2500000,\"files\":1},\
{\"path\":\"$fxs/proj/__pycache__\",\"kind\":\"python-cache\",\"bytes\":5000,\"files\":1}],\
\"files_seen\":$(find "$fx" -mindepth 1 -iname .zelto-hold -prune -o ! -type d ! -type l -print | wc -l),\
\"dirs_seen\":$(find "$fx" -mindepth 1 -iname .zelto-hold -prune -o -type d -print | wc -l),\
\"truncated\":false}"
check "the fixture's answer" "$want" "$(find_dups "{\"root\":\"$fx\",\"minMb\":1}")"

# ---- size threshold and sampled windows ------------------------------------------------
tw="$work/twins"
mkdir -p "$tw"/{w1000000,w1500000,mib,under}
python3 - "$tw" <<'PY'
import random, sys
tw = sys.argv[1]
def pair(folder, data, flip=None):
    open(f"{tw}/{folder}/a", "wb").write(data)
    if flip is not None:
        data = bytearray(data)
        data[flip] ^= 0xFF
    open(f"{tw}/{folder}/b", "wb").write(data)
# 3 MiB: windows at 0, 1441792 and 2883584, 256 KiB each.
pair("w1000000", random.Random(5).randbytes(3145728), 1000000)
pair("w1500000", random.Random(6).randbytes(3145728), 1500000)
pair("mib", random.Random(7).randbytes(1048576))
pair("under", random.Random(8).randbytes(1048575))
# A file with holes reads as its zeros: equal to its dense twin, not to one that differs
# by a byte outside the windows.
import os
os.makedirs(f"{tw}/sparse")
with open(f"{tw}/sparse/c", "wb") as f:
    f.truncate(3145728)
open(f"{tw}/sparse/d", "wb").write(bytes(3145728))
zeros = bytearray(3145728)
zeros[2500000] = 1
open(f"{tw}/sparse/e", "wb").write(zeros)
PY
names() {  # the groups' copies as "parent/name ..." per group, ";"-separated
  python3 -c '
import json, sys
j = json.load(sys.stdin)
print(";".join(" ".join("/".join(c["path"].split("/")[-2:]) for c in g["copies"]) for g in j["groups"]))'
}
# Copies that differ only outside the sampled windows are told apart by the full reading.
check "twins at minMb 1" "sparse/c sparse/d;mib/a mib/b" \
  "$(find_dups "{\"root\":\"$tw\",\"minMb\":1}" | names)"
check "twins at minMb 0" "sparse/c sparse/d;mib/a mib/b" \
  "$(find_dups "{\"root\":\"$tw\",\"minMb\":0}" | names)"
truncate -s 64M "$tw/big64a" "$tw/big64b"
truncate -s 63M "$tw/big63a" "$tw/big63b"
check "without minMb only 64 MiB and more" "twins/big64a twins/big64b" \
  "$(find_dups "{\"root\":\"$tw\"}" | names)"
check "minMb null is the default" "twins/big64a twins/big64b" \
  "$(find_dups "{\"root\":\"$tw\",\"minMb\":null}" | names)"

# ---- the 200-group cut -------------------------------------------------------------------
cut="$work/cut"
python3 - "$cut" <<'PY'
import os, sys
root = sys.argv[1]
for i in range(201):
    d = os.path.join(root, f"p{i:03d}")
    os.makedirs(d)
    for name in ("a", "b"):
        with open(os.path.join(d, name), "wb") as f:
            f.write(f"pair {i}".encode())
            f.truncate(1048577)
PY
out=$(find_dups "{\"root\":\"$cut\",\"minMb\":1}")
check "201 pairs: the first 200 in path order" \
  "$(for i in $(seq 0 199); do printf 'p%03d/a p%03d/b;' "$i" "$i"; done | sed 's/;$//')" "$(names <<<"$out")"
check "201 pairs: truncated" "true" "$(python3 -c 'import json,sys; print(str(json.load(sys.stdin)["truncated"]).lower())' <<<"$out")"

# ---- roots that cannot be listed --------------------------------------------------------
out=$(find_dups "{\"root\":\"$work/none\"}"); rc=$?
check "a missing root" '1 {"code":"scan-failed","detail":"No such file or directory"}' "$rc $out"
out=$(find_dups "{\"root\":\"$fx/loose.bin\"}"); rc=$?
check "a file as root" '1 {"code":"scan-failed","detail":"Not a directory"}' "$rc $out"
for v in /proc /dev; do
  out=$(find_dups "{\"root\":\"$v\"}"); rc=$?
  check "a virtual file system: $v" "1 {\"code\":\"dup-virtual-folder\",\"detail\":\"$v\"}" "$rc $out"
done

# ---- cancel and supersede in a session -----------------------------------------------------
# 2000 equal sparse files: the compare stage samples every one and takes a few seconds.
long="$work/long"
python3 - "$long" <<'PY'
import os, sys
os.makedirs(sys.argv[1])
for i in range(2000):
    with open(os.path.join(sys.argv[1], f"f{i:04d}"), "wb") as f:
        f.truncate(4 * 1048576)
PY
req() { printf '{"id":%s,"cmd":"%s","args":%s}\n' "$1" "$2" "$3"; }
small="{\"root\":\"$fx\",\"minMb\":1}"
{
  req 1 dup_cancel '{}'  # before any search: changes nothing for the next one
  req 2 dup_find "$small"
  wait_for '"id":2,' "$work/s1" 60
  req 3 dup_find "{\"root\":\"$long\",\"minMb\":1}"
  wait_for dup-progress "$work/s1" 60
  req 4 dup_cancel '{}'
  wait_for '"id":3,' "$work/s1" 60
} | "$invoke" --data-dir "$data" --session >"$work/s1"
check "dup_cancel answers null" '{"id":1,"reply":null}' "$(grep '"id":1,' "$work/s1")"
check "a cancel before the search does not stop it" "$want" \
  "$(grep '"id":2,' "$work/s1" | python3 -c 'import json,sys; print(json.dumps(json.loads(sys.stdin.read())["reply"], ensure_ascii=False, separators=(",",":")))')"
check "dup_cancel stops the running search" '{"id":3,"error":{"code":"scan-cancelled","detail":""}}' \
  "$(grep '"id":3,' "$work/s1")"
{
  req 5 dup_find "{\"root\":\"$long\",\"minMb\":1}"
  wait_for dup-progress "$work/s2" 60 3
  req 6 dup_find "$small"
  wait_for '"id":6,' "$work/s2" 60
} | "$invoke" --data-dir "$data" --session >"$work/s2"
check "a newer search stops the running one" '{"id":5,"error":{"code":"scan-cancelled","detail":""}}' \
  "$(grep '"id":5,' "$work/s2")"
check "and answers itself" 2 "$(grep '"id":6,' "$work/s2" | grep -o '"kind":"folder"' | wc -l)"
# The events of the long search: each with stage, files, bytes and total, 120 ms apart.
events=$(sed '/"id":5,/q' "$work/s2" | grep '^{"event":"dup-progress"')
check "event members" "stage files bytes total" \
  "$(head -1 <<<"$events" | python3 -c 'import json,sys; print(" ".join(json.loads(sys.stdin.read())["payload"]))')"
gaps=$(grep -o '"ms":[0-9]*' <<<"$events" | cut -d: -f2 |
  awk 'NR > 1 {n++; if ($1 - last < 120) bad++} {last = $1} END {print (n >= 2), bad + 0}')
check "dup-progress at least 120 ms apart" "1 0" "$gaps"

# ---- the removal plan ----------------------------------------------------------------------
# Held in a private home; the reply's members in their order, and nothing moved yet.
export HOME="$work/home"
mkdir -p "$HOME"
pick="{\"input\":{\"groups\":[{\"kind\":\"folder\",\"keep\":\"$fx/photos\",\"remove\":[\"$fx/backup/photos\"]}],\"rebuildable\":[\"$fx/proj/__pycache__\"],\"link\":false},\"lang\":\"en\"}"
out=$("$invoke" --data-dir "$data" dup_plan "$pick")
check "the plan's reply" "preview summary skipped|Move 2 items to the holding folder|0|move $fx/backup/photos duplicates;move $fx/proj/__pycache__ rebuildable|$HOME/Zelto Holding" \
  "$(python3 -c '
import json, sys
j = json.loads(sys.stdin.read())
ops = j["preview"]["plan"]["ops"]
print(" ".join(j), j["summary"], j["skipped"],
      ";".join(o["mode"] + " " + o["src"] + " " + o["dst"].split("/")[-4] for o in ops),
      ops[0]["dst"].split("/duplicates/")[0], sep="|")' <<<"$out")"
check "nothing moved yet" "0 1" "$([[ -d $fx/backup/photos ]]; echo -n "$? "; [[ -e $HOME/Zelto\ Holding ]]; echo $?)"
check "nothing verified" '{"code":"dup-nothing","detail":"Nothing to move."}' \
  "$("$invoke" --data-dir "$data" dup_plan '{"input":{"groups":[],"rebuildable":[]},"lang":"en"}')"
check "a kept copy inside a removal" "{\"code\":\"dup-overlap\",\"detail\":\"$fx/photos/sub\"}" \
  "$("$invoke" --data-dir "$data" dup_plan "{\"input\":{\"groups\":[{\"kind\":\"folder\",\"keep\":\"$fx/photos/sub\",\"remove\":[\"$fx/photos\"]}],\"rebuildable\":[]}}")"

# A plan asked for while a search runs stops the search.
{
  req 7 dup_find "{\"root\":\"$long\",\"minMb\":1}"
  wait_for dup-progress "$work/s3" 60
  req 8 dup_plan '{"input":{"groups":[],"rebuildable":[]},"lang":"en"}'
  wait_for '"id":7,' "$work/s3" 60
  wait_for '"id":8,' "$work/s3" 60
} | "$invoke" --data-dir "$data" --session >"$work/s3"
check "a plan stops the running search" '{"id":7,"error":{"code":"scan-cancelled","detail":""}}' \
  "$(grep '"id":7,' "$work/s3")"
check "and answers itself" '{"id":8,"error":{"code":"dup-nothing","detail":"Nothing to move."}}' \
  "$(grep '"id":8,' "$work/s3")"

echo "$passed passed, $fail failed"
((fail == 0))
