#!/usr/bin/env bash
# Damaged sources: vxn-copy against GNU ddrescue with as many retry passes (ddrescue -r1, since
# vxn-copy's default is one retry pass), read through a FUSE disk whose sectors fail always, give
# way after a few reads, or fail only inside long reads, each failed read taking its time
# (tests/engine/fixtures/sectordisk.py). Per layout, the two take turns round by round, each on a
# freshly mounted disk; the clock holds the copy and `sync -f` of its folder. Reported: the whole
# time; the time until every sector of the good areas had been read well once (the disk tells); and
# the bytes saved, from each one's map (ddrescuelog).
#
# Usage: rescue_bench.sh [ROUNDS]   (default 3)
set -u
. "$(dirname "$0")/lib.sh"
need_programs vxn-copy
need_tools ddrescue:gddrescue ddrescuelog:gddrescue
if [ ! -e /dev/fuse ] || ! /usr/bin/python3 -c 'import fusepy' 2>/dev/null; then
    note "rescue group skipped: FUSE or python3-fusepy is missing"
    exit 0
fi
rounds=${1:-3}
fixture=$bench_root/tests/engine/fixtures/sectordisk.py
work=$data/rescue
mkdir -p -- "$work"
mnt=$work/mnt
results_init
trap 'fusermount -u "$mnt" 2>/dev/null; rm -rf -- "$results"' EXIT

KiB=1024
MiB=$((1024 * 1024))
# A layout: its name, its size in MiB, milliseconds per failed read, milliseconds per read, and its
# ranges.
layout_large=(
    "one large bad area" 32 20 1
    "always:$((4 * MiB + 8 * KiB)):$((4 * MiB + 264 * KiB))"
)
layout_scattered=("scattered bad sectors" 64 20 0)
for ((i = 0; i < 64; i++)); do layout_scattered+=("always:$((i * MiB + 1000)):$((i * MiB + 1001))"); done
layout_mix=("flaky, weak and hard areas" 64 10 0
    "long:$((20 * MiB)):$((20 * MiB + 256 * KiB))"
    "always:$((40 * MiB)):$((40 * MiB + 64 * KiB))")
for ((i = 0; i < 32; i++)); do layout_mix+=("flaky:$((i * 2 * MiB + 2000)):$((i * 2 * MiB + 2001)):$((i % 4 + 1))"); done
[ -n "$small" ] && rounds=1

serve() { # serve SIZE_MIB FAIL_MS READ_MS RANGES...: the source on a fresh disk
    local size=$1 fail=$2 read=$3
    shift 3
    fusermount -u "$mnt" 2>/dev/null
    mkdir -p -- "$mnt"
    make_big "$work/src-$size.bin" "$size"
    rm -f -- "$work/stats"
    /usr/bin/python3 "$fixture" "$work/src-$size.bin" "$mnt" --fail-ms "$fail" --read-ms "$read" --stats "$work/stats" "$@" \
        2>"$work/fs.log" &
    fs_pid=$!
    for _ in $(seq 50); do mountpoint -q "$mnt" && return 0; sleep 0.1; done
    die "FUSE mount failed: $(cat "$work/fs.log")"
}
unserve() {
    fusermount -u "$mnt" 2>/dev/null
    wait "$fs_pid" 2>/dev/null
}
bad_blocks() { # bad_blocks MAP: sectors of 512 bytes the map calls bad (0 without a map)
    if [ -f "$1" ]; then ddrescuelog --block-size=512 --list-blocks=-/*? "$1" | wc -l; else echo 0; fi
}

run_case() { # run_case CASE ROUND LAYOUT_VAR
    local name=$1 round=$2 layout="$3[@]"
    local disk=("${!layout}")
    local size=${disk[1]} out=$work/out t0 t1 map
    serve "$size" "${disk[2]}" "${disk[3]}" "${disk[@]:4}"
    rm -rf -- "$out"
    mkdir -p -- "$out"
    sync -f -- "$out"
    t0=$EPOCHREALTIME
    case $name in
    vxn) "$bin/vxn-copy" --no-journal --quiet "$mnt/src.bin" "$out" >/dev/null 2>&1; map=$out/src.bin.vxmap ;;
    ddrescue) ddrescue -q -r1 "$mnt/src.bin" "$out/src.bin" "$out/dd.map" >/dev/null 2>&1; map=$out/dd.map ;;
    esac
    sync -f -- "$out"
    t1=$EPOCHREALTIME
    unserve
    record "$name" "$round" "$(elapsed "$t0" "$t1")"
    echo "$round $(awk '$1 == "good_done" { print $2 }' "$work/stats")" >>"$results/$name.good"
    echo "$round $(((size * MiB / 512 - $(bad_blocks "$map")) * 512))" >>"$results/$name.saved"
}

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR) print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
column_of() { awk '{ print $2 }' "$results/$1.$2"; }
# ratio_of CASE BASE EXT: median [min-max] of CASE / BASE over the rounds
ratio_of() {
    join <(sort "$results/$1.$3") <(sort "$results/$2.$3") |
        awk '{ print ($3 > 0 ? $2 / $3 : 0) }' | sort -n |
        awk '{ v[NR] = $1 } END { m = (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2); printf "%.2f [%.2f-%.2f]", m, v[1], v[NR] }'
}

echo
echo "Damaged sources read through FUSE (sectors of 512 bytes; $rounds rounds, vxn-copy and ddrescue -r1 in"
echo "turn, each on a fresh disk). Times in seconds: the whole copy with sync -f of its folder, and until"
echo "every sector of the good areas had been read well once; saved: bytes not called bad in the copy's map."
for layout in layout_large layout_scattered layout_mix; do
    title="$layout[0]"
    note "rescue group: ${!title}, $rounds rounds"
    rm -f -- "$results"/*
    for ((r = 1; r <= rounds; r++)); do
        if ((r % 2)); then run_case vxn "$r" "$layout"; run_case ddrescue "$r" "$layout"
        else run_case ddrescue "$r" "$layout"; run_case vxn "$r" "$layout"; fi
    done
    echo
    echo "${!title}"
    printf '  %-10s %10s %14s %14s\n' case "median_s" "good_done_s" "saved_bytes"
    for c in vxn ddrescue; do
        printf '  %-10s %10.3f %14.3f %14d\n' "$c" "$(awk '{ print $2 }' "$results/$c.t" | median)" \
            "$(column_of "$c" good | median)" "$(column_of "$c" saved | median)"
    done
    echo "  vxn-copy / ddrescue, median [min-max] of the rounds: whole time $(ratio_of vxn ddrescue t);"
    echo "  until the good data was read $(ratio_of vxn ddrescue good); bytes saved $(ratio_of vxn ddrescue saved)"
done
