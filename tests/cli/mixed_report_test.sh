#!/usr/bin/env bash
# The report of a mixed batch, line for line: a copied file, a damaged one (a FUSE file system
# whose file fails reads in one range), one skipped for an existing target, an empty folder (copied), a file copied
# onto itself, and one stopped by SIGTERM in its middle. The lines, without their times and with the
# scratch folder's name replaced, must be exactly those in fixtures/mixed_batch_report.txt.
# Usage: mixed_report_test.sh VXN_COPY [--write]   (--write records the lines anew)
set -u
vxn=$1
here=$(cd "$(dirname "$0")" && pwd)
expected="$here/fixtures/mixed_batch_report.txt"
. "$here/../engine/fixtures/fuse_test_lib.sh"

mkdir "$work/src" "$work/out" "$work/src/folder"
printf 'a' >"$work/src/a"
printf 'new data' >"$work/src/old"
printf 'kept' >"$work/out/old"
printf 'self' >"$work/out/self"
head -c 1048576 /dev/zero >"$work/src/big"
head -c 65536 /dev/urandom >"$work/src.bin"
start_fs baddisk.py "$work/src.bin" "$work/mnt" 4100 4200

# At 256 KB/s the big file takes four seconds: the stop comes in its middle.
"$vxn" --journal "$work/transact.vxn" --limit 256 "$work/mnt/src.bin" "$work/src/old" "$work/src/folder" \
    "$work/out/self" "$work/src/a" "$work/src/big" "$work/out" </dev/null >"$work/report.txt" 2>"$work/err.txt" &
copy_pid=$!
for _ in $(seq 200); do grep -q '] big\.\.\.$' "$work/report.txt" && break; sleep 0.05; done
# At once: the small file before it is committed at the batch's end, not when its group is due
# (half a second after it), so its line comes after the stop's.
kill -TERM "$copy_pid"
wait "$copy_pid"
status=$?
copy_pid=
[ $status = 4 ] || [ $status = 3 ] || { cat "$work/report.txt" "$work/err.txt"; fail "exit status $status"; }

sed -e 's/^\[[0-9][0-9]:[0-9][0-9]:[0-9][0-9]\] //' -e "s|$work|WORK|g" "$work/report.txt" >"$work/lines.txt"
if [ "${2:-}" = --write ]; then
    cp "$work/lines.txt" "$expected"
    echo "recorded $expected"
    exit 0
fi
diff -u "$expected" "$work/lines.txt" || fail "the report lines differ from $expected"
echo "the report lines are those recorded"
