#!/usr/bin/env bash
# The rename preview as the renaming screen meets it through zelto-invoke: rule faults with
# their positions, rule choice, names rendered from a file's date and name, collisions,
# AI values, the work presets and read-back. Nothing on disk may change.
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

preview() {  # preview FOLDER CATEGORY [EXTRA-JSON-MEMBERS]
  "$invoke" rename_preview "{\"folder\":\"$1\",\"category\":\"$2\"${3:+,$3}}"
}
# q JSON EXPR: a Python expression over the reply `r`; "p" lists the ops as "src>new".
q() {
  R="$1" python3 -c '
import json, os, sys
r = json.loads(os.environ["R"])
def name(path): return path.rsplit("/", 1)[-1]
def p():
    v = r["preview"]
    if v is None: return "none"
    return " ".join(name(o["src"]) + ">" + (o.get("new_name") or o["dst"].split(os.environ["W"] + "/", 1)[-1])
                    for o in v["plan"]["ops"])
print(eval(sys.argv[1]))' "$2"
}
export W="$work"
one="$work/one"
mkdir -p "$one"
touch -d '2005-07-09 13:00:00 UTC' "$one/a.txt"

# Rule faults, with the exact texts and positions counted from the rule as typed.
bad() {  # bad RULE EXPECTED-DETAIL
  local rule_json
  rule_json=$(RULE="$1" python3 -c 'import json, os; print(json.dumps(os.environ["RULE"]))')
  out=$(preview "$one" other "\"template\":$rule_json"; echo "rc=$?")
  check "bad rule [$1]" "{\"code\":\"rename-bad-template\",\"detail\":\"$2\"}"$'\nrc=1' "$out"
}
bad ' {x' "2번째 글자의 '{' 가 닫히지 않았습니다"
bad 'a}' "2번째 글자의 '}' 에 짝이 되는 '{' 가 없습니다"
bad '{a?|b}' "1번째 글자: 필드 이름 'a?' 은 영문자로 시작하고 영문자·숫자·밑줄만 쓸 수 있습니다"
bad '{n:21}' "필드 'n' 의 서식 '21' 을 알 수 없습니다"
bad '{d:yyy}' "필드 'd' 의 서식 'yyy' 을 알 수 없습니다"
bad '{AI:x}' "필드 'AI' 의 서식 'x' 을 알 수 없습니다"
bad '{ai: }' "1번째 글자: AI 필드는 {ai:이름} 처럼 이름이 있어야 합니다"
bad 'a:b' "2번째 글자 ':' 는 파일 이름에 쓸 수 없습니다"
bad 'x{}' "2번째 글자: 필드 이름이 비어 있습니다"

out=$(preview "$one" video '"template":"   "'; echo "rc=$?")
check "blank rule, no default" '{"code":"rename-no-template","detail":"video"}'$'\nrc=1' "$out"
out=$(preview "$work/missing" photo; echo "rc=$?")
check "missing folder" '{"code":"scan-failed","detail":"No such file or directory"}'$'\nrc=1' "$out"
empty="$work/empty"
mkdir -p "$empty"
r=$(preview "$empty" photo)
check "empty folder" "None 0 []" "$(q "$r" 'r["preview"], r["unchanged"], r["problems"]' | tr -d '(),')"

# Names from the file's date, the offset (clamped to 14 hours) and its name.
named() {  # named RULE [OFFSET]
  local rule_json
  rule_json=$(RULE="$1" python3 -c 'import json, os; print(json.dumps(os.environ["RULE"]))')
  q "$(preview "$one" other "\"template\":$rule_json${2:+,\"utcOffset\":$2}")" 'p()'
}
check "date in UTC" "a.txt>05-07-09 13.txt" "$(named '{modified:yy-MM-dd HH}.{ext}')"
check "offset 120" "a.txt>05-07-09 15.txt" "$(named '{modified:yy-MM-dd HH}.{ext}' 120)"
check "offset clamped" "a.txt>05-07-10 03.txt" "$(named '{modified:yy-MM-dd HH}.{ext}' 9999)"
check "doubled braces" "a.txt>{a}.txt" "$(named '{{{name}}}.{ext}')"
check "device name" "a.txt>_con.txt" "$(named 'con.{ext}')"
check "no way up" "a.txt>ax.txt" "$(named '../../{name}x.{ext}')"
check "into a folder" "a.txt>one/a/a.txt" "$(named '{name}/{name}.{ext}')"
r=$(preview "$one" other '"template":"{name}/{name}.{ext}"')
check "a folder move" "relocate move" "$(q "$r" 'r["preview"]["plan"]["ops"][0]["op"] + " " + r["preview"]["plan"]["ops"][0]["mode"]')"
check "empty optional slot" "a.txt>2005-07-09_0001.txt" \
  "$(named '{modified:yyyy-MM-dd}_{place?}_{seq:4}.{ext}')"
