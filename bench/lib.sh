# shellcheck shell=bash disable=SC2034 # the settings here are used by the scripts that source this file
# Shared by the benchmark scripts (sourced, not run).
#
# Rules every script here keeps:
# - contenders run interleaved, one after the other in each round, and the first one moves on by one
#   each round, so write-back left behind by one weighs on all of them alike;
# - a timed copy clears its output folder itself (rm -rf, mkdir), copies, and syncs the target's file
#   system (`sync -f`), all inside the clock: for cp as for vxn-copy and the window;
# - every case reports median, min and max, and the median of its per-round ratios against the
#   baseline of the same round.
#
# Env: BENCH_SCALE=small shrinks every size (to check the scripts, not to measure);
#      BENCH_DIR keeps the source data between runs (default /var/tmp/vxn-bench[-small]);
#      BUILD_DIR holds bin/ with the programs (default build).

bench_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${BUILD_DIR:-build}
case $build_dir in /*) ;; *) build_dir=$bench_root/$build_dir ;; esac
bin=$build_dir/bin
small=
[ "${BENCH_SCALE:-}" = small ] && small=1
data=${BENCH_DIR:-/var/tmp/vxn-bench${small:+-small}}
# The programs' report log goes beside the data, not into the user's own.
export XDG_STATE_HOME=$data/state

# Sizes: full, or shrunk for BENCH_SCALE=small.
if [ -n "$small" ]; then
    big_mib=32 mid_count=50 mid_kib=64 few_count=500 many_count=2000 small_kib=4
    tree_top=2 tree_sub=5 tree_each=10 flat_each=100 flat_few=2 flat_many=10
    sendto_count=200 pending_count=1000 journal_count=3000 journal_batch_count=10000
else
    big_mib=1024 mid_count=500 mid_kib=1024 few_count=5000 many_count=20000 small_kib=4
    tree_top=20 tree_sub=10 tree_each=100 flat_each=1000 flat_few=20 flat_many=100
    sendto_count=2000 pending_count=30000 journal_count=30000 journal_batch_count=100000
fi

die() { echo "bench: $*" >&2; exit 1; }
note() { echo "$*" >&2; }

# Seconds between two $EPOCHREALTIME readings.
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.6f\n", b - a }'; }

need_programs() { # need_programs NAME...: the project's programs, built into $bin
    local p
    for p in "$@"; do
        [ -x "$bin/$p" ] || die "$bin/$p is missing: build first (make build, or BUILD_DIR=...)"
    done
}

# need_tools COMMAND:PACKAGE...: installs the Debian packages of missing bench-only tools.
need_tools() {
    local tool missing=()
    for tool in "$@"; do
        command -v "${tool%%:*}" >/dev/null 2>&1 || missing+=("${tool#*:}")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    note "installing bench tools: ${missing[*]}"
    local sudo_cmd=()
    [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -q >/dev/null
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}" >/dev/null
}

# ---- source data, made once and reused while its marker matches ----

# make_big FILE MIB: random bytes (a hole would read as zeros without touching the disk).
make_big() {
    local file=$1 mib=$2
    if [ -f "$file.done" ] && [ "$(cat "$file.done")" = "$mib MiB" ] && [ -f "$file" ]; then return 0; fi
    note "making $file ($mib MiB)"
    rm -f -- "$file" "$file.done"
    head -c "$((mib * 1024 * 1024))" /dev/urandom >"$file"
    sync -f -- "$file"
    echo "$mib MiB" >"$file.done"
}

# make_files FOLDER COUNT KIB: COUNT files of KIB KiB each, named f00000, f00001, ...
make_files() {
    local folder=$1 count=$2 kib=$3
    if [ -f "$folder.done" ] && [ "$(cat "$folder.done")" = "$count x $kib KiB" ]; then return 0; fi
    note "making $folder ($count files of $kib KiB)"
    rm -rf -- "$folder" "$folder.done"
    mkdir -p -- "$folder"
    head -c "$((count * kib * 1024))" /dev/urandom | split -b "$((kib * 1024))" -a 5 -d - "$folder/f"
    sync -f -- "$folder"
    echo "$count x $kib KiB" >"$folder.done"
}

# make_tree FOLDER: a photo library's shape, three levels: TOP/SUB/ each holding tree_each files,
# six in ten of 4 KiB, three of 64 KiB and one of 1 MiB (full size: 20,000 files, about 2.4 GB).
make_tree() {
    local folder=$1 shape="$tree_top x $tree_sub x $tree_each" t u leaf
    if [ -f "$folder.done" ] && [ "$(cat "$folder.done")" = "$shape" ]; then return 0; fi
    note "making $folder ($shape files)"
    rm -rf -- "$folder" "$folder.done"
    local small=$((tree_each * 6 / 10)) mid=$((tree_each * 3 / 10)) large=$((tree_each / 10))
    for ((t = 0; t < tree_top; t++)); do
        for ((u = 0; u < tree_sub; u++)); do
            leaf=$(printf '%s/d%02d/e%02d' "$folder" "$t" "$u")
            mkdir -p -- "$leaf"
            head -c "$((small * 4096))" /dev/urandom | split -b 4096 -a 3 -d - "$leaf/s"
            head -c "$((mid * 65536))" /dev/urandom | split -b 65536 -a 3 -d - "$leaf/m"
            head -c "$((large * 1048576))" /dev/urandom | split -b 1048576 -a 3 -d - "$leaf/l"
        done
    done
    sync -f -- "$folder"
    echo "$shape" >"$folder.done"
}

# make_flat_tree FOLDER COUNT: COUNT folders of flat_each files of 4 KiB each.
make_flat_tree() {
    local folder=$1 count=$2 shape="$2 x $flat_each x 4 KiB" i
    if [ -f "$folder.done" ] && [ "$(cat "$folder.done")" = "$shape" ]; then return 0; fi
    note "making $folder ($shape)"
    rm -rf -- "$folder" "$folder.done"
    for ((i = 0; i < count; i++)); do
        mkdir -p -- "$(printf '%s/d%03d' "$folder" "$i")"
        head -c "$((flat_each * 4096))" /dev/urandom | split -b 4096 -a 4 -d - "$(printf '%s/d%03d/f' "$folder" "$i")"
    done
    sync -f -- "$folder"
    echo "$shape" >"$folder.done"
}

# The tree at $1 as `find` lists it with kinds, modes and modification times (for comparing copies).
tree_listing() { (cd -- "$1" && find . -printf '%P %y %m %T@\n' | sort); }

# ---- results: one file per case, lines "ROUND SECONDS", and "ROUND KIB" for peak memory ----

results=
results_init() { results=$(mktemp -d "${TMPDIR:-/tmp}/vxn-bench-results.XXXXXX"); }
record() { echo "$2 $3" >>"$results/$1.t"; }         # record CASE ROUND SECONDS
record_mem() { echo "$2 $3" >>"$results/$1.mem"; }   # record_mem CASE ROUND KIB

# timed_run CASE ROUND OUT CLEAR COMMAND...: the timed run of one contender. Before the clock: with
# CLEAR 1, empty OUT and sync its file system, so that no contender pays for freeing an earlier
# copy. Inside the clock: run the command (under /usr/bin/time for the peak memory); sync OUT's file
# system.
timed_run() {
    local name=$1 round=$2 out=$3 clear=$4
    shift 4
    local t0 t1 rc=0
    if [ "$clear" = 1 ]; then
        rm -rf -- "$out"
        mkdir -- "$out"
        sync -f -- "$out"
    fi
    t0=$EPOCHREALTIME
    /usr/bin/time -f '%M' -o "$results/mem.last" "$@" >"$results/out.last" 2>&1 || rc=$?
    sync -f -- "$out"
    t1=$EPOCHREALTIME
    if [ $rc -ne 0 ]; then
        echo "bench: $name failed with status $rc in round $round:" >&2
        tail -n 20 "$results/out.last" >&2
        exit 1
    fi
    record "$name" "$round" "$(elapsed "$t0" "$t1")"
    record_mem "$name" "$round" "$(tail -n 1 "$results/mem.last")"
}

# timed_copy CASE ROUND OUT COMMAND...: a copying contender, into an OUT emptied before the clock.
timed_copy() { timed_run "$1" "$2" "$3" 1 "${@:4}"; }

# run_group ROUNDS CASE...: the cases interleaved, the first one moving on by one each round. The
# calling script defines run_case CASE ROUND.
run_group() {
    local n=$1 r c
    shift
    for ((r = 1; r <= n; r++)); do
        note "  round $r of $n: $(rotated $((r - 1)) "$@" | paste -sd' ')"
        for c in $(rotated $((r - 1)) "$@"); do run_case "$c" "$r"; done
    done
}

# rotated START WORD...: the words starting at position START (0-based, wrapping around).
rotated() {
    local start=$1
    shift
    local n=$# i words=("$@")
    for ((i = 0; i < n; i++)); do printf '%s\n' "${words[(start + i) % n]}"; done
}

# ---- report ----

# header TITLE [UNIT]: the table's head; UNIT of the times (default s).
header() {
    local u=${2:-s}
    echo
    echo "$1"
    printf '  %-44s %6s %9s %9s %9s  %-24s %10s\n' case rounds "median_$u" "min_$u" "max_$u" "ratio: median [min-max]" peak_KiB
}

# row CASE LABEL [BASE] [PER]: one line. The ratio is CASE/BASE round by round (BASE of the same round);
# PER divides the times (e.g. by the file count, the times are then per file and in microseconds).
row() {
    local name=$1 label=$2 base=${3:-} per=${4:-}
    [ -s "$results/$name.t" ] || return 0
    local basefile=/dev/null self=
    if [ "$base" = "$name" ]; then self=1; elif [ -n "$base" ]; then basefile=$results/$base.t; fi
    awk -v label="$label" -v per="$per" -v self="$self" -v memfile="$results/$name.mem" '
        function median(a, n,   i, j, t) {
            for (i = 2; i <= n; i++) { t = a[i]; for (j = i - 1; j >= 1 && a[j] > t; j--) a[j + 1] = a[j]; a[j + 1] = t }
            return (n % 2) ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
        }
        FILENAME == ARGV[1] { base[$1] = $2; next }
        { n++; t[n] = $2; if (n == 1 || $2 < lo) lo = $2; if (n == 1 || $2 > hi) hi = $2
          if (($1 in base) && base[$1] > 0) { m++; r[m] = $2 / base[$1]
              if (m == 1 || r[m] < rlo) rlo = r[m]; if (m == 1 || r[m] > rhi) rhi = r[m] } }
        END {
            med = median(t, n)
            unit = 1
            if (per != "") unit = 1e6 / per
            ratio = m ? sprintf("%.2f [%.2f-%.2f]", median(r, m), rlo, rhi) : (self ? "(the base: 1)" : "-")
            peak = "-"
            while ((getline line < memfile) > 0) { split(line, f, " "); if (peak == "-" || f[2] + 0 > peak) peak = f[2] + 0 }
            printf "  %-44s %6d %9.3f %9.3f %9.3f  %-24s %10s\n", label, n, med * unit, lo * unit, hi * unit, ratio, peak
        }' "$basefile" "$results/$name.t"
}

# median_of CASE [PER]: the median time of a case (divided by PER when given).
median_of() {
    awk -v per="${2:-1}" '{ v[++n] = $2 }
        END { for (i = 2; i <= n; i++) { t = v[i]; for (j = i - 1; j >= 1 && v[j] > t; j--) v[j + 1] = v[j]; v[j + 1] = t }
              printf "%.9f\n", ((n % 2) ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2) / per }' "$results/$1.t"
}

# ---- a virtual X display for the window's benchmarks ----

vdesk_pids='' vdesk_dir=''
# Starts Xvfb with openbox when there is no display; returns 1 when no display can be had.
start_display() {
    [ -n "${DISPLAY:-}" ] && return 0
    need_tools Xvfb:xvfb openbox:openbox xdotool:xdotool xprop:x11-utils || return 1
    local dir
    dir=$(mktemp -d "${TMPDIR:-/tmp}/vxn-bench-x.XXXXXX")
    vdesk_dir=$dir
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/display" </dev/null >"$dir/xvfb.log" 2>&1 &
    vdesk_pids=$!
    local i
    for i in $(seq 100); do [ -s "$dir/display" ] && break; sleep 0.1; done
    [ -s "$dir/display" ] || { note "Xvfb did not start (log: $dir/xvfb.log)"; stop_display; return 1; }
    DISPLAY=":$(head -n 1 "$dir/display")"
    export DISPLAY
    mkdir -m 700 "$dir/runtime"
    export XDG_RUNTIME_DIR=$dir/runtime
    # A window manager, as on a desktop: it maps and decorates the window.
    XDG_CONFIG_HOME=$dir XDG_CACHE_HOME=$dir openbox --sm-disable </dev/null >"$dir/openbox.log" 2>&1 &
    vdesk_pids="$vdesk_pids $!"
    for i in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        sleep 0.1
    done
    note "openbox did not start (log: $dir/openbox.log)"
    return 0
}
stop_display() {
    local p
    for p in $vdesk_pids; do kill "$p" 2>/dev/null || true; done
    for p in $vdesk_pids; do wait "$p" 2>/dev/null || true; done
    [ -n "$vdesk_dir" ] && rm -rf -- "$vdesk_dir"
    vdesk_pids='' vdesk_dir=''
}

# scaled_ratio CASE BASE FACTOR: the median [min-max] of CASE/BASE × FACTOR over the rounds both have.
scaled_ratio() {
    awk -v k="$3" '
        FILENAME == ARGV[1] { base[$1] = $2; next }
        ($1 in base) && base[$1] > 0 { r[++m] = $2 / base[$1] * k }
        END {
            if (!m) { print "-"; exit }
            for (i = 2; i <= m; i++) { t = r[i]; for (j = i - 1; j >= 1 && r[j] > t; j--) r[j + 1] = r[j]; r[j + 1] = t }
            printf "%.2f [%.2f-%.2f]\n", (m % 2) ? r[(m + 1) / 2] : (r[m / 2] + r[m / 2 + 1]) / 2, r[1], r[m]
        }' "$results/$2.t" "$results/$1.t"
}
