#!/usr/bin/env bash
# scan_folder through zelto-invoke on a small tree whose view follows from the rules alone:
# the expected view below was worked out by hand.
#   scan_view_cli_test.sh ZELTO_INVOKE
set -uo pipefail
invoke=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ZELTO_DATA_DIR="$work/data"
root="$work/tree"

mkfile() {  # mkfile PATH BYTES
  mkdir -p "$(dirname "$1")"
  head -c "$2" /dev/zero >"$1"
}
mkfile "$root/readme.txt" 100
mkfile "$root/setup.exe" 1000
mkfile "$root/Projects/plan.xyz" 500
mkfile "$root/Projects/alpha/a.xyz" 300
mkfile "$root/Recipes/pasta.xyz" 200
mkdir -p "$root/Empty"
mkfile "$root/Ignored/song.mp3" 400
mkfile "$root/Ignored/sub/tune.mp3" 600
find "$root" -type f -exec touch -d @1700000000 {} +

"$invoke" rules_save "{\"rules\":{\"custom\":[{\"id\":\"u1\",\"name\":\" Cooking \",\"keywords\":[\"Recipes\"]}],
  \"folders\":[{\"path\":\"$root/Projects/\",\"category\":\"work\"},{\"path\":\"$root/Ignored\"}]}}" >/dev/null ||
  { echo "FAIL rules_save"; exit 1; }
got=$("$invoke" scan_folder "{\"root\":\"$root\"}") || { echo "FAIL scan_folder: $got"; exit 1; }

# Root: 1100 own bytes; Projects 800; Recipes 200; Empty 0; Ignored 1000 (pinned to no
# category, so it counts as other). work = the Projects region (800) + the root's text
# file (100); utility = the root's setup.exe alone; u1 = Recipes by its keyword.
want=$(R="$root" python3 - <<'PY'
import json, os
r = os.environ["R"]
def top(name, b):
    return {"path": f"{r}/{name}", "name": name, "bytes": b, "total_bytes": b, "files": 1,
            "newest": 1700000000, "state": "confirmed", "share": 1.0}
view = {
    "root": r, "total_bytes": 3100, "other_bytes": 1000, "dirs": 6, "files": 7, "errors": 0,
    "scanned_at": 0,
    "categories": [
        {"id": "utility", "bytes": 1000, "folders": 0, "confidence": 1.0, "hint": "move_and_link",
         "chips": [], "top": [], "loose": {"files": 1, "bytes": 1000}},
        {"id": "work", "bytes": 900, "folders": 1, "confidence": 1.0, "hint": "move", "chips": [],
         "top": [top("Projects", 800)], "loose": {"files": 1, "bytes": 100}},
        {"id": "u1", "bytes": 200, "folders": 1, "confidence": 1.0, "hint": "move",
         "chips": ["recipes"], "top": [top("Recipes", 200)], "loose": None},
    ],
    "mixed": [],
    "children": [
        {"path": f"{r}/Ignored", "name": "Ignored", "bytes": 1000, "purpose": None},
        {"path": f"{r}/Projects", "name": "Projects", "bytes": 800, "purpose": "work"},
        {"path": f"{r}/Recipes", "name": "Recipes", "bytes": 200, "purpose": "u1"},
        {"path": f"{r}/Empty", "name": "Empty", "bytes": 0, "purpose": None},
    ],
    "fast": False, "cached": False, "stale": False, "network": False, "updated_at": None,
    "unknown": False,
}
print(json.dumps(view, separators=(",", ":"), ensure_ascii=False))
PY
)
# The scan's start time is the one value a test cannot fix.
got=$(sed -E 's/"scanned_at":[0-9]+/"scanned_at":0/' <<<"$got")
passed=0 failed=0
if [[ "$got" == "$want" ]]; then
  passed=$((passed + 1))
else
  echo "FAIL view"
  echo " want: $want"
  echo " got:  $got"
  failed=$((failed + 1))
fi

# Chips are the clues the judge found, strongest first, never its labels ("audio 100%"):
# the album's tracks, the folder's own name and its sub-folder's name.
album="$work/fixture"
for i in 1 2 3 4 5 6 7 8; do mkfile "$album/Music/Album/track0$i.mp3" 3000000; done
chips=$(ZELTO_DATA_DIR="$work/data-album" "$invoke" scan_folder "{\"root\":\"$album\"}" |
  python3 -c 'import json,sys; print(json.dumps({c["id"]: c["chips"] for c in json.load(sys.stdin)["categories"]}))')
if [[ "$chips" == '{"music": ["@audio", "music", "album/"]}' ]]; then
  passed=$((passed + 1))
else
  echo "FAIL album chips: $chips"
  failed=$((failed + 1))
fi
echo "$passed passed, $failed failed"
[[ $failed -eq 0 ]]