long=$(printf 'a%.0s' $(seq 300))
check "300 bytes fit 255" "255" "$(q "$(preview "$one" other "\"template\":\"$long.{ext}\"")" \
  'len(r["preview"]["plan"]["ops"][0]["new_name"].encode())')"
hangul=$(printf '가%.0s' $(seq 100))
check "cut on a character" "253 True" "$(q "$(preview "$one" other "\"template\":\"$hangul.{ext}\"")" \
  'len(r["preview"]["plan"]["ops"][0]["new_name"].encode()), r["preview"]["plan"]["ops"][0]["new_name"].endswith("가.txt")' | tr -d '(),')"
r=$(preview "$one" other '"template":"..."')
check "empty name" '[{"name": "a.txt", "code": "rename-empty-name", "field": null, "value": null}] None' \
  "$(q "$r" 'json.dumps(r["problems"], ensure_ascii=False) + " " + str(r["preview"])')"

ext="$work/ext"
mkdir -p "$ext"
touch "$ext/Backup.TAR.GZ" "$ext/.bashrc" "$ext/x.tar.gz"
r=$(preview "$ext" other '"template":"{name}.{ext}"')
check "extensions" "Backup.TAR.GZ>Backup.tar.gz 2" "$(q "$r" 'p() + " " + str(r["unchanged"])')"

# A name that is not UTF-8 is left out, never renamed through its lossy text; a name that
# really holds U+FFFD is renamed.
raw="$work/raw"
mkdir -p "$raw"
touch "$raw/$(printf 'bad\xff').txt" "$raw/ok$(printf '\xef\xbf\xbd').txt"
r=$(preview "$raw" other '"template":"{name}_x.{ext}"' 2>/dev/null)
check "not UTF-8" 'ok\ufffd.txt>ok\ufffd_x.txt [] 0' \
  "$(q "$r" 'p().encode("unicode_escape").decode() + " " + str(r["problems"]) + " " + str(r["unchanged"])')"

# Collisions: the file that bears the name keeps it, the others are numbered; two
# operations are checked with one notice.
same="$work/same"
mkdir -p "$same"
touch "$same/p.txt" "$same/q.txt" "$same/same.txt"
"$invoke" --events rename_preview "{\"folder\":\"$same\",\"category\":\"other\",\"template\":\"same.{ext}\"}" \
  >"$work/reply" 2>"$work/events"
r=$(cat "$work/reply")
check "collisions" "p.txt>same_2.txt q.txt>same_3.txt 1" "$(q "$r" 'p() + " " + str(r["unchanged"])')"
check "one check notice" '{"stage":"check","done":0,"total":2,"name":""}' \
  "$(python3 -c 'import json,sys
for l in open(sys.argv[1]):
    e = json.loads(l)
    if e["event"] == "work-progress": print(json.dumps(e["payload"], separators=(",", ":")))' "$work/events")"
check "plan id, no issues" "True []" \
  "$(q "$r" 'r["preview"]["plan"]["plan_id"].startswith("pln_"), r["preview"]["issues"]' | tr -d '(),')"
"$invoke" --events rename_preview "{\"folder\":\"$one\",\"category\":\"other\",\"template\":\"b.{ext}\"}" \
  >/dev/null 2>"$work/events"
check "one operation, no notice" "0" "$(grep -c work-progress "$work/events")"

# The plan is checked as every preview is: the data folder is protected.
inside="$ZELTO_DATA_DIR/inside"
mkdir -p "$inside"
touch "$inside/a.txt"
check "checked" '[{"op_index": 0, "kind": "protected_path", "path": "'"$inside"'/a.txt"}]' \
  "$(q "$(preview "$inside" other '"template":"b.{ext}"')" 'json.dumps(r["preview"]["issues"])')"

# AI values keyed by path and by file name; a file without one cannot be named, and takes
# no number.
ai="$work/ai"
mkdir -p "$ai"
touch "$ai/a.txt" "$ai/b.txt" "$ai/c.txt"
r=$(preview "$ai" other "\"template\":\"{ai:x}_{seq:2}.{ext}\",\"aiValues\":{\"$ai/a.txt\":{\"x\":\"alpha\"},\"b.txt\":{\"x\":\"beta\"}}")
check "ai values" "a.txt>alpha_01.txt b.txt>beta_02.txt" "$(q "$r" 'p()')"
check "ai missing" "c.txt rename-missing-field ai:x None" \
  "$(q "$r" '" ".join(str(v) for v in r["problems"][0].values())')"
