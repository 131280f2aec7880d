#!/usr/bin/env bash
# Kills plan runs with SIGKILL at random moments and at system calls, then recovers and undoes
# them (zelto-kill-harness). The work lives on two tmpfs mounted in a private mount namespace,
# so a move between them crosses file systems and nothing outlives the test:
#   kill_test.sh HARNESS INVOKE [HARNESS OPTIONS...]
# Without any way to mount (neither root nor user namespaces), everything stays on one volume.
set -uo pipefail
harness="$(realpath "$1")"
invoke="$(realpath "$2")"
shift 2
options=("$@")
work="$(mktemp -d /tmp/zelto-kill-XXXXXX)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/near" "$work/far"

# ZELTO_KILL_TMPFS: the size of each tmpfs (default 1g). ZELTO_KILL_NEAR=disk keeps the near
# folder on the disk of /tmp; ZELTO_KILL_DISK=SIZE makes the far one an ext4 image of SIZE
# (sparse, in the work folder) mounted through a loop device: big trees then cost no memory.
size="${ZELTO_KILL_TMPFS:-1g}"
near_mount='mount -t tmpfs -o size='"$size"' zelto-near "$1/near" &&'
[[ "${ZELTO_KILL_NEAR:-}" == disk ]] && near_mount=''
far_mount='mount -t tmpfs -o size='"$size"' zelto-far "$1/far" &&'
if [[ -n "${ZELTO_KILL_DISK:-}" ]]; then
  truncate -s "$ZELTO_KILL_DISK" "$work/far.img"
  mkfs.ext4 -q -F "$work/far.img"
  far_mount='mount -o loop "$1/far.img" "$1/far" &&'
fi
inner="$near_mount $far_mount"' shift && exec "$@"'
run_on_two() {  # run_on_two UNSHARE_OPTIONS...
  unshare "$@" --mount --propagation private bash -c "$inner" inner "$work" \
    "$harness" --invoke "$invoke" --near "$work/near" --far "$work/far" "${options[@]}"
}
if unshare --mount --propagation private true 2>/dev/null; then
  run_on_two
elif unshare --map-root-user --mount --propagation private true 2>/dev/null; then
  run_on_two --map-root-user
else
  echo "note: no second file system can be mounted here; every move stays on one volume"
  "$harness" --invoke "$invoke" --near "$work/near" "${options[@]}"
fi
