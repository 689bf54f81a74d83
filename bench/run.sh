#!/usr/bin/env bash
# The whole benchmark (`make bench`): vxn-copy and the window against cp + sync on the same data,
# interleaved round by round (bench/copy_bench.sh); what --verify and the check before a resume cost
# (bench/verify_bench.sh); the program's start and a Send To of 2,000 files
# (bench/shell_start_bench.sh, under a virtual X display); damaged sources rescued against GNU
# ddrescue (bench/rescue_bench.sh, 3 rounds at most); adding 30,000 paths to the journal, and the
# journal's saves during a batch of 100,000 files.
# About 15 to 20 minutes on a 2-core machine at 9 rounds. Source data stays in $BENCH_DIR
# (default /var/tmp/vxn-bench, about 2.4 GiB, plus 1.6 GiB while copying) for the next run.
#
# Usage: bench/run.sh [ROUNDS]   (default 9; build first: make build)
# Env: see bench/lib.sh (BENCH_SCALE=small to check the scripts quickly, BENCH_DIR, BUILD_DIR).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib.sh
. "$here/lib.sh"

rounds=${1:-9}
[[ $rounds =~ ^[1-9][0-9]*$ ]] || die "ROUNDS must be a positive number, not '$rounds'"
need_programs vxn-copy journal_bench
gui=
[ -x "$bin/vxn" ] && [ -x "$bin/shell_start_bench" ] && gui=1
results_init
trap 'rm -rf -- "$results"; stop_display' EXIT
started=$EPOCHREALTIME

echo "Vexanor benchmark, $(date -u '+%Y-%m-%d %H:%M UTC'), $rounds rounds${small:+, BENCH_SCALE=small (sizes shrunk: not a measurement)}"
echo "machine: $(nproc) cores, $(free -g | awk '/^Mem:/ { print $2 }') GiB, load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "programs: $bin; data: $data ($(findmnt -no FSTYPE,SOURCE -T "$(dirname "$data")" 2>/dev/null | tr -s ' ' ' '))"

# One X display for the window's cases and the start benchmark.
if [ -n "$gui" ] && ! start_display; then
    note "no X display: the shown window and the start benchmark are left out"
fi

"$here/copy_bench.sh" "$rounds"
"$here/verify_bench.sh" "$rounds"
if [ -n "$gui" ] && [ -n "${DISPLAY:-}" ]; then "$here/shell_start_bench.sh" "$rounds"; fi
"$here/rescue_bench.sh" "$((rounds < 3 ? rounds : 3))"

# The journal: all paths added in one save, then a batch's per-file updates written behind; then,
# in a run of its own, a batch of $journal_batch_count files of 0.25 ms each with the 500 ms tick:
# the journal's saves and its share of the batch's time.
work=$(mktemp -d "$data/journal.XXXXXX")
for ((r = 1; r <= rounds; r++)); do
    /usr/bin/time -f '%M' -o "$work/mem" "$bin/journal_bench" "$work" "$journal_count" >"$work/out"
    record journal_add "$r" "$(awk '/^add / { print $(NF - 1) / 1000 }' "$work/out")"
    record journal_batch "$r" "$(awk '/^batch / { print $(NF - 1) / 1000 }' "$work/out")"
    record_mem journal_add "$r" "$(tail -n 1 "$work/mem")"
    # "ticked batch of N files: SAVES saves, MS ms of journal time in a S s batch (P %)"
    /usr/bin/time -f '%M' -o "$work/mem" "$bin/journal_bench" --ticked "$work" "$journal_batch_count" >"$work/out"
    record journal_ticked "$r" "$(awk '/^ticked / { print $8 / 1000 }' "$work/out")"
    record journal_saves "$r" "$(awk '/^ticked / { print $6 }' "$work/out")"
    record journal_share "$r" "$(awk '/^ticked / { print $8 / 1000 / $15 }' "$work/out")"
    record_mem journal_ticked "$r" "$(tail -n 1 "$work/mem")"
done
rm -rf -- "$work"
header "journal (bench/journal_bench, $rounds runs; peak_KiB of the whole process)"
row journal_add "add $journal_count paths in one save"
row journal_batch "then $journal_count per-file updates (behind)"
row journal_ticked "$journal_batch_count files, 500 ms tick: journal time"
echo "  the ticked batch: $(median_of journal_saves | awk '{ printf "%g", $1 }') saves, the journal's time $(awk -v s="$(median_of journal_share)" 'BEGIN { printf "%.1f %%", s * 100 }') of the batch (medians)"
echo
echo "whole benchmark: $(awk -v s="$(elapsed "$started" "$EPOCHREALTIME")" 'BEGIN { printf "%.0f s", s }'), load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
