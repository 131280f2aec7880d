#!/usr/bin/env bash
# Remembered subtitles as the interface meets them through zelto-invoke: the exact store,
# refused subtitles that leave it alone, an unreadable store, many picks at once in one
# process, and the pick in front of video_subtitles.
set -uo pipefail
invoke="$1"
fail=0 passed=0
check() {  # check NAME EXPECTED ACTUAL
  if [[ "$2" == "$3" ]]; then passed=$((passed + 1)); else
    echo "FAIL $1: expected [$2] got [$3]"; fail=$((fail + 1)); fi
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
d="$work/Zelto"
v="$work/films"
mkdir -p "$v/Subs" "$work/other"
touch "$v/Movie.mkv" "$v/Other.mkv" "$v/Movie.en.srt" "$v/Subs/Movie.ko.srt" "$v/notes.txt"
printf '1\n' >"$work/other/Picked.ko.SRT"

out=$("$invoke" --data-dir "$d" subtitle_map "{\"video\":\"$v/Movie.mkv\"}"; echo "rc=$?")
check "forgetting without a pick" $'null\nrc=0' "$out"
[[ ! -e "$d" ]]; check "writes nothing" 0 $?

out=$("$invoke" --data-dir "$d" subtitle_map \
  "{\"video\":\"$v/Movie.mkv\",\"subtitle\":\"$work/other/Picked.ko.SRT\"}"; echo "rc=$?")
check "a pick" $'null\nrc=0' "$out"
store=$(cat "$d/subtitle-map.json")
check "compact store by the path as written" \
  "{\"$v/Movie.mkv\":{\"subtitle\":\"$work/other/Picked.ko.SRT\",\"at\":" "${store%\"at\":*}\"at\":"
[[ "${store##*\"at\":}" =~ ^[0-9]+\}\}$ ]]; check "a time in seconds" 0 $?
check "store mode" 600 "$(stat -c %a "$d/subtitle-map.json")"
cp "$d/subtitle-map.json" "$work/before.json"

for bad in "$v/notes.txt" "$v/Subs" "$v/gone.srt"; do
  out=$("$invoke" --data-dir "$d" subtitle_map "{\"video\":\"$v/Movie.mkv\",\"subtitle\":\"$bad\"}"
        echo "rc=$?")
  check "refused $bad" "{\"code\":\"play-bad-request\",\"detail\":\"$bad\"}"$'\nrc=1' "$out"
  cmp -s "$work/before.json" "$d/subtitle-map.json"; check "store unchanged by $bad" 0 $?
done

out=$("$invoke" --data-dir "$d" video_subtitles "{\"path\":\"$v/Movie.mkv\",\"lang\":\"ko\"}")
check "the pick first, by its whole path" \
  "[{\"path\":\"$work/other/Picked.ko.SRT\",\"name\":\"$work/other/Picked.ko.SRT\",\"lang\":\"ko\",\"mapped\":true},{\"path\":\"$v/Subs/Movie.ko.srt\",\"name\":\"Subs/Movie.ko.srt\",\"lang\":\"ko\",\"mapped\":false},{\"path\":\"$v/Movie.en.srt\",\"name\":\"Movie.en.srt\",\"lang\":\"en\",\"mapped\":false}]" \
  "$out"
"$invoke" --data-dir "$d" subtitle_map "{\"video\":\"$v/Movie.mkv\",\"subtitle\":\"$v/Movie.en.srt\"}" >/dev/null
out=$("$invoke" --data-dir "$d" video_subtitles "{\"path\":\"$v/Movie.mkv\"}")
check "a pick from the list is listed once" \
  "[{\"path\":\"$v/Movie.en.srt\",\"name\":\"Movie.en.srt\",\"lang\":\"en\",\"mapped\":true},{\"path\":\"$v/Subs/Movie.ko.srt\",\"name\":\"Subs/Movie.ko.srt\",\"lang\":\"ko\",\"mapped\":false}]" \
  "$out"
out=$("$invoke" --data-dir "$d" video_subtitles "{\"path\":\"$v/MOVIE.mkv\"}" | grep -c '"mapped":true')
check "another file's name is another key" 0 "$out"

printf '[1,2]' >"$d/subtitle-map.json"
"$invoke" --data-dir "$d" subtitle_map "{\"video\":\"$v/Movie.mkv\",\"subtitle\":\"$v/Movie.en.srt\"}" >/dev/null
check "an unreadable store is kept aside" "[1,2]" "$(cat "$d/subtitle-map.json.bad")"
keys=$(python3 -c 'import json,sys; print(list(json.load(open(sys.argv[1]))))' "$d/subtitle-map.json")
check "and replaced by a valid one" "['$v/Movie.mkv']" "$keys"

# 64 picks at once in one process: none may be lost, the store never torn.
rm -f "$d/subtitle-map.json"
requests=""
for i in $(seq 1 64); do
  requests+="{\"id\":$i,\"cmd\":\"subtitle_map\",\"args\":{\"video\":\"$v/clip$i.mkv\",\"subtitle\":\"$v/Movie.en.srt\"}}"$'\n'
done
replies=$(printf '%s' "$requests" | "$invoke" --data-dir "$d" --session | grep -c '"reply":null')
check "64 replies" 64 "$replies"
keys=$(python3 -c 'import json,sys; print(len(json.load(open(sys.argv[1]))))' "$d/subtitle-map.json")
check "64 keys" 64 "$keys"
leftovers=$(find "$d" -name 'subtitle-map.json.tmp*' | wc -l)
check "no temporary files left" 0 "$leftovers"

echo "subtitle cli: $passed passed, $fail failed"
[[ $fail -eq 0 ]]
