#!/usr/bin/env bash
# What the copy checks cost, against `cp` + `sync -f` and plain vxn-copy on the same data in the
# same round:
#   verify   a big file and many small ones: cp, vxn-copy, vxn-copy --verify (each finished copy
#            read back from the disk and compared before the rename);
#   resume   files whose partial files already hold the first half of their source (a correct
#            prefix), finished with --default-action resume, so that each first compares the MiB
#            before its resume point with the source; against a plain copy of the whole files.
# Every timed run syncs the target's file system inside the clock. The partial files of the resume
# case are written and synced outside it.
#
# Usage: bench/verify_bench.sh [ROUNDS] [GROUPS]
#   ROUNDS  rounds (default 9)
#   GROUPS  any of verify,resume (default both)
# Env: see bench/lib.sh (BENCH_SCALE=small, BENCH_DIR, BUILD_DIR).
set -euo pipefail
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"

rounds=${1:-9}
groups=${2:-verify,resume}
[[ $rounds =~ ^[1-9][0-9]*$ ]] || die "ROUNDS must be a positive number, not '$rounds'"
has_group() { [[ ,$groups, == *,$1,* ]]; }

if [ -n "$small" ]; then
    verify_mib=16 verify_count=200 verify_kib=16 resume_count=20 resume_kib=2048
else
    verify_mib=256 verify_count=1000 verify_kib=16 resume_count=100 resume_kib=4096
fi

need_programs vxn-copy
mkdir -p "$data"
outs=$data/verify-out
results_init
cleanup() { rm -rf -- "$outs" "$results"; }
trap cleanup EXIT
vxn=("$bin/vxn-copy" --no-journal --quiet)

# ---- data ----
big=$data/verify-big.bin
has_group verify && make_big "$big" "$verify_mib" && make_files "$data/verify-small" "$verify_count" "$verify_kib"
has_group resume && make_files "$data/resume" "$resume_count" "$resume_kib"
# Warm the page cache with the sources, so that every contender, the first one too, reads from memory.
for d in "$big" "$data/verify-small" "$data/resume"; do
    [ -e "$d" ] && find "$d" -type f -exec cat -- {} + >/dev/null
done
mapfile -t small_files < <(find "$data/verify-small" -maxdepth 1 -type f 2>/dev/null | sort)
mapfile -t resume_files < <(find "$data/resume" -maxdepth 1 -type f 2>/dev/null | sort)
mkdir -p "$outs"
sync -f -- "$data"

# The partial files of the resume case: the first half of each source, under the name + ".vx",
# with the mark (user.vexanor.copy: the source's size, time and file) that makes a ".vx" file one
# this program may continue.
make_partials() { # make_partials OUT
    local out=$1 f
    rm -rf -- "$out"
    mkdir -- "$out"
    for f in "${resume_files[@]}"; do
        head -c "$((resume_kib * 1024 / 2))" -- "$f" >"$out/${f##*/}.vx"
    done
    python3 - "$out" "${resume_files[@]}" <<'MARK' || die "the partial files could not be marked"
import os, sys
out = sys.argv[1]
for source in sys.argv[2:]:
    st = os.stat(source)
    mark = f"1 size={st.st_size} mtime={st.st_mtime_ns} dev={st.st_dev} ino={st.st_ino}"
    os.setxattr(os.path.join(out, os.path.basename(source) + ".vx"), "user.vexanor.copy", mark.encode())
MARK
    sync -f -- "$out"
}

# timed_resume CASE ROUND OUT COMMAND...: like timed_copy, but OUT holds the partial files made
# before the clock starts.
timed_resume() {
    make_partials "$3"
    timed_run "$1" "$2" "$3" 0 "${@:4}"
}