r=$(preview "$ai" other "\"template\":\"{taken:yyyy}\",\"aiValues\":{\"a.txt\":{\"taken\":\"soon\"}}")
check "ai bad value" "a.txt rename-bad-value taken soon" \
  "$(q "$r" '" ".join(str(v) for v in r["problems"][0].values())')"

# Work folders: the seven presets, read-back of a name that follows the rule, and a rule
# typed by hand that equals a preset.
docs="$work/docs"
mkdir -p "$docs"
touch "$docs/Team Meeting Minutes v2.0 FINAL.docx"
r=$(preview "$docs" work '"preset":"version-status"')
check "presets" "iso-date version-status client-first doctype-first iso19650 johnny-decimal initials" \
  "$(q "$r" '" ".join(x["id"] for x in r["presets"])')"
check "preset keys" "id template example source" "$(q "$r" '" ".join(r["presets"][0].keys())')"
check "read back" "None 1 [] version-status" \
  "$(q "$r" 'r["preview"], r["unchanged"], r["problems"], r["preset"]' | tr -d "(),'")"
r=$(preview "$docs" work '"template":"  {subject?} v{ver}.{ver_minor} {status?}.{ext} "')
check "typed preset" "version-status|  {subject?} v{ver}.{ver_minor} {status?}.{ext} " \
  "$(q "$r" 'r["preset"] + "|" + r["template"]')"
r=$(preview "$docs" work '"preset":"no-such"')
check "unknown preset falls back" "{date:yyyyMMdd}_{project?}_{subject?}_v{ver:2}_{status?}.{ext} iso-date" \
  "$(q "$r" 'r["template"] + " " + r["preset"]')"
check "reply members" "template preview unchanged problems presets preset" "$(q "$r" '" ".join(r.keys())')"
check "other category" "[] None" "$(q "$(preview "$one" other '"template":"x"')" 'r["presets"], r["preset"]' | tr -d '(),')"

# The whole folder, in name order: 10,000 files give 10,000 operations, numbered and listed
# the same on every run and whatever order the file system lists them in.
big="$work/big"
mkdir -p "$big/a" "$big/b"
python3 - "$big" <<'PY'
import os, random, sys
names = [f"clip {i}.txt" for i in range(10000)]
for folder, order in (("a", names), ("b", random.Random(5).sample(names, len(names)))):
    for n in order:
        open(os.path.join(sys.argv[1], folder, n), "w").close()
PY
ops() {  # ops FOLDER: the operations as "source>new name" lines, without the folder
  preview "$1" other '"template":"{seq:5} {name}.{ext}"' | python3 -c '
import json, sys
r = json.load(sys.stdin)
for o in r["preview"]["plan"]["ops"]:
    print(o["src"].rsplit("/", 1)[-1] + ">" + o["new_name"])
print("unchanged", r["unchanged"], "problems", len(r["problems"]))'
}
ops "$big/a" >"$work/a1"
ops "$big/a" >"$work/a2"
ops "$big/b" >"$work/b1"
check "every file of a big folder" "10000 unchanged 0 problems 0" \
  "$(grep -c '>' "$work/a1") $(tail -1 "$work/a1")"
check "numbered in natural name order" "clip 0.txt>00001 clip 0.txt clip 10.txt>00011 clip 10.txt" \
  "$(grep -E '^clip (0|10)\.txt>' "$work/a1" | tr '\n' ' ' | sed 's/ $//')"
check "listed in name order" "clip 0.txt clip 1.txt clip 10.txt clip 100.txt" \
  "$(head -4 "$work/a1" | cut -d'>' -f1 | tr '\n' ' ' | sed 's/ $//')"
cmp -s "$work/a1" "$work/a2"; check "two runs, one plan" 0 $?
cmp -s "$work/a1" "$work/b1"; check "whatever the creation order" 0 $?

check "nothing changed on disk" \
  "a.txt .bashrc Backup.TAR.GZ x.tar.gz a.txt b.txt c.txt Team Meeting Minutes v2.0 FINAL.docx p.txt q.txt same.txt" \
  "$(cd "$work" && for d in one ext ai docs same; do ls -A "$d"; done | tr '\n' ' ' | sed 's/ $//')"

echo "rename cli: $passed passed, $fail failed"
[[ $fail -eq 0 ]]
