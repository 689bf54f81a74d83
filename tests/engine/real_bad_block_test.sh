#!/usr/bin/env bash
# A real unreadable block: a file on a small ext4 file system behind device-mapper, whose sectors
# under the file's second 4 KiB are swapped for an error target. Exits 77 (skipped) where loop
# devices or device-mapper cannot be used.
set -u
vxn=$1
skip() { echo "skipped: $*"; exit 77; }
fail() { echo "FAILED: $*"; exit 1; }
[ "$(id -u)" = 0 ] || skip "needs root"
for tool in dmsetup losetup mkfs.ext4 filefrag blockdev; do
    command -v "$tool" >/dev/null || skip "$tool missing"
done

work=$(mktemp -d)
name=vxnbad$$
loop=
cleanup() {
    umount "$work/mnt" 2>/dev/null
    dmsetup remove "$name" 2>/dev/null
    [ -n "$loop" ] && losetup -d "$loop"
    rm -rf "$work"
}
trap cleanup EXIT

truncate -s 16M "$work/disk.img"
loop=$(losetup -f --show "$work/disk.img" 2>/dev/null) || skip "no loop device"
sectors=$(blockdev --getsz "$loop")
echo "0 $sectors linear $loop 0" | dmsetup create "$name" 2>/dev/null || skip "no device-mapper"
mkfs.ext4 -q -b 4096 "/dev/mapper/$name" || skip "mkfs failed"
mkdir "$work/mnt" "$work/out"
mount "/dev/mapper/$name" "$work/mnt" || skip "mount failed"

head -c 65536 /dev/urandom > "$work/src.bin"
cp "$work/src.bin" "$work/mnt/src.bin"
sync
# Physical 4 KiB block of the file's second block, as sectors of 512 bytes.
first=$(filefrag -v -b4096 "$work/mnt/src.bin" | awk '$1 == "0:" { sub(/\.\..*/, "", $4); print $4 }')
[ -n "$first" ] || fail "cannot locate the file's blocks"
bad=$(( (first + 1) * 8 ))
umount "$work/mnt"
dmsetup load "$name" <<TABLE
0 $bad linear $loop 0
$bad 8 error
$((bad + 8)) $((sectors - bad - 8)) linear $loop $((bad + 8))
TABLE
dmsetup suspend "$name" && dmsetup resume "$name" || fail "cannot swap in the error table"
mount -o ro "/dev/mapper/$name" "$work/mnt" || fail "remount failed"

# Written as zeros, reported with position and length.
report=$("$vxn" --no-journal "$work/mnt/src.bin" "$work/out")
status=$?
echo "$report"
[ $status = 0 ] || fail "exit status $status"
grep -q "Unreadable data in 4096 bytes at position 4097, written as zeros" <<<"$report" || fail "no zeros line"
expected="$work/expected.bin"
{ head -c 4096 "$work/src.bin"; head -c 4096 /dev/zero; tail -c +8193 "$work/src.bin"; } > "$expected"
cmp "$expected" "$work/out/src.bin" || fail "copy differs from the source with one zeroed block"

# With stop on read error: the batch stops at the block, the partial file ends before it.
rm -f "$work/out/src.bin"
report=$("$vxn" --no-journal --stop-on-read-error "$work/mnt/src.bin" "$work/out")
status=$?
echo "$report"
[ $status = 3 ] || fail "exit status $status"
grep -q "Break: error read block 4097" <<<"$report" || fail "no break line"
[ "$(stat -c %s "$work/out/src.bin.vx")" = 4096 ] || fail "partial file not cut after the last good block"
echo "passed"