# same_files OUT SOURCE...: OUT holds exactly a copy of each SOURCE, and nothing else.
same_files() {
    local out=$1 f copies=()
    shift
    for f in "$@"; do copies+=("$out/${f##*/}"); done
    [ "$(find "$out" -mindepth 1 | wc -l)" -eq $# ] || return 1
    cmp -s <(cat -- "$@") <(cat -- "${copies[@]}")
}

# ---- one run of one case ----
run_case() { # run_case CASE ROUND
    local name=$1 round=$2 out=$outs/$1
    case $name in
    cp_big) timed_copy "$name" "$round" "$out" cp -- "$big" "$out/" ;;
    vxn_big) timed_copy "$name" "$round" "$out" "${vxn[@]}" --block-size 32768 "$big" "$out" ;;
    verify_big) timed_copy "$name" "$round" "$out" "${vxn[@]}" --block-size 32768 --verify "$big" "$out" ;;
    cp_small) timed_copy "$name" "$round" "$out" cp -- "${small_files[@]}" "$out/" ;;
    vxn_small) timed_copy "$name" "$round" "$out" "${vxn[@]}" "${small_files[@]}" "$out" ;;
    verify_small) timed_copy "$name" "$round" "$out" "${vxn[@]}" --verify "${small_files[@]}" "$out" ;;
    cp_whole) timed_copy "$name" "$round" "$out" cp -- "${resume_files[@]}" "$out/" ;;
    vxn_whole) timed_copy "$name" "$round" "$out" "${vxn[@]}" --block-size 32768 "${resume_files[@]}" "$out" ;;
    vxn_resume)
        timed_resume "$name" "$round" "$out" "${vxn[@]}" --block-size 32768 --default-action resume \
            "${resume_files[@]}" "$out"
        ;;
    *) die "unknown case $name" ;;
    esac
    # The first round also checks that every contender made exact copies (outside the clock).
    if [ "$round" -eq 1 ]; then
        case $name in
        *_big) cmp -s -- "$big" "$out/${big##*/}" || die "$name: $out/${big##*/} differs from the source" ;;
        *_small) same_files "$out" "${small_files[@]}" || die "$name: $out is not an exact copy of the small files" ;;
        *) same_files "$out" "${resume_files[@]}" || die "$name: $out is not an exact copy of the resumed files" ;;
        esac
    fi
    rm -rf -- "$out" # the next contender starts from the same free space
}

if has_group verify; then
    note "verify group: $rounds rounds"
    run_group "$rounds" cp_big vxn_big verify_big cp_small vxn_small verify_small
fi
if has_group resume; then
    note "resume group: $rounds rounds"
    run_group "$rounds" cp_whole vxn_whole vxn_resume
fi

# ---- report ----
fs=$(findmnt -no FSTYPE -T "$data" 2>/dev/null || echo '?')
echo
echo "Copy checks on $fs ($data). Each timed run: mkdir OUT; copy; sync -f OUT (the resume case: OUT"
echo "holds the partial files, written and synced before the clock). vxn-copy: --no-journal --quiet."
echo "Times in seconds; ratio = this case / the base named in the table's title, same round."
if has_group verify; then
    header "$verify_mib MiB file, --block-size 32768 ($rounds rounds; ratio = case / vxn-copy)"
    row cp_big "cp + sync" vxn_big
    row vxn_big "vxn-copy" vxn_big
    row verify_big "vxn-copy --verify" vxn_big
    header "$verify_count files of $verify_kib KiB ($rounds rounds; ratio = case / vxn-copy)"
    row cp_small "cp + sync" vxn_small
    row vxn_small "vxn-copy" vxn_small
    row verify_small "vxn-copy --verify" vxn_small
    header "the same against cp + sync (ratio = case / cp + sync)"
    row verify_big "$verify_mib MiB: vxn-copy --verify" cp_big
    row verify_small "$verify_count files: vxn-copy --verify" cp_small
fi
if has_group resume; then
    header "$resume_count files of $resume_kib KiB, the first half already in partial files ($rounds rounds; ratio = case / vxn-copy of the whole files)"
    row cp_whole "cp + sync, whole files" vxn_whole
    row vxn_whole "vxn-copy, whole files" vxn_whole
    row vxn_resume "vxn-copy --default-action resume" vxn_whole
    echo "  (a resume writes half the data; a ratio near 0.5 means the check before each resume costs little)"
fi
