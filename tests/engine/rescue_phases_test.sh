#!/usr/bin/env bash
# A damaged source read through the kernel in phases: a FUSE disk whose sectors fail always, give
# way after a few reads, or fail only in long reads. The copy gets back at least what GNU ddrescue
# does with as many retry passes; a copy killed in each phase and resumed ends with the same bytes
# and map as one run straight through. Exits 77 (skipped) where FUSE cannot be used.
set -u
vxn=$1
. "$(dirname "$0")/fixtures/fuse_test_lib.sh"
command -v ddrescue >/dev/null && command -v ddrescuelog >/dev/null || fail "GNU ddrescue is not installed"

size=$((4 * 1024 * 1024))
head -c "$size" /dev/urandom > "$work/src.bin"
# Twenty single bad sectors, one in every third cluster of 64 KiB; a bad stretch of 64 KiB; a
# sector that gives way on its third read; and 8 KiB that fail only inside long reads.
ranges=()
for i in $(seq 0 19); do
    at=$(((i * 3 + 1) * 65536 + 1000))
    ranges+=("always:$at:$((at + 1))")
done
ranges+=("always:$((2 * 1024 * 1024)):$((2 * 1024 * 1024 + 65536))")
ranges+=("flaky:$((3 * 1024 * 1024 + 4096)):$((3 * 1024 * 1024 + 4097)):2")
ranges+=("long:$((3 * 1024 * 1024 + 131072)):$((3 * 1024 * 1024 + 131072 + 8192))")
serve() { start_fs sectordisk.py "$work/src.bin" "$work/mnt" --fail-ms 4 "${ranges[@]}"; }

# The sectors that stay unreadable: the twenty and the stretch, as 512-byte block numbers.
expected_bad=$(
    {
        for i in $(seq 0 19); do echo $((((i * 3 + 1) * 65536 + 1000) / 512)); done
        seq $((2 * 1024 * 1024 / 512)) $(((2 * 1024 * 1024 + 65536) / 512 - 1))
    } | sort -n
)

# Straight through.
serve
mkdir "$work/whole"
report=$("$vxn" --journal "$work/j1.vxn" "$work/mnt/src.bin" "$work/whole")
status=$?
[ $status = 0 ] || { echo "$report"; fail "exit status $status"; }
grep -q "Trimming recovered" <<<"$report" || { echo "$report"; fail "no word of what trimming got back"; }
grep -q "Retrying recovered 512 bytes" <<<"$report" || { echo "$report"; fail "the retry pass did not get the worn sector"; }
map="$work/whole/src.bin.vxmap"
bad=$(ddrescuelog --block-size=512 --list-blocks=- "$map") || fail "ddrescuelog refused the map"
[ "$bad" = "$expected_bad" ] || fail "the map lists other bad blocks: $(diff <(echo "$expected_bad") <(echo "$bad") | head -20 | tr "\n" " ")"
# The copy is the source with zeros exactly where the map says.
echo "$bad" > "$work/bad.txt"
python3 - "$work/src.bin" "$work/whole/src.bin" "$work/bad.txt" <<'EOF' || fail "the copy differs from the source outside the bad blocks"
import sys
src = open(sys.argv[1], "rb").read()
out = open(sys.argv[2], "rb").read()
bad = {int(n) for n in open(sys.argv[3]).read().split()}
assert len(src) == len(out)
for block in range(0, len(src) // 512):
    want = bytes(512) if block in bad else src[block * 512:(block + 1) * 512]
    assert out[block * 512:(block + 1) * 512] == want, block
EOF

# GNU ddrescue with its defaults and one retry pass, on a disk as fresh.
serve
ddrescue -q -r1 "$work/mnt/src.bin" "$work/dd.bin" "$work/dd.map" || fail "ddrescue failed"
dd_bad=$(ddrescuelog --block-size=512 --list-blocks=- "$work/dd.map" | wc -l)
ours_bad=$(wc -l <<<"$bad")
[ "$ours_bad" -le "$dd_bad" ] || fail "$ours_bad blocks stay unreadable here, $dd_bad with ddrescue -r1"

# Killed in each phase, then resumed: the same bytes and the same map.
for phase in '?' '*' '/' '-'; do
    serve
    rm -rf "$work/out" "$work/j2.vxn"
    mkdir "$work/out"
    "$vxn" --journal "$work/j2.vxn" "$work/mnt/src.bin" "$work/out" >"$work/first.txt" 2>&1 &
    copy_pid=$!
    kill_in_phase "$work/out/src.bin.vxmap" "$phase" ||
        { cat "$work/first.txt"; fail "the copy was never seen in phase '$phase'"; }
    [ -e "$work/out/src.bin" ] && fail "killed in phase '$phase', the copy has its name"
    report=$("$vxn" --journal "$work/j2.vxn" --default-action resume "$work/mnt/src.bin" "$work/out")
    status=$?
    [ $status = 0 ] || { echo "$report"; fail "resumed after a kill in phase '$phase': exit status $status"; }
    cmp "$work/whole/src.bin" "$work/out/src.bin" || fail "killed in phase '$phase': other bytes"
    cmp "$map" "$work/out/src.bin.vxmap" || fail "killed in phase '$phase': another map"
done
echo "ok"
