#!/usr/bin/env bash
# Reading the damaged areas of finished copies again, through the kernel: a FUSE disk whose worn
# sectors give way on a later try and whose bad sector never does. --retry gets the worn ones back
# from the source the map names (also after being killed halfway), --fill-from gets the rest from
# a second copy, and a file that is not a copy of the same data is refused. Exits 77 (skipped)
# where FUSE cannot be used.
set -u
vxn=$1
. "$(dirname "$0")/fixtures/fuse_test_lib.sh"
command -v ddrescuelog >/dev/null || fail "GNU ddrescue is not installed"

size=$((2 * 1024 * 1024))
head -c "$size" /dev/urandom > "$work/src.bin"
bad=$((1024 * 1024 + 512))       # one sector that never reads
worn1=$((300 * 1024))            # sectors that fail their first four reads
worn2=$((1536 * 1024 + 7 * 512))
serve() {
    start_fs sectordisk.py "$work/src.bin" "$work/mnt" --fail-ms "${1:-2}" "always:$bad:$((bad + 1))" \
        "flaky:$worn1:$((worn1 + 2048)):4" "flaky:$worn2:$((worn2 + 512)):4"
}
blocks_of() { ddrescuelog --block-size=512 --list-blocks=- "$1" | tr '\n' ' '; }
mtime_of() { stat -c %y "$1"; }
# cmp_except FILE_A FILE_B: the files differ at most in the sector that never reads, which is zero in B.
same_but_bad() {
    python3 - "$1" "$2" "$bad" <<'EOF'
import sys
a, b, bad = open(sys.argv[1], "rb").read(), open(sys.argv[2], "rb").read(), int(sys.argv[3])
assert len(a) == len(b)
assert a[:bad] == b[:bad] and a[bad + 512:] == b[bad + 512:], "differs outside the bad sector"
assert b[bad:bad + 512] == bytes(512), "the bad sector is not zeros"
EOF
}

# A copy with no retry passes leaves the worn sectors and the bad one as zeros.
copy_damaged() {
    serve "$@"
    rm -rf "$work/out" "$work/j.vxn"
    mkdir "$work/out"
    "$vxn" --journal "$work/j.vxn" --retry-passes 0 "$work/mnt/src.bin" "$work/out" >"$work/copy.txt" 2>&1 ||
        { cat "$work/copy.txt"; fail "the copy failed"; }
    target="$work/out/src.bin"
    map="$target.vxmap"
    grep -q "^# Source: $work/mnt/src.bin\$" "$map" || { cat "$map"; fail "the map does not name its source"; }
    touch -d "2001-02-03 04:05:06.789" "$target"
    copied_at=$(mtime_of "$target")
}

copy_damaged
[ "$(blocks_of "$map")" = "$((worn1 / 512)) $((worn1 / 512 + 1)) $((worn1 / 512 + 2)) $((worn1 / 512 + 3)) $((bad / 512)) $((worn2 / 512)) " ] ||
    fail "the copy left other blocks unreadable: $(blocks_of "$map")"

# --retry with three passes gets the worn sectors; the bad one stays.
report=$("$vxn" --retry --retry-passes 3 "$target" 2>&1)
status=$?
[ $status = 1 ] || { echo "$report"; fail "--retry with a sector left unreadable: exit status $status"; }
grep -q "Unreadable data is still in 512 bytes of $target" <<<"$report" || { echo "$report"; fail "no word of what stays"; }
grep -q "Retrying recovered" <<<"$report" || { echo "$report"; fail "no word of what the retry passes got"; }
[ "$(tail -1 <<<"$report" | sed "s/^\[[0-9:]*\] //")" = "Done: 1 still damaged (512 bytes unreadable), 2560 bytes recovered" ] ||
    { echo "$report"; fail "the summary is not the last line"; }
[ "$(blocks_of "$map")" = "$((bad / 512)) " ] || fail "after --retry the map lists $(blocks_of "$map")"
grep -q "^# Source: $work/mnt/src.bin\$" "$map" || fail "the map no longer names its source"
same_but_bad "$work/src.bin" "$target" || fail "after --retry the copy holds other bytes"
[ "$(mtime_of "$target")" = "$copied_at" ] || fail "--retry changed the copy's time"

# --fill-from a file that is not the same data is refused, and writes nothing.
head -c "$size" /dev/urandom > "$work/stranger.bin"
cp "$target" "$work/before.bin"
report=$("$vxn" --fill-from "$work/stranger.bin" "$work/mnt/src.bin" "$target" 2>&1)
[ $? = 1 ] || { echo "$report"; fail "a fill from another file did not fail"; }
grep -q "does not hold the same data as $work/mnt/src.bin" <<<"$report" || { echo "$report"; fail "no reason given"; }
cmp -s "$work/before.bin" "$target" || fail "a refused fill changed the copy"

# --fill-from a second copy of the data (the disk's own backing file) makes the copy whole.
report=$("$vxn" --fill-from "$work/src.bin" "$work/mnt/src.bin" "$target" 2>&1)
status=$?
[ $status = 0 ] || { echo "$report"; fail "--fill-from: exit status $status"; }
grep -q "$target is now whole" <<<"$report" || { echo "$report"; fail "no word that the copy is whole"; }
cmp -s "$work/src.bin" "$target" || fail "after --fill-from the copy is not the source"
[ -e "$map" ] && fail "a whole copy kept its map"
[ "$(mtime_of "$target")" = "$copied_at" ] || fail "--fill-from changed the copy's time"

# Killed while retrying, after trimming and scraping, then run again: the same bytes and map as one straight run.
copy_damaged 40
"$vxn" --retry --retry-passes 3 "$target" >"$work/straight.txt" 2>&1
cp "$target" "$work/straight.bin"
cp "$map" "$work/straight.map"
copy_damaged 40
"$vxn" --retry --retry-passes 3 "$target" >"$work/first.txt" 2>&1 &
copy_pid=$!
kill_in_phase "$map" - || { cat "$work/first.txt" "$map"; fail "the retry was never seen retrying"; }
"$vxn" --retry --retry-passes 3 "$target" >"$work/again.txt" 2>&1
cmp "$work/straight.bin" "$target" || fail "killed and run again: other bytes"
cmp "$work/straight.map" "$map" || fail "killed and run again: another map"
[ "$(mtime_of "$target")" = "$copied_at" ] || fail "a killed --retry changed the copy's time"
[ "$(stat -c %a "$target")" = 444 ] || fail "the copy of a read-only file is not read-only again: $(stat -c %a "$target")"
echo "ok"
