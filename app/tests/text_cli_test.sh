#!/usr/bin/env bash
# Subtitles in legacy East Asian encodings through zelto-invoke, made by iconv from UTF-8
# text: read_text names each encoding and gives the text back as written, Korean files
# stay EUC-KR, and video_subtitles ranks the files by the language of their text.
set -uo pipefail
invoke="$1"
export LC_ALL=C.UTF-8
fail=0 passed=0
check() {  # check NAME EXPECTED ACTUAL
  if [[ "$2" == "$3" ]]; then passed=$((passed + 1)); else
    echo "FAIL $1: expected [$2] got [$3]"; fail=$((fail + 1)); fi
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ZELTO_DATA_DIR="$work/data"
src="$work/src"
films="$work/films"
mkdir -p "$src" "$films"

# cues NAME LINE...: an SRT file of one cue per line, in UTF-8.
cues() {
  local name="$1" n=0
  shift
  for line in "$@"; do
    n=$((n + 1))
    printf '%d\n00:00:%02d,000 --> 00:00:%02d,500\n%s\n\n' "$n" $((n * 3)) $((n * 3 + 2)) "$line"
  done >"$src/$name"
}

cues zh.srt '你回来了？今天怎么这么晚？' '公司开会开到很晚，路也堵。' '饭已经做好了，快来吃吧。' \
  '谢谢你，我真的饿坏了。' '明天早点回家，好吗？'
cues ja.srt 'おはようございます。' '今日はいい天気ですね。' '駅まで一緒に行きましょうか。' \
  'ありがとう、助かります。' 'それでは、また明日。'
cues ja-short.srt 'まって！どこへいくの？' 'すぐもどるから、しんぱいしないで。'
cues ko.srt '오늘 저녁에 시간 있어요?' '같이 밥 먹고 싶어서요.' '미안해요, 벌써 약속이 있어요.' \
  '그럼 내일은 어때요?' '좋아요, 내일 봐요.'
cues ko-short.srt '어디 가? 기다려!' '금방 올게, 걱정 마.'
cues ko-hanja.srt '大韓民國 憲法 第一條' '대한민국은 民主共和國이다.'
cues ko-mixed.srt '[음악] Seoul, 1988' '민수: Hey, 잠깐만!' '- OK, 알았어.'
cues ko-cp949.srt '똠방각하, 햏자가 왔습니다.' '뷁! 이게 뭐야?'

# legacy SOURCE ICONV-CODE TARGET
legacy() { iconv -f UTF-8 -t "$2" "$src/$1" >"$3" || echo "FAIL iconv $1 to $2"; }
# read_back FILE SOURCE: the encoding read_text names, and whether its text is SOURCE's.
read_back() {
  R="$("$invoke" read_text "{\"path\":\"$1\"}")" python3 -c '
import json, os, sys
r = json.loads(os.environ["R"])
print(r["encoding"], r["text"] == open(sys.argv[1], encoding="utf-8").read())' "$2"
}

legacy zh.srt GBK "$work/zh.gbk.srt"
legacy ja.srt EUC-JP "$work/ja.eucjp.srt"
legacy ja-short.srt SHIFT_JIS "$work/ja-short.sjis.srt"
check "5-cue GBK" "gb18030 True" "$(read_back "$work/zh.gbk.srt" "$src/zh.srt")"
check "5-cue EUC-JP" "EUC-JP True" "$(read_back "$work/ja.eucjp.srt" "$src/ja.srt")"
check "short Shift_JIS" "Shift_JIS True" "$(read_back "$work/ja-short.sjis.srt" "$src/ja-short.srt")"
for k in ko ko-short ko-hanja ko-mixed; do
  legacy "$k.srt" EUC-KR "$work/$k.euckr.srt"
  check "Korean $k" "EUC-KR True" "$(read_back "$work/$k.euckr.srt" "$src/$k.srt")"
done
legacy ko-cp949.srt CP949 "$work/ko-cp949.srt"
check "Korean of code page 949" "EUC-KR True" "$(read_back "$work/ko-cp949.srt" "$src/ko-cp949.srt")"

# The list for a film with one subtitle of each language and none in the names: the
# interface's language first, each file tagged with the language of its text.
touch "$films/Film.mkv" "$films/Other.mkv"
cp "$work/zh.gbk.srt" "$films/Film.1.srt"
cp "$work/ja.eucjp.srt" "$films/Film.2.srt"
cp "$work/ko.euckr.srt" "$films/Film.3.srt"
cp "$work/ja-short.sjis.srt" "$films/Film.4.srt"
listed() {  # listed LANG: "name lang" of each subtitle, in order
  R="$("$invoke" video_subtitles "{\"path\":\"$films/Film.mkv\",\"lang\":\"$1\"}")" python3 -c '
import json, os
print(", ".join(s["name"] + " " + str(s["lang"]) for s in json.loads(os.environ["R"])))'
}
check "ranked for Korean" "Film.3.srt ko, Film.1.srt zh, Film.2.srt ja, Film.4.srt ja" "$(listed ko)"
check "ranked for Chinese" "Film.1.srt zh, Film.2.srt ja, Film.3.srt ko, Film.4.srt ja" "$(listed zh-CN)"
check "ranked for Japanese" "Film.2.srt ja, Film.4.srt ja, Film.1.srt zh, Film.3.srt ko" "$(listed ja)"

echo "text cli: $passed passed, $fail failed"
[[ $fail -eq 0 ]]
