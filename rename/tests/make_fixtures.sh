#!/usr/bin/env bash
# Makes the metadata fixtures of the renamer's tests with the tools that write those
# formats for real (ImageMagick, exiftool, tiffset, lame, id3v2, flac, oggenc, zip, mingw binutils).
# Usage: make_fixtures.sh OUT. Test processes share OUT: the first one makes it, under a
# lock, and a change to this script makes it again.
set -euo pipefail
out="$1"
mkdir -p "$out"
exec 9>"$out.lock"
flock 9
stamp="$(sha1sum "$0" | cut -d' ' -f1)"
[[ -f "$out/.made" && "$(cat "$out/.made")" == "$stamp" ]] && exit 0
rm -rf "$out"
mkdir -p "$out"
cd "$out"
exif() { exiftool -q -q -overwrite_original "$@"; }

# Photos: Model, DateTimeOriginal and a south-west position.
photo_tags=(-Model="Cam X" -DateTimeOriginal="2023:05:12 14:07:09"
            -GPSLatitude=37.56654 -GPSLatitudeRef=S -GPSLongitude=122.41942 -GPSLongitudeRef=W)
convert -size 16x16 xc:teal photo.jpg
exif "${photo_tags[@]}" photo.jpg
for ext in png webp tif heic avif; do
  convert -size 16x16 xc:teal "photo.$ext"
  exif "${photo_tags[@]}" "photo.$ext"
done
# A TIFF whose tags lie past the first MiB read: tiffset rewrites the directory at the end.
convert -size 700x700 xc:teal -compress none big.tif
tiffset -s 272 "Big Cam" big.tif
tiffset -s 306 "2021:01:02 03:04:05" big.tif
convert -size 16x16 xc:teal IMG_20230512_143022.jpg
convert -size 16x16 xc:teal untagged.png
cp photo.jpg photo.JPG
# A lower-case reference still means south and west; a latitude past 90 drops the position.
convert -size 16x16 xc:teal lower-ref.jpg
exif -GPSLatitude#=37.5 -GPSLatitudeRef#=s -GPSLongitude#=10 -GPSLongitudeRef#=w lower-ref.jpg
convert -size 16x16 xc:teal over90.jpg
exif -Model="Cam X" -GPSLatitude#=91 -GPSLatitudeRef#=S -GPSLongitude#=10 -GPSLongitudeRef#=W over90.jpg
# Only the date written by the camera's clock: no position, no model.
convert -size 16x16 xc:teal digitized.jpg
exif -EXIF:CreateDate="2020:02:29 23:59:58" digitized.jpg

# Audio: tagged MP3 (ID3v2 and ID3v1), one whose ID3v2 title is blank, an untagged one
# named after its track, FLAC and Ogg Vorbis with their own comments.
silence() { head -c 17640 /dev/zero; }
silence | lame --quiet -r -s 44.1 --bitwidth 16 --signed --little-endian -m m - song.mp3 2>/dev/null
cp song.mp3 "01 - Artist - Song.mp3"
id3v2 -a Artist -A Album -t Song -T 3/12 -y 2001 -g 13 song.mp3
id3v2 --TPE2 "Various" --TPOS 2/2 song.mp3
cp song.mp3 blank-title.mp3
id3v2 -1 -t "V1 Song" blank-title.mp3
id3v2 -2 -t " " blank-title.mp3
silence | flac -s --force-raw-format --endian=little --sign=signed --channels=1 --bps=16 \
  --sample-rate=44100 -o song.flac -
metaflac --set-tag=ARTIST="Flac Artist" --set-tag=ALBUM="Flac Album" --set-tag=TITLE="Flac Song" \
  --set-tag=TRACKNUMBER=7 --set-tag=DISCNUMBER=1 --set-tag=DATE=1999-05-01 --set-tag=GENRE=Jazz \
  song.flac
silence | oggenc -Q -r -B 16 -C 1 -R 44100 -o song.ogg -
vorbiscomment -w -t "ARTIST=Ogg Artist" -t "TITLE=Ogg Song" -t "ALBUM=Ogg Album" \
  -t "TRACKNUMBER=4" -t "DATE=2010" song.ogg

# Office documents: OOXML core properties and OpenDocument meta, stored and deflated.
ooxml() {  # FILE CREATOR CREATED [ZIP OPTIONS]
  local file="$1" creator="$2" created="$3"
  shift 3
  rm -rf ooxml && mkdir -p ooxml/docProps
  cat >ooxml/docProps/core.xml <<EOF
<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:dcterms="http://purl.org/dc/terms/" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"><dc:title>Plan</dc:title><dc:creator>$creator</dc:creator><dcterms:created xsi:type="dcterms:W3CDTF">$created</dcterms:created></cp:coreProperties>
EOF
  printf '<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>' \
    >"ooxml/[Content_Types].xml"
  (cd ooxml && zip -q -X "$@" "../$file" "[Content_Types].xml" docProps/core.xml)
  rm -rf ooxml
}
ooxml kim.docx "Kim Ji-won" 2016-01-04T10:00:00Z
ooxml stored.docx "Kim Ji-won" 2016-01-04T10:00:00Z -0
ooxml placeholder.docx "  microsoft OFFICE user " 2016-01-04T10:00:00Z
ooxml hangul.docx "김지원" 2016-01-04T10:00:00+09:00
ooxml entities.docx "Lee &amp;lt; Park &amp; Co &bogus; &#xAC00;" 2016-01-04T10:00:00Z
rm -rf odf && mkdir odf
printf 'application/vnd.oasis.opendocument.text' >odf/mimetype
cat >odf/meta.xml <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<office:document-meta xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:meta="urn:oasis:names:tc:opendocument:xmlns:meta:1.0" xmlns:dc="http://purl.org/dc/elements/1.1/"><office:meta><meta:initial-creator>Ana Souza</meta:initial-creator><dc:creator>Someone Else</dc:creator><meta:creation-date>2019-03-02T08:30:00</meta:creation-date></office:meta></office:document-meta>
EOF
(cd odf && zip -q -X -0 ../notes.odt mimetype && zip -q -X ../notes.odt meta.xml)
rm -rf odf

# Windows programs: a version resource compiled by windres, linked around one instruction.
printf '.globl _start\n_start: ret\n' | x86_64-w64-mingw32-as -o start.o
program() {  # FILE VERSION(commas) PRODUCT COMPANY
  cat >version.rc <<EOF
1 VERSIONINFO
FILEVERSION $2
PRODUCTVERSION $2
BEGIN
  BLOCK "StringFileInfo"
  BEGIN
    BLOCK "040904B0"
    BEGIN
      VALUE "CompanyName", "$4"
      VALUE "FileDescription", "Test program"
      VALUE "ProductName", "$3"
    END
  END
  BLOCK "VarFileInfo"
  BEGIN
    VALUE "Translation", 0x409, 1200
  END
END
EOF
  x86_64-w64-mingw32-windres --preprocessor=cpp version.rc -O coff -o version.o
  x86_64-w64-mingw32-ld -s -e _start --subsystem windows start.o version.o -o "$1"
  rm -f version.rc version.o
}
program Foo.exe "1,2,0,0" "Foo App" "Acme"
program zero.exe "0,0,0,0" "Zero App" "Acme"
program seven.exe "0,0,0,7" "Seven" "Acme"
program one.exe "1,0,0,0" "One" "Acme"
program full.dll "1,2,3,4" "Full" "Acme"
rm -f start.o

echo "$stamp" >.made
