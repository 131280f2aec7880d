#!/usr/bin/env bash
# zelto-invoke --decode TYPE: stdin JSON in, the re-encoded record (exit 0) or the reader's
# error text (exit 1) out.
set -uo pipefail
invoke="$1"
fails=0

check() {  # type, input, expected output, expected exit code, [glob: match as a pattern]
  local out code
  out="$(printf '%s' "$2" | "$invoke" --decode "$1")"
  code=$?
  local differs=0
  if [[ "${5:-}" == glob ]]; then
    # shellcheck disable=SC2053
    [[ "$out" == $3 ]] || differs=1
  else
    [[ "$out" == "$3" ]] || differs=1
  fi
  if [[ "$differs" == 1 || "$code" != "$4" ]]; then
    echo "FAIL --decode $1 <<< $2"
    echo "  got  ($code): $out"
    echo "  want ($4): $3"
    fails=$((fails + 1))
  fi
}

# A rename with extra members comes out in member order, without the extras.
check Op '{"new_name":"b.txt","extra":[1,{"x":null}],"src":"/d/a.txt","dst":"/z","op":"rename"}' \
  '{"op":"rename","src":"/d/a.txt","new_name":"b.txt"}' 0
check Operation '{"op":"Rename","src":"/a","new_name":"b"}' \
  'unknown variant `Rename`, expected one of `relocate`, `rename`, `replace_with_link` at line 1 column 14' 1
# JSON text is UTF-8, so a path that is not can only be refused by the reader here; the
# writer's refusal of such paths made inside the program is covered by the unit tests.
check Op $'{"op":"relocate","mode":"move","src":"/a\xff","dst":"/b"}' '*UTF-8* at line 1 column 41' 1 glob
check Plan '{"plan_id":"pln_1","ops":[]}' '{"plan_id":"pln_1","summary":"","ops":[]}' 0
check Plan '{"plan_id":"pln_1"}' 'missing field `ops` at line 1 column 19' 1
# Journal lines: null hold and absent lists are left out; a fraction is no step number.
check JournalLine '{"at":3,"phase":"done","hold":null,"op":{"op":"rename","src":"/a","new_name":"b"},"seq":2,"plan_id":"p","x":1}' \
  '{"plan_id":"p","seq":2,"op":{"op":"rename","src":"/a","new_name":"b"},"phase":"done","at":3}' 0
check JournalLine '{"plan_id":"p","seq":1.5,"op":{"op":"rename","src":"/a","new_name":"b"},"phase":"done","at":3}' \
  'invalid type: floating point `1.5`, expected u64 at line 1 column 24' 1
check Retarget '{"to":"/t","lnk":"/l","from":"/f"}' '{"lnk":"/l","from":"/f","to":"/t"}' 0
check Retarget '{"lnk":"/l","from":"/f"}' 'missing field `to` at line 1 column 24' 1
check Mode '"Move"' \
  'unknown variant `Move`, expected one of `link_only`, `move`, `move_and_link`, `copy_verify`, `copy_verify_and_link` at line 1 column 6' 1
# A view file without the defaulted flags gets them, and null for the missing time.
check ScanView '{"root":"/","total_bytes":0,"other_bytes":0,"dirs":0,"files":0,"errors":0,"scanned_at":0,"categories":[],"mixed":[],"children":[],"fast":true}' \
  '{"root":"/","total_bytes":0,"other_bytes":0,"dirs":0,"files":0,"errors":0,"scanned_at":0,"categories":[],"mixed":[],"children":[],"fast":true,"cached":false,"stale":false,"network":false,"updated_at":null,"unknown":false}' 0
check Rules '{}' '{"custom":[],"folders":[],"clues":[]}' 0
check DupPlanInput '{"groups":[{"kind":"Folder","keep":"/a","remove":[]}],"rebuildable":[]}' \
  'unknown variant `Folder`, expected `folder` or `file` at line 1 column 27' 1
check zelto_export::Plan '{"kind":"miro","title":"T","intro":"","files":[{"path":"a","bytes":1,"action":{"how":"upload","media":"file"}}],"skipped":[],"skipped_more":0}' \
  'missing field `mime` at line 1 column 109' 1
check model::Action '{"open-storage":null}' '"open-storage"' 0
# Exchange posts: defaults filled in, a file without digest written without "hash".
check Post '{"id":"d-1","kind":"want","nickname":"Nick","lang":"ko","title":"T","created_at":-5,"folder":{"name":"F","file_count":2,"total_bytes":1,"files":[{"path":"a","bytes":1,"hash":null}]}}' \
  '{"id":"d-1","kind":"want","nickname":"Nick","lang":"ko","title":"T","note":"","tags":[],"category":null,"folder":{"name":"F","file_count":2,"total_bytes":1,"files":[{"path":"a","bytes":1}]},"contacts":[],"created_at":-5,"url":""}' 0
check Page '{"items":[],"next":4294967296}' 'invalid value: integer `4294967296`, expected u32 at line 1 column 29' 1

out="$(echo '{}' | "$invoke" --decode NoSuchRecord 2>&1)"
code=$?
if [[ "$code" != 2 ]]; then echo "FAIL unknown type exits $code: $out"; fails=$((fails + 1)); fi

exit $((fails > 0))
