#!/usr/bin/env bash
# Names from what files say about themselves, through zelto-invoke: release names of
# movies, photo EXIF, audio tags, office authors and program versions, the rename preview
# built on them, and the inspector's metadata rows. Fixtures come from real tools.
# Usage: rename_media_cli_test.sh ZELTO-INVOKE MAKE-FIXTURES FIXTURE-DIR
set -uo pipefail
invoke="$1"
"$2" "$3" || { echo "FAIL making the fixtures"; exit 1; }
fx="$3"
export LC_ALL=C.UTF-8
fail=0 passed=0
check() {  # check NAME EXPECTED ACTUAL
  if [[ "$2" == "$3" ]]; then passed=$((passed + 1)); else
    echo "FAIL $1: expected [$2] got [$3]"; fail=$((fail + 1)); fi
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ZELTO_DATA_DIR="$work/data"

# folder NAME FILE... : a folder of copies of fixtures (NEW=FIXTURE renames the copy).
folder() {
  local dir="$work/$1"
  shift
  mkdir -p "$dir"
  for f in "$@"; do
    if [[ "$f" == *=* ]]; then cp "$fx/${f#*=}" "$dir/${f%%=*}"; else cp "$fx/$f" "$dir/$f"; fi
  done
  echo "$dir"
}
# preview FOLDER CATEGORY [TEMPLATE] [OFFSET]: "src>new" per operation, then each problem
# as "!name:code:field", sorted.
preview() {
  local args
  args=$(F="$1" C="$2" T="${3:-}" O="${4:-0}" python3 -c '
import json, os
a = {"folder": os.environ["F"], "category": os.environ["C"], "utcOffset": int(os.environ["O"])}
if os.environ["T"]: a["template"] = os.environ["T"]
print(json.dumps(a))')
  "$invoke" rename_preview "$args" | F="$1" python3 -c '
import json, os, sys
r = json.load(sys.stdin)
base = os.environ["F"] + "/"
out = []
for o in (r["preview"] or {"plan": {"ops": []}})["plan"]["ops"]:
    new = o.get("new_name") or o["dst"][len(base):]
    out.append(o["src"][len(base):] + ">" + new)
for p in r["problems"]:
    out.append("!" + p["name"] + ":" + p["code"] + ":" + (p["field"] or ""))
print(" ".join(sorted(out)))'
}

# Movies: the release name gives title, year and resolution.
movies=$(folder movies)
touch "$movies/The.Matrix.1999.1080p.BluRay.x264-GROUP.mkv" "$movies/1917 (2019).mkv" \
  "$movies/2012.mkv"
check "movie default" \
  "!2012.mkv:rename-missing-field:year 1917 (2019).mkv>1917 (2019)/1917 (2019).mkv The.Matrix.1999.1080p.BluRay.x264-GROUP.mkv>The Matrix (1999)/The Matrix (1999) [1080p].mkv" \
  "$(preview "$movies" movie)"

# Photos: an untagged camera name still dates the photo; EXIF gives camera and position.
untagged=$(folder untagged IMG_20230512_143022.jpg)
check "photo default, date from the name" "IMG_20230512_143022.jpg>2023-05-12_0001.jpg" \
  "$(preview "$untagged" photo)"
photos=$(folder photos photo.jpg)
check "camera, position and time" "photo.jpg>Cam X -37.56654 -122.41942 140709.jpg" \
  "$(preview "$photos" other "{camera} {lat} {lon} {taken:HHmmss}.{ext}")"

# Music: tags first (ID3v1 where ID3v2's title is blank), else the name.
music=$(folder music song.mp3 blank-title.mp3)
check "music default" \
  "blank-title.mp3>Artist/Album/03 V1 Song.mp3 song.mp3>Artist/Album/03 Song.mp3" \
  "$(preview "$music" music)"
named=$(folder named "01 - Artist - Song.mp3")
check "track, artist and song from the name" "01 - Artist - Song.mp3>Artist - 01 Song.mp3" \
  "$(preview "$named" music "{artist} - {track:2} {song}.{ext}")"

# Office documents: the author's initials and the creation time in local time.
docs=$(folder docs kim.docx placeholder.docx)
check "initials and created at +09:00" \
  "!placeholder.docx:rename-missing-field:initials kim.docx>KJW_20160104-19.docx" \
  "$(preview "$docs" other "{initials}_{created:yyyyMMdd-HH}.{ext}" 540)"
check "a placeholder author is no author" \
  "!placeholder.docx:rename-missing-field:author kim.docx>Kim Ji-won.docx" \
  "$(preview "$docs" other "{author}.{ext}")"

# A part claiming 2.75 GiB of compressed data inside a sparse 3 GiB file: refused before
# anything is allocated, so the preview answers even under a 2 GiB address-space limit.
crafted="$work/crafted"
mkdir -p "$crafted"
python3 - "$fx/kim.docx" "$crafted/kim.docx" <<'EOF'
import struct, sys
b = bytearray(open(sys.argv[1], "rb").read())
at = b.find(b"PK\x01\x02")
while at >= 0:
    if b[at + 46:at + 63] == b"docProps/core.xml":
        b[at + 20:at + 24] = struct.pack("<I", 0xB0000000)
    at = b.find(b"PK\x01\x02", at + 1)
end = b.rfind(b"PK\x05\x06")
cd = struct.unpack("<I", b[end + 16:end + 20])[0]
hole = 3 << 30
b[end + 16:end + 20] = struct.pack("<I", cd + hole)
with open(sys.argv[2], "wb") as out:
    out.write(b[:cd])
    out.seek(cd + hole)
    out.write(b[cd:])
EOF
out=$( (ulimit -v 2097152; preview "$crafted" other "{author?}x.{ext}"); echo "rc=$?")
check "crafted part size under 2 GiB" "kim.docx>x.docx"$'\n'"rc=0" "$out"

# Programs: the file version, product and company of the version resource.
programs=$(folder programs Foo.exe zero.exe)
check "product, version, company" \
  "!zero.exe:rename-missing-field:ver Foo.exe>Foo App 1.2 Acme.exe" \
  "$(preview "$programs" other "{product} {ver}.{ver_minor} {company}.{ext}")"

# The inspector lists each group's keys in their order.
meta() {  # meta FILE [OFFSET]
  "$invoke" inspect_file "{\"path\":\"$1\",\"utcOffset\":${2:-0}}" |
    python3 -c 'import json, sys; print(json.dumps(json.load(sys.stdin)["meta"], ensure_ascii=False))'
}
check "inspect photo" \
  '[["taken", "2023-05-12T14:07:09"], ["camera", "Cam X"], ["lat", "-37.56654"], ["lon", "-122.41942"]]' \
  "$(meta "$photos/photo.jpg")"
check "inspect mp3" \
  '[["title", "Song"], ["artist", "Artist"], ["album", "Album"], ["albumartist", "Various"], ["track", "3"], ["disc", "2"], ["genre", "Pop"], ["year", "2001"]]' \
  "$(meta "$music/song.mp3")"
check "inspect exe" '[["product", "Foo App"], ["company", "Acme"], ["ver", "1"]]' \
  "$(meta "$programs/Foo.exe")"
check "inspect docx" '[["author", "Kim Ji-won"], ["created", "2016-01-04T19:00:00"]]' \
  "$(meta "$docs/kim.docx" 32400)"
check "inspect tiff by extension" \
  '[["taken", "2021-01-02T03:04:05"], ["camera", "Big Cam"]]' "$(meta "$fx/big.tif")"

# Nothing on disk changed.
check "files untouched" "kim.docx placeholder.docx" "$(cd "$docs" && ls | tr '\n' ' ' | sed 's/ $//')"

echo "rename media: $passed passed, $fail failed"
((fail == 0))
