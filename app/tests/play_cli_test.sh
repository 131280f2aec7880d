#!/usr/bin/env bash
# The player helper and play_video as a user meets them: the helper's command line and its
# one line on standard error, and play_video through zelto-invoke, both against the
# scripted libmpv stand-in placed beside copies of the executables.
#   play_cli_test.sh DESKTOP INVOKE FAKE_LIBMPV
set -uo pipefail
desktop=$(realpath "$1") invoke=$(realpath "$2") fake=$(realpath "$3")
work=$(mktemp -d)
session_pid=""
cleanup() {
  [[ -n $session_pid ]] && kill "$session_pid" 2>/dev/null
  exec 7>&- 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail=0 passed=0
check() {  # check NAME EXPECTED ACTUAL
  if [[ "$2" == "$3" ]]; then passed=$((passed + 1)); else
    printf 'FAIL %s\n  expected [%s]\n  got      [%s]\n' "$1" "$2" "$3"; fail=$((fail + 1)); fi
}
# poll SECONDS COMMAND...: until COMMAND succeeds or time is up.
poll() {
  local end=$((SECONDS + $1)); shift
  until "$@"; do ((SECONDS < end)) || return 1; sleep 0.05; done
}
# place DIR BINARY [LIBRARY]: the executable in a folder of its own (a hard link, so that
# the running executable's folder is DIR), with the library beside it when given.
place() {
  mkdir -p "$1"
  ln "$2" "$1/" 2>/dev/null || cp "$2" "$1/"
  [[ -n ${3:-} ]] && cp "$3" "$1/libmpv.so.2"
  echo "$1/$(basename "$2")"
}
unset ZELTO_LIBMPV FAKE_MPV_VERSION FAKE_MPV_FAIL FAKE_MPV_EVENTS FAKE_MPV_LOG

v="$work/v.mkv"
printf 'not a video' >"$v"
printf '1\n00:00:01,000 --> 00:00:02,000\nhi\n' >"$work/A.SRT"
cp "$work/A.SRT" "$work/.srt"
cp "$work/A.SRT" "$work/a.txt"
mkdir "$work/rel" && cp "$v" "$work/rel/v.mkv"

# helper DESKTOP ARGS...: "exit code|the standard-error line".
helper() { local out; out=$("$@" 2>&1 >/dev/null); echo "$?|$out"; }
refused() { echo "2|play-bad-request: 인자가 올바르지 않다 ($1)"; }

check "relative video" "$(refused File)" "$(cd "$work" && helper "$desktop" --play rel/v.mkv)"
check "bare --play" "$(refused Usage)" "$(helper "$desktop" --play)"
check "a folder" "$(refused File)" "$(helper "$desktop" --play "$work")"
check "a URL" "$(refused File)" "$(helper "$desktop" --play file:///x.mkv)"
check "a URL to an existing file" "$(refused File)" "$(helper "$desktop" --play "file://$v")"
check "a control character" "$(refused File)" "$(helper "$desktop" --play "$work/"$'a\tb.mkv')"
check "--sub a.txt" "$(refused Subtitle)" "$(helper "$desktop" --play "$v" --sub "$work/a.txt")"
check "--sub .srt" "$(refused Subtitle)" "$(helper "$desktop" --play "$v" --sub "$work/.srt")"
check "--codepage CP949" "$(refused Codepage)" "$(helper "$desktop" --play "$v" --codepage CP949)"
check "--codepage before --sub" "$(refused Usage)" \
  "$(helper "$desktop" --play "$v" --codepage cp949 --sub "$work/A.SRT")"
check "3 arguments" "$(refused Usage)" "$(helper "$desktop" --play "$v" --sub)"
check "5 arguments" "$(refused Usage)" "$(helper "$desktop" --play "$v" --sub "$work/A.SRT" --codepage)"
check "7 arguments" "$(refused Usage)" \
  "$(helper "$desktop" --play "$v" --sub "$work/A.SRT" --codepage cp949 x)"
check "an unknown option" "$(refused Usage)" "$(helper "$desktop" --play "$v" --fullscreen yes)"

no_library="3|play-no-library: 영상 재생 라이브러리(libmpv)를 찾지 못했다"
bare=$(place "$work/bare" "$desktop")
with_fake=$(place "$work/fake" "$desktop" "$fake")
check "no library" "$no_library" "$(helper "$bare" --play "$v")"
check "a relative ZELTO_LIBMPV is not looked at" "$no_library" \
  "$(cd "$work" && ZELTO_LIBMPV=fake/libmpv.so.2 helper "$bare" --play "$v")"
check "ZELTO_LIBMPV naming a folder" "0|" "$(ZELTO_LIBMPV="$work/fake" helper "$bare" --play "$v")"
check "a library of API 1.109" \
  "3|play-library-version: 영상 재생 라이브러리의 판이 맞지 않다 (API 1.109, 필요한 판 2.x)" \
  "$(FAKE_MPV_VERSION=0x1006D helper "$with_fake" --play "$v")"

# What the library is asked, for a name with a dollar sign, an upper-case SRT and a code page.
dollar="$work/a\$b.mkv"
cp "$v" "$dollar"
check "played" "0|" "$(FAKE_MPV_LOG="$work/log" helper "$with_fake" --play "$dollar" --sub "$work/A.SRT" --codepage cp949)"
check "the options, in order" "option config=no
option idle=once
option force-window=yes
option osc=yes
option input-default-bindings=yes
option input-vo-keyboard=yes
option keep-open=yes
option ytdl=no
option hwdec=auto-safe
option audio-fallback-to-null=yes
option sub-auto=fuzzy
option autofit-larger=90%x90%
option screenshot-directory=~~desktop/
option title=a\$\$b.mkv — Zelto
option sub-codepage=cp949
initialize
observe fullscreen 1 0
command loadfile $dollar" "$(grep -E '^(option|initialize|observe|command)' "$work/log")"
check "the helper's own arguments" "argv --play $dollar --sub $work/A.SRT --codepage cp949" \
  "$(grep '^argv' "$work/log")"

# play_video in a session of zelto-invoke, whose copy has the stand-in beside it.
inv=$(place "$work/inv" "$invoke" "$fake")
inv_bare=$(place "$work/inv-bare" "$invoke")
check "app_info: the player is there" '"mpv":true' "$("$inv" app_info '{}' | grep -o '"mpv":[a-z]*')"
check "app_info: no player" '"mpv":false' "$("$inv_bare" app_info '{}' | grep -o '"mpv":[a-z]*')"
check "play_video without a library" '{"code":"play-no-library","detail":""}' \
  "$("$inv_bare" play_video "{\"path\":\"$v\"}")"
check "play_video on a folder" "{\"code\":\"play-bad-request\",\"detail\":\"$work\"}" \
  "$("$inv" play_video "{\"path\":\"$work\"}")"
check "play_video on a missing file" "{\"code\":\"play-bad-request\",\"detail\":\"$work/none.mkv\"}" \
  "$("$inv" play_video "{\"path\":\"$work/none.mkv\"}")"

# video_probe and the inspector's "video" member, on a clip made here.
clip="$work/clip.webm"
ffmpeg -v error -nostdin -y -f lavfi -i testsrc=size=64x48:rate=10 -f lavfi -i sine -t 0.3 \
  -c:v libvpx-vp9 -c:a libopus -pix_fmt yuv420p "$clip" 2>"$work/ffmpeg.log"
probe='{"container":"webm","video":["vp9"],"audio":["opus"],"width":64,"height":48}'
check "video_probe" "$probe" "$("$inv" video_probe "{\"path\":\"$clip\"}")"
check "inspect_file carries the probe" "\"video\":$probe" \
  "$("$inv" inspect_file "{\"path\":\"$clip\"}" | grep -o '"video":{[^}]*}')"
check "video_probe on text" "null" "$("$inv" video_probe "{\"path\":\"$work/a.txt\"}")"
mkfifo "$work/pipe.mkv"
check "video_probe on a FIFO answers" "null" \
  "$(timeout 30 "$inv" video_probe "{\"path\":\"$work/pipe.mkv\"}")"
check "video_probe without a path" \
  'invalid args `path` for command `video_probe`: command video_probe missing required key path' \
  "$("$inv" video_probe '{}')"

# session [VAR=VALUE...]: starts a session fed through fd 7, answers in $work/out.
session() {
  rm -f "$work/in" "$work/out" "$work/log"
  mkfifo "$work/in"
  env FAKE_MPV_LOG="$work/log" "$@" "$inv" --session <"$work/in" >"$work/out" 2>"$work/err" &
  session_pid=$!
  exec 7>"$work/in"
}
end_session() {
  exec 7>&-
  wait "$session_pid"
  session_pid=""
}
lines() { grep -c "$1" "$work/${2:-log}" 2>/dev/null; }
count_is() { [[ $(lines "$1" "${3:-log}") -eq $2 ]]; }

# Each video its own name, so that each helper's arguments can be told apart. A stray
# descriptor without close-on-exec, as a lock file or socket of the application may be.
for l in en null ko-KR xx de sub nosub; do cp "$v" "$work/v-$l.mkv"; done
exec 9>"$work/stray"
session
exec 9>&-
for l in en ko-KR xx de; do
  echo "{\"id\":\"$l\",\"cmd\":\"play_video\",\"args\":{\"path\":\"$work/v-$l.mkv\",\"lang\":\"$l\"}}" >&7
done
echo "{\"id\":\"null\",\"cmd\":\"play_video\",\"args\":{\"path\":\"$work/v-null.mkv\",\"subtitle\":null,\"lang\":null}}" >&7
echo "{\"id\":\"sub\",\"cmd\":\"play_video\",\"args\":{\"path\":\"$work/v-sub.mkv\",\"subtitle\":\"$work/A.SRT\",\"lang\":\"en\"}}" >&7
echo "{\"id\":\"nosub\",\"cmd\":\"play_video\",\"args\":{\"path\":\"$work/v-nosub.mkv\",\"subtitle\":\"$work/gone.srt\",\"lang\":\"en\"}}" >&7
poll 60 count_is '^destroy' 7
check "seven players ran to their end" "7" "$(lines '^destroy')"
check "seven answers of null" "7" "$(lines '"reply":null' out)"
for l in en de; do
  check "lang $l: no code page" "argv --play $work/v-$l.mkv" "$(grep "^argv --play $work/v-$l.mkv" "$work/log")"
done
for l in null ko-KR xx; do
  check "lang $l: cp949" "argv --play $work/v-$l.mkv --codepage cp949" \
    "$(grep "^argv --play $work/v-$l.mkv" "$work/log")"
done
check "a subtitle that is there" "argv --play $work/v-sub.mkv --sub $work/A.SRT" \
  "$(grep "^argv --play $work/v-sub.mkv" "$work/log")"
check "a missing subtitle is dropped" "argv --play $work/v-nosub.mkv" \
  "$(grep "^argv --play $work/v-nosub.mkv" "$work/log")"
check "only the standard streams reach the helper" "fds 0 1 2" "$(sort -u <(grep '^fds' "$work/log"))"
end_session
check "a clean end sends no event" "0" "$(lines '"event"' out)"

# A helper that finds the library of the wrong version ends with 3; the path comes back as
# it was sent.
session FAKE_MPV_VERSION=0x1006D
sent="$work/./v-en.mkv"
echo "{\"id\":1,\"cmd\":\"play_video\",\"args\":{\"path\":\"$sent\",\"lang\":\"ko\"}}" >&7
poll 60 count_is '"event":"play-ended"' 1 out
check "play-ended with code 3" "{\"path\":\"$sent\",\"code\":3}" \
  "$(grep -o '"event":"play-ended","payload":{[^}]*}' "$work/out" | sed 's/.*"payload"://')"
check "its line reaches the application's standard error" \
  "play-library-version: 영상 재생 라이브러리의 판이 맞지 않다 (API 1.109, 필요한 판 2.x)" "$(cat "$work/err")"
end_session

# A player killed with SIGKILL says nothing; a later one refused by the helper (a control
# character in its name) reports code 2, and it is the only event.
session FAKE_MPV_EVENTS=block
echo "{\"id\":1,\"cmd\":\"play_video\",\"args\":{\"path\":\"$work/v-en.mkv\",\"lang\":\"en\"}}" >&7
poll 60 count_is '^blocking' 1
pid=$(sed -n 's/^pid //p' "$work/log")
kill -9 "$pid"
gone() { [[ ! -e /proc/$pid ]]; }
poll 60 gone
check "the killed player was reaped" "0" "$(gone; echo $?)"
odd="$work/odd"$'\x01'".mkv"
cp "$v" "$odd"
echo "{\"id\":2,\"cmd\":\"play_video\",\"args\":{\"path\":\"$work/odd\\u0001.mkv\",\"lang\":\"en\"}}" >&7
poll 60 count_is '"event":"play-ended"' 1 out
check "only the refused helper reports" '{"path":"'"$work"'/odd\u0001.mkv","code":2}' \
  "$(grep -o '"event":"play-ended","payload":{[^}]*}' "$work/out" | sed 's/.*"payload"://')"
end_session

echo "$passed passed, $fail failed"
[[ $fail -eq 0 ]]
