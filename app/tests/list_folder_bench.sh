#!/usr/bin/env bash
# Lists a folder of 200k files through zelto-invoke: wall time, and the system calls the
# listing makes (strace -c). Not a registered test; run by hand:
#   app/tests/list_folder_bench.sh build/tools/zelto-invoke [files]
set -euo pipefail
invoke="$(realpath "${1:?usage: $0 ZELTO_INVOKE [FILES]}")"
files="${2:-200000}"
command -v strace >/dev/null || { echo "strace is needed (apt-get install strace)" >&2; exit 2; }

work="$(mktemp -d /tmp/zelto-list-bench-XXXXXX)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/big" "$work/data"
(cd "$work/big" && seq -f 'file-%06g.txt' 1 "$files" | xargs touch)
export ZELTO_DATA_DIR="$work/data"
args="{\"path\":\"$work/big\"}"

"$invoke" list_folder "$args" >"$work/reply.json"  # warm the directory cache
python3 - "$work/reply.json" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))
print(f"entries {len(r['entries'])}, more {r['more']}")
PY

best=""
for run in 1 2 3 4 5; do
  start=$(date +%s%N)
  "$invoke" list_folder "$args" >/dev/null
  ms=$(( ($(date +%s%N) - start) / 1000000 ))
  echo "run $run: ${ms} ms"
  if [[ -z "$best" || $ms -lt $best ]]; then best=$ms; fi
done
start=$(date +%s%N)
"$invoke" tr_count '{"lang":"en","id":"x","count":1}' >/dev/null 2>&1 || true
echo "best ${best} ms; a command that reads nothing: $(( ($(date +%s%N) - start) / 1000000 )) ms"

strace -f -c -o "$work/strace.txt" "$invoke" list_folder "$args" >/dev/null
echo "system calls of one listing:"
grep -E 'syscall|getdents64|statx|newfstatat|openat|total' "$work/strace.txt"
