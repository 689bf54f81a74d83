#!/usr/bin/env bash
# Times the real program (vxn) from its launch until its window is mapped, interleaved round by round:
#   - a start with an empty list (the base of the ratios),
#   - a start with 10,000 pending copies in its journal,
#   - a Send To of 2,000 files (vxn +st FILE...).
# The list is filled before the window is shown, so the window's appearance marks the list filled.
# The window is looked for every 10 ms (xdotool search --onlyvisible), not with `search --sync`,
# whose 0.5 s poll would hide the program's own time. A last, untimed run of each case counts the
# journal's saves (renames onto transact.vxn, seen with inotifywait).
# Starts a virtual X display (Xvfb, openbox) when DISPLAY is not set; installs the tools when missing.
#
# Usage: bench/shell_start_bench.sh [ROUNDS]   (default 9; build first: make build)
# Env: see bench/lib.sh (BENCH_SCALE=small, BENCH_DIR, BUILD_DIR).
set -euo pipefail
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"

rounds=${1:-9}
[[ $rounds =~ ^[1-9][0-9]*$ ]] || die "ROUNDS must be a positive number, not '$rounds'"
need_programs vxn shell_start_bench
need_tools xdotool:xdotool inotifywait:inotify-tools
unset QT_QPA_PLATFORM
results_init
runs=$(mktemp -d "${TMPDIR:-/tmp}/vxn-start-bench.XXXXXX")
cleanup() {
    rm -rf -- "$runs" "$results"
    stop_display
}
trap cleanup EXIT
start_display || die "no X display could be started"

mkdir -p "$data"
make_files "$data/sendto" "$sendto_count" 4
mapfile -t sendto_files < <(find "$data/sendto" -maxdepth 1 -type f | sort)
poll=0.01
limit_s=300

# prepare CASE DIR: a fresh home, settings (not a first run: no Send To entry is written) and journal.
prepare() {
    local name=$1 dir=$2
    rm -rf -- "$dir"
    mkdir -p -- "$dir/home" "$dir/config/VxN" "$dir/data/VxN"
    printf '[Settings]\nApp=%s\n' "$bin" >"$dir/config/VxN/VxN.ini"
    if [ "$name" = start_pending ]; then "$bin/shell_start_bench" --write "$dir/data" "$pending_count"; fi
    sync -f -- "$dir"
}

# launch CASE DIR: starts vxn in the background for CASE; sets $pid.
launch() {
    local name=$1 dir=$2 args=()
    [ "$name" = sendto ] && args=(+st "${sendto_files[@]}")
    env HOME="$dir/home" XDG_CONFIG_HOME="$dir/config" XDG_DATA_HOME="$dir/data" \
        "$bin/vxn" "${args[@]}" >"$dir/vxn.log" 2>&1 &
    pid=$!
}

# wait_shown DIR T0: polls until the window of $pid is mapped.
wait_shown() {
    local dir=$1 t0=$2
    until xdotool search --onlyvisible --pid "$pid" --name '^Vexanor$' >/dev/null 2>&1; do
        if ! kill -0 "$pid" 2>/dev/null; then
            tail -n 20 "$dir/vxn.log" >&2
            die "vxn ended before its window was shown"
        fi
        if [ "$(elapsed "$t0" "$EPOCHREALTIME" | cut -d. -f1)" -ge "$limit_s" ]; then
            kill "$pid"
            die "no window after $limit_s s"
        fi
        sleep "$poll"
    done
}

# close_program: SIGTERM closes the window as its close box does; the program saves and ends.
close_program() {
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

run_case() { # run_case CASE ROUND
    local name=$1 round=$2 dir=$runs/$1 t0 t1
    prepare "$name" "$dir"
    t0=$EPOCHREALTIME
    launch "$name" "$dir"
    wait_shown "$dir" "$t0"
    t1=$EPOCHREALTIME
    record "$name" "$round" "$(elapsed "$t0" "$t1")"
    record_mem "$name" "$round" "$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status" 2>/dev/null || echo 0)"
    close_program
    rm -rf -- "$dir"
}

# count_saves CASE: one untimed run with the journal's folder watched; prints the saves before the
# window was shown, and in all until the program ended.
count_saves() {
    local name=$1 dir=$runs/count-$1 watcher shown
    prepare "$name" "$dir"
    inotifywait -m -e moved_to --format '%f' "$dir/data/VxN" >"$dir/events" 2>"$dir/watch.log" &
    watcher=$!
    until grep -q 'Watches established' "$dir/watch.log" 2>/dev/null; do sleep 0.01; done
    launch "$name" "$dir"
    wait_shown "$dir" "$EPOCHREALTIME"
    shown=$(grep -cx 'transact.vxn' "$dir/events" || true)
    close_program
    sleep 0.2 # the watcher reads the last events
    kill "$watcher" 2>/dev/null || true
    wait "$watcher" 2>/dev/null || true
    echo "$shown $(grep -cx 'transact.vxn' "$dir/events" || true)"
    rm -rf -- "$dir"
}

# The resolution: how long one look for the window takes, besides the 10 ms sleep.
t0=$EPOCHREALTIME
for _ in 1 2 3 4 5 6 7 8 9 10; do xdotool search --onlyvisible --name '^no such window$' >/dev/null 2>&1 || true; done
look_ms=$(awk -v s="$(elapsed "$t0" "$EPOCHREALTIME")" 'BEGIN { printf "%.1f", s * 100 }')

cases=(start_empty start_pending sendto)
note "start group: $rounds rounds"
for ((r = 1; r <= rounds; r++)); do
    note "  round $r of $rounds: $(rotated $((r - 1)) "${cases[@]}" | paste -sd' ')"
    for c in $(rotated $((r - 1)) "${cases[@]}"); do run_case "$c" "$r"; done
done
declare -A saves
for c in "${cases[@]}"; do saves[$c]=$(count_saves "$c"); done

echo
echo "Launch of vxn until its window is mapped (X display $DISPLAY; the window is looked for every 10 ms,"
echo "one look takes $look_ms ms more: times are that much late at most). Ratio = case / empty start of the same"
echo "round; peak_KiB = the program's peak resident set (VmHWM) when its window showed."
header "start ($rounds rounds)"
row start_empty "empty list" start_empty
row start_pending "$pending_count pending copies in the journal" start_empty
row sendto "Send To of $sendto_count files (+st)" start_empty
echo "  journal saves (renames onto transact.vxn, one counted run each): before the window showed / until closed"
for c in "${cases[@]}"; do
    read -r before total <<<"${saves[$c]}"
    case $c in
    start_empty) label="empty list" ;;
    start_pending) label="$pending_count pending copies" ;;
    sendto) label="Send To of $sendto_count files" ;;
    esac
    printf '    %-44s %6s / %s\n' "$label" "$before" "$total"
done
