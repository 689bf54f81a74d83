#!/usr/bin/env bash
# Copies a 1 GiB file from the main window (offscreen, and shown on a virtual desktop) and with
# vxn-copy in the same run, and checks how closely a 1,000 KB/s limit is held with 512-byte blocks.
# Usage: bench/window_bench.sh [RUNS]   (build first: make build)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
bin=$PWD/build/bin
if [ -n "${BENCH_DIR:-}" ]; then work=$BENCH_DIR; made=; else work=$(mktemp -d /var/tmp/vxn-wbench.XXXXXX); made=1; fi
cleanup() {
    if [ -n "$made" ]; then rm -rf "$work"; else rm -rf "$work/out"; fi
    if [ -n "${VDESK_PIDS:-}" ]; then ../shared/tools/virtual-desktop.sh stop $VDESK_PIDS >/dev/null; fi
}
trap cleanup EXIT
[ -f "$work/big.bin" ] || head -c 1G /dev/urandom > "$work/big.bin"
if [ -z "${DISPLAY:-}" ] && [ -x ../shared/tools/virtual-desktop.sh ]; then
    eval "$(../shared/tools/virtual-desktop.sh start)"
fi

seconds() { local s e; s=$(date +%s.%N); "$@" >/dev/null 2>&1; e=$(date +%s.%N); echo "$e - $s" | bc -l; }
# The window's own figure: from the Copy press to the end of the batch, without Qt's start-up.
window_seconds() { "$@" 2>/dev/null | sed -n 's/^copy took \([0-9.]*\) s$/\1/p'; }
median() { sort -n | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }
declare -A t
one() {  # one CASE: a copy of the big file, timed
    rm -rf "$work/out"; sync
    case $1 in
        cli) t[cli]+="$(seconds "$bin/vxn-copy" --no-journal --quiet "$work/big.bin" "$work/out") " ;;
        offscreen) t[offscreen]+="$(QT_QPA_PLATFORM=offscreen window_seconds "$bin/window_copy_bench" "$work/big.bin" "$work/out") " ;;
        shown) [ -n "${DISPLAY:-}" ] && t[shown]+="$(window_seconds "$bin/window_copy_bench" "$work/big.bin" "$work/out" --show) " ;;
    esac
}
order=(cli offscreen shown)
for r in $(seq 1 "$runs"); do
    echo "run $r of $runs"
    # Each case goes first in turn, so write-back left by the one before weighs on all alike.
    for i in 0 1 2; do one "${order[(r + i) % 3]}"; done
done
base=$(echo "${t[cli]}" | tr ' ' '\n' | grep -v '^$' | median)
printf '\n%-22s %10s %8s\n' case median_s ratio
for k in cli offscreen shown; do
    [ -n "${t[$k]:-}" ] || continue
    m=$(echo "${t[$k]}" | tr ' ' '\n' | grep -v '^$' | median)
    printf '%-22s %10.3f %8.3f\n' "$k" "$m" "$(echo "$m / $base" | bc -l)"
done
echo
rm -rf "$work/out"
QT_QPA_PLATFORM=offscreen "$bin/window_copy_bench" "$work/big.bin" "$work/out" --limit 1000 --seconds 20
