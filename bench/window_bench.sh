#!/usr/bin/env bash
# The main window copying 1 GiB (window_copy_bench, whole process: offscreen and, under X, shown)
# against vxn-copy and cp + sync, interleaved round by round (bench/copy_bench.sh's 1 GiB group);
# then how closely a 1,000 KB/s limit is held with 512-byte blocks.
# Usage: bench/window_bench.sh [ROUNDS]   (default 9; build first: make build)
# Env: see bench/lib.sh (BENCH_SCALE=small, BENCH_DIR, BUILD_DIR); NO_DISPLAY=1 skips the shown window.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib.sh
. "$here/lib.sh"

rounds=${1:-9}
need_programs vxn-copy window_copy_bench
out=
trap 'rm -rf -- ${out:+"$out"}; stop_display' EXIT
if [ -z "${NO_DISPLAY:-}" ] && ! start_display; then note "no X display: the shown window is left out"; fi

"$here/copy_bench.sh" "$rounds" big

seconds=20
[ -n "$small" ] && seconds=5
out=$(mktemp -d "$data/limit.XXXXXX")
echo
echo "speed limit of 1,000 KB/s, 512-byte blocks, held for $seconds s from the window (offscreen):"
QT_QPA_PLATFORM=offscreen "$bin/window_copy_bench" "$data/big.bin" "$out" --limit 1000 --seconds "$seconds" |
    sed -n 's/^held/  held/p'
