#!/usr/bin/env bash
# Times the real program from its launch until its window is mapped, with many pending copies in
# its journal (the list is filled in before the window is shown). Needs an X display with a window
# manager (e.g. eval "$(/path/to/virtual-desktop.sh start)") and xdotool.
# Usage: bench/shell_start_bench.sh [pending copies] [runs]   (build first: make build)
set -euo pipefail
cd "$(dirname "$0")/.."
pending=${1:-10000}
runs=${2:-5}
bin=build/bin
: "${DISPLAY:?needs an X display}"
unset QT_QPA_PLATFORM

times=()
for r in $(seq 1 "$runs"); do
    work=$(mktemp -d)
    export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
    mkdir -p "$XDG_CONFIG_HOME/VxN"
    printf '[Settings]\nApp=%s\n' "$PWD/$bin" > "$XDG_CONFIG_HOME/VxN/VxN.ini"  # not a first run
    "$bin/shell_start_bench" --write "$XDG_DATA_HOME" "$pending"
    start=$(date +%s.%N)
    "$bin/vxn" >/dev/null 2>&1 &
    pid=$!
    xdotool search --sync --onlyvisible --pid "$pid" --name '^Vexanor$' >/dev/null
    end=$(date +%s.%N)
    kill "$pid"; wait "$pid" 2>/dev/null || true
    rm -rf "$work"
    t=$(echo "($end - $start) * 1000" | bc -l)
    times+=("$t")
    printf 'run %d: %.0f ms\n' "$r" "$t"
done
printf '%s\n' "${times[@]}" | sort -n | awk -v n="$pending" '{a[NR]=$1} END {printf "launch to window shown with %d pending copies: median %.0f ms (goal: under 2000 ms)\n", n, a[int((NR+1)/2)]}'
