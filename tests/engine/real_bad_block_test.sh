#!/usr/bin/env bash
# A real unreadable block, read through the kernel: a FUSE file system whose file fails reads in
# one 4 KiB range, as a disk with a bad sector does; and a source whose file system dies in the
# middle of the copy, as a pulled disk or a lost network share does. Exits 77 (skipped) where FUSE
# cannot be used.
set -u
vxn=$1
. "$(dirname "$0")/fixtures/fuse_test_lib.sh"
mkdir "$work/out"
head -c 65536 /dev/urandom > "$work/src.bin"
# Bytes 4096 to 8191 cannot be read: the second 4 KiB, blocks 8 to 15 at 512 bytes a block.
start_fs baddisk.py "$work/src.bin" "$work/mnt" 4100 4200

# Written as zeros, and reported with position and length: the bad bytes lie in block 8 (4097..4608).
report=$("$vxn" --no-journal "$work/mnt/src.bin" "$work/out")
status=$?
echo "$report"
[ $status = 0 ] || fail "exit status $status"
grep -q "Unreadable data in 512 bytes at position 4097, written as zeros" <<<"$report" || fail "no zeros line"
expected="$work/expected.bin"
{ head -c 4096 "$work/src.bin"; head -c 512 /dev/zero; tail -c +4609 "$work/src.bin"; } > "$expected"
cmp "$expected" "$work/out/src.bin" || fail "the copy is not the source with one zeroed block"

# The damage map names exactly that block, and GNU ddrescue, given the map and the source readable
# again, fills exactly that block.
command -v ddrescue >/dev/null && command -v ddrescuelog >/dev/null || fail "GNU ddrescue is not installed"
bad=$(ddrescuelog --block-size=512 --list-blocks=- "$work/out/src.bin.vxmap") || fail "ddrescuelog refused the map"
[ "$bad" = 8 ] || fail "the map lists blocks '$bad' instead of block 8"
ddrescue -q -r1 "$work/src.bin" "$work/out/src.bin" "$work/out/src.bin.vxmap" || fail "ddrescue failed"
cmp "$work/src.bin" "$work/out/src.bin" || fail "ddrescue did not complete the copy from the map"

# With stop on read error: the batch stops there, and the partial file ends before the bad block.
rm -f "$work/out/src.bin"
report=$("$vxn" --no-journal --stop-on-read-error "$work/mnt/src.bin" "$work/out")
status=$?
echo "$report"
[ $status = 3 ] || fail "exit status $status"
grep -q "Break: error read block 4097" <<<"$report" || fail "no break line"
[ "$(stat -c %s "$work/out/src.bin.vx")" = 4096 ] || fail "partial file not cut after the last good block"

# The file system goes away mid-copy (its server is killed): the rest must not become zeros under
# the target's name. The batch stops, the partial file and the journal entry stay.
rm -f "$work/out/src.bin" "$work/out/src.bin.vx"
start_fs baddisk.py "$work/src.bin" "$work/mnt" 0 0
# 64 KiB at 16 KB/s: four seconds, so the server dies while the copy is in its middle.
"$vxn" --journal "$work/transact.vxn" --limit 16 "$work/mnt/src.bin" "$work/out" >"$work/report.txt" 2>&1 &
copy_pid=$!
sleep 1.5
kill -9 "$fs_pid"; wait "$fs_pid" 2>/dev/null
for _ in $(seq 100); do kill -0 "$copy_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$copy_pid" 2>/dev/null && { kill -9 "$copy_pid"; fail "the copy did not end after its source went away"; }
wait "$copy_pid"
status=$?
copy_pid=
cat "$work/report.txt"
umount -l "$work/mnt" 2>/dev/null || fusermount -uz "$work/mnt" 2>/dev/null
fs_pid=
[ $status = 3 ] || fail "exit status $status after the source went away"
grep -q "File $work/mnt/src.bin is no longer available!" "$work/report.txt" || fail "no word that the source is gone"
grep -q "File copied!" "$work/report.txt" && fail "called copied"
[ -e "$work/out/src.bin" ] && fail "a target was made of a source that went away"
size=$(stat -c %s "$work/out/src.bin.vx") || fail "no partial file kept"
[ "$size" -gt 0 ] && [ "$size" -lt 65536 ] || fail "partial file of $size bytes"
cmp -n "$size" "$work/src.bin" "$work/out/src.bin.vx" || fail "the partial file is not the start of the source"
grep -q "src.bin" "$work/transact.vxn" || fail "the journal entry was dropped"
echo "passed"
