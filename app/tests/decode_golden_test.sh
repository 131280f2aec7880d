#!/usr/bin/env bash
# Pins what zelto-invoke --decode TYPE writes today, byte for byte, for every record type
# it knows: a full record, a minimal one and the reader's refusals.
#   decode_golden_test.sh INVOKE                 compare with decode_golden/golden.tsv
#   decode_golden_test.sh --regenerate INVOKE    rewrite golden.tsv from INVOKE's output
# The cases are in decode_golden/samples.tsv; the list of types is read from
# app/src/records/decoders.cpp under ZELTO_SOURCE_DIR (default: this checkout).
set -uo pipefail

regenerate=0
if [[ "${1:-}" == --regenerate ]]; then
  regenerate=1
  shift
fi
invoke="${1:?usage: decode_golden_test.sh [--regenerate] ZELTO_INVOKE}"
here="$(cd "$(dirname "$0")" && pwd)"
source_dir="${ZELTO_SOURCE_DIR:-$here/../..}"
decoders="$source_dir/app/src/records/decoders.cpp"
samples="$here/decode_golden/samples.tsv"
golden="$here/decode_golden/golden.tsv"

out="$(mktemp)"
trap 'rm -f "$out" "$out.new"' EXIT

fails=0
fail() {
  echo "FAIL $*"
  fails=$((fails + 1))
}

types=()
kinds=()
inputs=()
while IFS=$'\t' read -r type kind input; do
  [[ -z "$type" || "$type" == \#* ]] && continue
  case "$kind" in
    full | min | err) ;;
    *)
      echo "samples.tsv: case of $type is \"$kind\", expected full, min or err" >&2
      exit 2
      ;;
  esac
  types+=("$type")
  kinds+=("$kind")
  inputs+=("$input")
done <"$samples"

# Every decoder needs a full sample, so a member added to a reader is not left unpinned
# by a type nobody wrote a case for.
mapfile -t known < <(grep -o 'd\["[^"]*"\]' "$decoders" | sed 's/^d\["//; s/"\]$//')
if [[ ${#known[@]} == 0 ]]; then
  echo "no decoders found in $decoders" >&2
  exit 2
fi
declare -A has_full=() is_known=()
for t in "${known[@]}"; do is_known[$t]=1; done
for i in "${!types[@]}"; do
  [[ "${kinds[i]}" == full ]] && has_full[${types[i]}]=1
  [[ -n "${is_known[${types[i]}]:-}" ]] || fail "samples.tsv names ${types[i]}, which is no decoder"
done
for t in "${known[@]}"; do
  [[ -n "${has_full[$t]:-}" ]] || fail "decoder $t has no full sample in samples.tsv"
done

# One case's exit code and output; the output is kept in $out as written.
run() {
  printf '%s' "$2" | "$invoke" --decode "$1" >"$out" 2>&1
  code=${PIPESTATUS[1]}
}

if [[ $regenerate == 1 ]]; then
  : >"$out.new"
  for i in "${!types[@]}"; do
    run "${types[i]}" "${inputs[i]}"
    # The golden file keeps one line per case, so the output must be one line.
    if [[ "$(wc -l <"$out")" != 1 || "$(tail -c 1 "$out" | od -An -c | tr -d ' ')" != '\n' ]]; then
      echo "--decode ${types[i]} <<< ${inputs[i]}: output is not one line, not written" >&2
      exit 2
    fi
    if [[ "${kinds[i]}" == full && "$code" != 0 ]]; then
      echo "full sample of ${types[i]} is refused: $(cat "$out")" >&2
      exit 2
    fi
    printf '%s\t%s\t%s\t%s' "${types[i]}" "${kinds[i]}" "$code" "$(cat "$out")" >>"$out.new"
    printf '\n' >>"$out.new"
  done
  mv "$out.new" "$golden"
  echo "wrote ${#types[@]} cases to $golden"
  exit $((fails > 0))
fi

mapfile -t want_lines <"$golden"
if [[ ${#want_lines[@]} != "${#types[@]}" ]]; then
  fail "golden.tsv has ${#want_lines[@]} cases, samples.tsv ${#types[@]}; regenerate on purpose"
fi
for i in "${!types[@]}"; do
  IFS=$'\t' read -r w_type w_kind w_code w_out <<<"${want_lines[i]:-}"
  if [[ "${w_type:-}" != "${types[i]}" || "${w_kind:-}" != "${kinds[i]}" ]]; then
    fail "golden.tsv line $((i + 1)) is for ${w_type:-nothing} ${w_kind:-}, sample is ${types[i]} ${kinds[i]}"
    continue
  fi
  run "${types[i]}" "${inputs[i]}"
  # Compared as bytes: the output is the golden line and one newline.
  if [[ "$code" != "$w_code" ]] || ! printf '%s\n' "$w_out" | cmp -s - "$out"; then
    fail "--decode ${types[i]} (${kinds[i]}) <<< ${inputs[i]}"
    echo "  got  ($code): $(cat "$out")"
    echo "  want ($w_code): $w_out"
  fi
done

echo "${#types[@]} cases, ${#known[@]} types, $fails failed"
exit $((fails > 0))
