#!/usr/bin/env bash
# Measures vxn-copy against cp followed by sync on the same files in one run, and journal adds.
# Usage: bench/run.sh [RUNS]   (build first: make build). Needs about 3 GiB free beside $BENCH_DIR.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
bin=build/bin
work=${BENCH_DIR:-$(mktemp -d /var/tmp/vxn-bench.XXXXXX)}
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/src/small"

echo "Preparing files in $work ..."
head -c 1G /dev/urandom > "$work/src/big.bin"
head -c $((5000 * 4096)) /dev/urandom | split -b 4096 -a 4 - "$work/src/small/f"
sync

# time_cmd CMD...: prints seconds and peak resident memory (KiB) of CMD.
time_cmd() {
    /usr/bin/time -f '%e %M' -o "$work/time.txt" "$@" >/dev/null 2>&1
    cat "$work/time.txt"
}
median() { sort -n | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }

declare -A times mem
measure() {  # measure KEY SETUP_CMD -- CMD...
    local key=$1; shift
    local t m
    rm -rf "$work/out"; mkdir -p "$work/out"; sync
    read -r t m < <(time_cmd "$@")
    times[$key]+="$t "
    if [ -z "${mem[$key]:-}" ] || [ "$m" -gt "${mem[$key]}" ]; then mem[$key]=$m; fi
}

for r in $(seq 1 "$runs"); do
    echo "run $r of $runs"
    measure cp_big sh -c "cp '$work/src/big.bin' '$work/out/' && sync"
    measure vxn_big_512 "$bin/vxn-copy" --no-journal --quiet --block-size 512 "$work/src/big.bin" "$work/out"
    measure vxn_big_32768 "$bin/vxn-copy" --no-journal --quiet --block-size 32768 "$work/src/big.bin" "$work/out"
    measure cp_small sh -c "cp -r '$work/src/small/.' '$work/out/' && sync"
    measure vxn_small_512 sh -c "'$bin/vxn-copy' --no-journal --quiet --block-size 512 '$work'/src/small/* '$work/out'"
    measure vxn_small_journal sh -c "'$bin/vxn-copy' --journal '$work/j.vxn' --quiet '$work'/src/small/* '$work/out'"
done

printf '\n%-20s %10s %8s %12s\n' case median_s ratio peak_rss_MiB
for key in cp_big vxn_big_512 vxn_big_32768 cp_small vxn_small_512 vxn_small_journal; do
    med=$(echo "${times[$key]}" | tr ' ' '\n' | grep -v '^$' | median)
    base=cp_big; [[ $key == *small* ]] && base=cp_small
    bmed=$(echo "${times[$base]}" | tr ' ' '\n' | grep -v '^$' | median)
    printf '%-20s %10.3f %8.2f %12.1f\n' "$key" "$med" "$(echo "$med / $bmed" | bc -l)" "$(echo "${mem[$key]} / 1024" | bc -l)"
done
echo
"$bin/journal_bench" "$work"
