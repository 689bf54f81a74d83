#!/usr/bin/env bash
# A tree with a folder that cannot be listed (a FUSE file system whose folder "unreadable" fails
# with EIO): the folder is reported and counted as failed, and everything else is copied; with
# --stop-on-read-error the batch stops at it instead.
# Usage: tree_unreadable_test.sh VXN_COPY
set -u
vxn=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../engine/fixtures/fuse_test_lib.sh"

mkdir -p "$work/src/album/a" "$work/src/album/unreadable" "$work/src/album/z" "$work/out" "$work/out2"
printf 'first' >"$work/src/album/a/1.txt"
printf 'lost' >"$work/src/album/unreadable/2.txt"
printf 'last' >"$work/src/album/z/3.txt"
start_fs badtree.py "$work/src" "$work/mnt"

"$vxn" --no-journal "$work/mnt/album" "$work/out" </dev/null >"$work/report.txt" 2>&1
rc=$?
[ "$rc" -eq 1 ] || fail "exit code $rc, not 1 (some not copied): $(cat "$work/report.txt")"
grep -q "Can't read folder $work/mnt/album/unreadable: Input/output error" "$work/report.txt" ||
    fail "no line for the unreadable folder: $(cat "$work/report.txt")"
[ "$(cat "$work/out/album/a/1.txt")" = first ] || fail "the folder before it was not copied"
[ "$(cat "$work/out/album/z/3.txt")" = last ] || fail "the folder after it was not copied"
grep -q "Done: 2 files in 3 folders copied, 0 skipped, 1 failed" "$work/report.txt" ||
    fail "the summary does not count it as failed: $(cat "$work/report.txt")"

"$vxn" --no-journal --stop-on-read-error "$work/mnt/album" "$work/out2" </dev/null >"$work/report2.txt" 2>&1
rc=$?
[ "$rc" -eq 3 ] || fail "with --stop-on-read-error: exit code $rc, not 3: $(cat "$work/report2.txt")"
[ -e "$work/out2/album/z/3.txt" ] && fail "with --stop-on-read-error the batch went on past the folder"
[ "$(cat "$work/out2/album/a/1.txt")" = first ] || fail "with --stop-on-read-error: the folder before it was not copied"
echo "ok"
