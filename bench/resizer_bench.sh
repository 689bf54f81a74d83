#!/usr/bin/env bash
# Times resizer's split of a 2 GiB source into two parts covering it, against `dd bs=1M` copying the
# same two ranges, in the same run on the same disk. Prints medians, the speed ratio and the split's
# peak memory. Not a pass/fail test.
#
# Usage: bench/resizer_bench.sh [BUILD_DIR]    (default: build; builds resizer_split_bench there)
# Env:   RUNS (default 9), BENCH_DIR (a folder on the disk to measure; default a temporary folder)
set -euo pipefail

build_dir=${1:-build}
runs=${RUNS:-9}
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

if [ ! -f "$build_dir/build.ninja" ] && [ ! -f "$build_dir/Makefile" ]; then
    cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build_dir" --target resizer_split_bench >/dev/null
splitter=$(realpath "$build_dir/bin/resizer_split_bench")

work=$(mktemp -d "${BENCH_DIR:-${TMPDIR:-/tmp}}/resizer_bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The source and one set of part files at a time: 4 GiB, plus room to spare.
need_kib=$((5 * 1024 * 1024))
free_kib=$(df -Pk "$work" | awk 'NR == 2 { print $4 }')
if [ "$free_kib" -lt "$need_kib" ]; then
    echo "need 5 GiB free in $work, have $((free_kib / 1024)) MiB" >&2
    exit 1
fi

half=$((1024 * 1024 * 1024))
size=$((2 * half))
src=$work/source.bin

# Real data (not a hole, which reads as zeros without touching the disk): 64 MiB of random bytes,
# repeated to 2 GiB.
dd if=/dev/urandom of="$work/seed" bs=1M count=64 status=none
for _ in $(seq 32); do cat "$work/seed"; done >"$src"
rm "$work/seed"
sync

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Each side runs under /usr/bin/time; its log gives wall seconds, CPU seconds (user + system, children
# included) and the peak resident set.
timed() { # timed SIDE COMMAND...
    local side=$1
    shift
    /usr/bin/time -f "%e %U %S %M" -o "$work/$side.last" "$@" >/dev/null
    read -r wall user sys rss <"$work/$side.last"
    echo "$wall" >>"$work/$side.wall"
    awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }' >>"$work/$side.cpu"
    echo "$rss" >>"$work/$side.rss"
}

dd_both() {
    dd if="$src" of="$work/dd1" bs=1M count=1024 status=none
    dd if="$src" of="$work/dd2" bs=1M skip=1024 count=1024 status=none
}
export -f dd_both
export src work

split_args=("$src" "1-$half" "$((half + 1))-$size")

clean() {
    rm -f "$work"/dd1 "$work"/dd2 "$src".block1 "$src".block2
    sync # each run starts without the previous run's dirty pages
}

# One unmeasured round warms the page cache and checks that the split and dd agree byte for byte.
dd_both
"$splitter" "${split_args[@]}" >/dev/null
cmp "$src.block1" "$work/dd1" && cmp "$src.block2" "$work/dd2" || { echo "split and dd differ" >&2; exit 1; }
[ "$(stat -c %s "$src.block1")" -eq "$half" ] && [ "$(stat -c %s "$src.block2")" -eq "$half" ]
clean

for i in $(seq "$runs"); do
    # Rotate the order so no side always runs right after the same other side.
    case $((i % 3)) in
    1) order="dd split rw" ;;
    2) order="split rw dd" ;;
    0) order="rw dd split" ;;
    esac
    for side in $order; do
        case $side in
        dd) timed dd bash -c dd_both ;;
        split) timed split "$splitter" "${split_args[@]}" ;;
        rw) timed rw "$splitter" --read-write "${split_args[@]}" ;;
        esac
        clean
    done
done

mib=$((size / 1024 / 1024))
dd_wall=$(median <"$work/dd.wall")
dd_cpu=$(median <"$work/dd.cpu")
report() { # report SIDE NAME
    local wall cpu rss
    wall=$(median <"$work/$1.wall")
    cpu=$(median <"$work/$1.cpu")
    rss=$(sort -n "$work/$1.rss" | tail -1)
    awk -v name="$2" -v w="$wall" -v c="$cpu" -v dw="$dd_wall" -v dc="$dd_cpu" -v mib="$mib" -v rss="$rss" 'BEGIN {
        printf "%-30s %7.3f s %6.0f MiB/s  speed vs dd %5.2f | CPU %6.3f s, vs dd %5.2f | peak RSS %6d KiB\n",
            name, w, mib / (w > 0 ? w : 0.001), dw / (w > 0 ? w : 0.001), c, dc / (c > 0 ? c : 0.001), rss }'
}
echo "Split of a 2 GiB source into 2 parts of 1 GiB, $runs runs each, medians" \
    "(file system $(findmnt -no FSTYPE -T "$work"); speed vs dd above 1 means faster than dd)"
report dd "dd bs=1M, same 2 ranges"
report split "resizer (in-kernel copy)"
report rw "resizer (read/write fallback)"
for side in dd split rw; do
    echo "wall times $side: $(paste -sd' ' "$work/$side.wall")"
done
