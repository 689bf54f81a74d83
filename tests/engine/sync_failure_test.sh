#!/usr/bin/env bash
# Syncs that fail, on a FUSE file system whose server makes them fail as a dying disk does; and
# what a FUSE mount needs for a copy to reach its medium at all. Exits 77 (skipped) where FUSE
# cannot be used.
set -u
vxn=$1
. "$(dirname "$0")/fixtures/fuse_test_lib.sh"
mount_disk() { # MODE
    : >"$work/sync.log"
    start_fs syncdisk.py "$work/backing" "$work/mnt" "$work/sync.log" "$1"
}
mkdir "$work/backing" "$work/src"
head -c 100000 /dev/urandom >"$work/src/small.bin"
head -c 3000000 /dev/urandom >"$work/src/large.bin"
journal="$work/transact.vxn"

# A server that is never asked to sync keeps the data to itself: syncfs does not ask it, so every
# file gets an fsync of its own, a full one that covers the date and mode given at the end, and the
# folder is synced after the renames.
mount_disk ok
out=$("$vxn" --journal "$journal" "$work/src/small.bin" "$work/src/large.bin" "$work/mnt")
status=$?
echo "$out"; cat "$work/sync.log"
[ $status = 0 ] || fail "exit status $status"
for f in small.bin large.bin; do
    cmp "$work/src/$f" "$work/backing/$f" || fail "$f differs"
    grep -qx "fsync /$f.vx 0" "$work/sync.log" || fail "no full fsync of $f's partial file before its rename"
done
grep -qx "fsyncdir /" "$work/sync.log" || fail "the folder was not synced after the renames"
rm -f "$work/backing/"*.bin

# A sync that fails: nothing is called copied, and the partial files keep only what is known to be
# on the disk (here nothing), so that a resume cannot take pages the disk lost for copied data.
mount_disk fail-fsync
out=$("$vxn" --journal "$journal" "$work/src/small.bin" "$work/src/large.bin" "$work/mnt")
status=$?
echo "$out"
[ $status = 3 ] || fail "exit status $status after a failed sync"
grep -q "File copied!" <<<"$out" && fail "a file whose sync failed was called copied"
for f in small.bin large.bin; do
    [ -e "$work/backing/$f" ] && fail "$f has its name although its sync failed"
    [ "$(stat -c %s "$work/backing/$f.vx")" = 0 ] || fail "$f.vx kept data that never reached the disk"
    [ "$(stat -c %a "$work/backing/$f.vx")" = 600 ] || fail "$f.vx is not private after the failure"
done
# With the disk working again, the resume copies them whole.
mount_disk ok
out=$("$vxn" --journal "$journal" --default-action resume "$work/src/small.bin" "$work/src/large.bin" "$work/mnt")
status=$?
echo "$out"
[ $status = 0 ] || fail "exit status $status of the resume"
for f in small.bin large.bin; do cmp "$work/src/$f" "$work/backing/$f" || fail "$f differs after the resume"; done
rm -f "$work/backing/"*.bin

# A folder sync that fails: the new name may be lost, so the file is not called copied.
mount_disk fail-fsyncdir
out=$("$vxn" --journal "$journal" "$work/src/small.bin" "$work/mnt")
status=$?
echo "$out"
[ $status = 3 ] || fail "exit status $status after a failed folder sync"
grep -q "File copied!" <<<"$out" && fail "a file whose name may not be on the disk was called copied"
echo "passed"
