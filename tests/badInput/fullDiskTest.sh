#!/usr/bin/env bash
# A write that fails on a full file system leaves the old file whole and no
# partial file: korvelan-headless's dumps and speaker log on a small tmpfs.
# Needs root to mount it; elsewhere it says so and is skipped (status 77).
#   fullDiskTest.sh KORVELAN-HEADLESS
set -uo pipefail
headless=$1
work=$(mktemp -d /tmp/kfull.XXXXXX)
disk=$work/disk
mkdir "$disk"
if ! mount -t tmpfs -o size=64k tmpfs "$disk" 2>/dev/null; then
  echo "fullDiskTest: cannot mount a small tmpfs here (it needs root): skipped"
  rmdir "$disk" "$work"
  exit 77
fi
trap 'umount "$disk"; rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL $*"
  failures=$((failures + 1))
}

for name in screen.txt screen.vram screen.png speaker.log; do echo "old $name" >"$disk/$name"; done
printf '0 text screen.txt\n0 vram screen.vram\n0 shot screen.png\n' >"$work/dumps.script"
# The notice answered: the menu's tune gives the speaker log its lines.
printf '500 key e\n3000 end\n' >"$work/tune.script"
# Filled to the last byte: every new block is refused.
dd if=/dev/zero of="$disk/filler" bs=1k 2>/dev/null

# expect NAME LINE OPTION...: exit status 1 and LINE alone on standard error.
expect() {
  local name=$1 line=$2
  shift 2
  "$headless" "$@" 2>"$work/err.txt" >/dev/null
  local status=$?
  [ $status -eq 1 ] && [ "$(cat "$work/err.txt")" = "$line" ] ||
    fail "$name: status $status, standard error: $(cat "$work/err.txt")"
}
H=korvelan-headless
for action in text vram shot; do
  file=$(grep " $action " "$work/dumps.script" | cut -d' ' -f3)
  printf '0 %s %s\n' "$action" "$file" >"$work/one.script"
  expect "$action" "$H: line 1: cannot write $disk/$file: No space left on device" \
    --out "$disk" "$work/one.script"
done
expect "speaker log" "$H: cannot write $disk/speaker.log: No space left on device" \
  --speaker-log "$disk/speaker.log" "$work/tune.script"
for name in screen.txt screen.vram screen.png speaker.log; do
  [ "$(cat "$disk/$name")" = "old $name" ] || fail "$name is no longer the old file"
done
left=$(ls -A "$disk" | grep -v -x -e filler -e screen.txt -e screen.vram -e screen.png -e speaker.log)
[ -z "$left" ] || fail "partial files left behind: $left"

[ $failures -eq 0 ] && echo "fullDiskTest: every failed write left the old file whole"
[ $failures -eq 0 ]
