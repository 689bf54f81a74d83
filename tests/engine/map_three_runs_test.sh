#!/usr/bin/env bash
# A damage map over three runs of one copy: stopped, resumed and killed, resumed to the end. The map
# must call bad only the block that cannot be read, never what a run had not tried yet, and GNU
# ddrescuelog must read it. Exits 77 (skipped) where FUSE cannot be used.
set -u
vxn=$1
. "$(dirname "$0")/fixtures/fuse_test_lib.sh"
command -v ddrescuelog >/dev/null || fail "GNU ddrescue is not installed"
mkdir "$work/out"
head -c $((16 << 20)) /dev/urandom >"$work/src.bin"
# One unreadable 4 KiB block at 40 KiB: bytes 40960 to 45055, blocks 80 to 87 at 512 bytes a block.
start_fs baddisk.py "$work/src.bin" "$work/mnt" 40960 45056

partial="$work/out/src.bin.vx"
# Starts a run held to 4 MB/s and returns when its partial file has reached SIZE bytes.
run_until() { # SIZE [vxn-copy options]
    local size=$1; shift
    "$vxn" --journal "$work/transact.vxn" --limit 4000 "$@" "$work/mnt/src.bin" "$work/out" >>"$work/report.txt" 2>&1 &
    copy_pid=$!
    for _ in $(seq 600); do
        [ "$(stat -c %s "$partial" 2>/dev/null || echo 0)" -ge "$size" ] && return 0
        kill -0 "$copy_pid" 2>/dev/null || return 1
        sleep 0.05
    done
    return 1
}
run_until $((4 << 20)) || fail "run 1 never reached 4 MiB: $(cat "$work/report.txt")"
kill -INT "$copy_pid"; wait "$copy_pid"; copy_pid=
run_until $((12 << 20)) --default-action resume || fail "run 2 never reached 12 MiB: $(cat "$work/report.txt")"
kill -9 "$copy_pid"; wait "$copy_pid" 2>/dev/null; copy_pid=
"$vxn" --journal "$work/transact.vxn" --default-action resume "$work/mnt/src.bin" "$work/out" >>"$work/report.txt" 2>&1
status=$?
cat "$work/report.txt"
[ $status = 0 ] || fail "run 3 ended with $status"

expected="$work/expected.bin"
{ head -c 40960 "$work/src.bin"; head -c 4096 /dev/zero; tail -c +45057 "$work/src.bin"; } >"$expected"
cmp "$expected" "$work/out/src.bin" || fail "the copy is not the source with one zeroed block"
bad=$(ddrescuelog --block-size=512 --list-blocks=- "$work/out/src.bin.vxmap") || fail "ddrescuelog refused the map"
[ "$(echo $bad)" = "80 81 82 83 84 85 86 87" ] ||
    fail "the map lists $(wc -w <<<"$bad") blocks as bad, not 8: $(echo $bad | cut -d' ' -f1-12) ..."
tail -n 1 "$work/report.txt" | grep -q "4096 bytes zero-filled" || fail "the summary counts other bytes as zero-filled"
echo "passed"
