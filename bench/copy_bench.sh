#!/usr/bin/env bash
# Copies against `cp` + `sync -f` on the same data in the same round:
#   1 GiB with 512-byte and with 32 KiB blocks (no journal), the same 1 GiB from the window
#   (window_copy_bench, whole process, offscreen and, with an X display, shown);
#   500 files of 1 MiB, 5,000 and 20,000 files of 4 KiB, each with a fresh journal file per run,
#   and `rsync -a` + `sync -f` as a second peer for them; for the files of 4 KiB also the safe steps
#   alone (safe_steps_bench: partial file, group sync, rename, folder sync), the least a copy that
#   never leaves an unfinished file under a final name takes; a tree of 20,000 files in three levels
#   against `cp -a` and `rsync -a`, the same command again over its complete copy, and trees of
#   20,000 and 100,000 files of 4 KiB (time per file, and peak memory).
# Every timed run starts with an empty output folder, emptied and synced before the clock; the
# clock holds the copy and the sync of the target's file system.
#
# Usage: bench/copy_bench.sh [ROUNDS] [GROUPS]
#   ROUNDS  rounds of the 1 GiB and 1 MiB groups (default 9); the 4 KiB group, the slowest, runs
#           half as many (at least 3)
#   GROUPS  any of big,files,small,tree (default all four)
# Env: see bench/lib.sh (BENCH_SCALE=small, BENCH_DIR, BUILD_DIR); NO_DISPLAY=1 skips the shown window.
set -euo pipefail
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"

rounds=${1:-9}
groups=${2:-big,files,small,tree}
[[ $rounds =~ ^[1-9][0-9]*$ ]] || die "ROUNDS must be a positive number, not '$rounds'"
small_rounds=$(((rounds + 1) / 2))
[ "$small_rounds" -lt 3 ] && small_rounds=$((rounds < 3 ? rounds : 3))
has_group() { [[ ,$groups, == *,$1,* ]]; }

need_programs vxn-copy safe_steps_bench
need_tools rsync:rsync
window=
[ -x "$bin/window_copy_bench" ] && window=1
mkdir -p "$data"
# One output folder per data set, emptied before each timed run.
outs=$data/out
journals=$data/journals
results_init
cleanup() {
    rm -rf -- "$outs" "$journals" "$results"
    stop_display
}
trap cleanup EXIT
mkdir -p "$journals" "$outs"

shown=
if has_group big && [ -n "$window" ] && [ -z "${NO_DISPLAY:-}" ] && start_display; then shown=1; fi

# ---- data ----
big=$data/big.bin
has_group big && make_big "$big" "$big_mib"
has_group files && make_files "$data/mid" "$mid_count" "$mid_kib"
if has_group small; then
    make_files "$data/few" "$few_count" "$small_kib"
    make_files "$data/many" "$many_count" "$small_kib"
fi
if has_group tree; then
    make_tree "$data/tree"
    make_flat_tree "$data/flatfew" "$flat_few"
    make_flat_tree "$data/flatmany" "$flat_many"
fi
# Warm the page cache with the sources, so that every contender, the first one too, reads from memory.
for d in "$big" "$data/mid" "$data/few" "$data/many" "$data/tree" "$data/flatfew" "$data/flatmany"; do
    [ -e "$d" ] && find "$d" -type f -exec cat -- {} + >/dev/null
done
sync -f -- "$data"

mapfile -t mid_files < <(find "$data/mid" -maxdepth 1 -type f 2>/dev/null | sort)
mapfile -t few_files < <(find "$data/few" -maxdepth 1 -type f 2>/dev/null | sort)
mapfile -t many_files < <(find "$data/many" -maxdepth 1 -type f 2>/dev/null | sort)
# ---- one run of one case ----
run_case() { # run_case CASE ROUND
    local name=$1 round=$2 journal=$journals/$1-$2.vxn out
    case $name in
    *_big* | win_*) out=$outs/big ;;
    *) out=$outs/${name#*_} ;;
    esac
    rm -f -- "$journal"
    case $name in
    cp_big) timed_copy "$name" "$round" "$out" cp -- "$big" "$out/" ;;
    vxn_big_512) timed_copy "$name" "$round" "$out" "$bin/vxn-copy" --no-journal --quiet --block-size 512 "$big" "$out" ;;
    vxn_big_32k) timed_copy "$name" "$round" "$out" "$bin/vxn-copy" --no-journal --quiet --block-size 32768 "$big" "$out" ;;
    win_offscreen) timed_copy "$name" "$round" "$out" env QT_QPA_PLATFORM=offscreen "$bin/window_copy_bench" "$big" "$out" ;;
    win_shown) timed_copy "$name" "$round" "$out" env -u QT_QPA_PLATFORM "$bin/window_copy_bench" "$big" "$out" --show ;;
    cp_mid) timed_copy "$name" "$round" "$out" cp -- "${mid_files[@]}" "$out/" ;;
    rsync_mid) timed_copy "$name" "$round" "$out" rsync -a -- "${mid_files[@]}" "$out/" ;;
    vxn_mid) timed_copy "$name" "$round" "$out" "$bin/vxn-copy" --journal "$journal" --quiet "${mid_files[@]}" "$out" ;;
    cp_few) timed_copy "$name" "$round" "$out" cp -- "${few_files[@]}" "$out/" ;;
    rsync_few) timed_copy "$name" "$round" "$out" rsync -a -- "${few_files[@]}" "$out/" ;;
    steps_few) timed_copy "$name" "$round" "$out" "$bin/safe_steps_bench" "${few_files[@]}" "$out" ;;
    vxn_few) timed_copy "$name" "$round" "$out" "$bin/vxn-copy" --journal "$journal" --quiet "${few_files[@]}" "$out" ;;
    cp_many) timed_copy "$name" "$round" "$out" cp -- "${many_files[@]}" "$out/" ;;
    rsync_many) timed_copy "$name" "$round" "$out" rsync -a -- "${many_files[@]}" "$out/" ;;
    steps_many) timed_copy "$name" "$round" "$out" "$bin/safe_steps_bench" "${many_files[@]}" "$out" ;;
    vxn_many) timed_copy "$name" "$round" "$out" "$bin/vxn-copy" --journal "$journal" --quiet "${many_files[@]}" "$out" ;;
    cp_tree) timed_copy "$name" "$round" "$out" cp -a -- "$data/tree" "$out/" ;;
    rsync_tree) timed_copy "$name" "$round" "$out" rsync -a -- "$data/tree" "$out/" ;;
    vxn_tree) timed_copy "$name" "$round" "$out" "$bin/vxn-copy" --journal "$journal" --quiet "$data/tree" "$out" ;;
    # The same command again over a complete copy, made before the first round: every file is
    # recognised as copied (its size and time), none is written.
    vxn_flatfew) timed_copy "$name" "$round" "$out" "$bin/vxn-copy" --journal "$journal" --quiet "$data/flatfew" "$out" ;;
    vxn_flatmany) timed_copy "$name" "$round" "$out" "$bin/vxn-copy" --journal "$journal" --quiet "$data/flatmany" "$out" ;;
    again_tree) timed_run "$name" "$round" "$outs/again" 0 "$bin/vxn-copy" --journal "$journal" --quiet "$data/tree" "$outs/again" ;;
    *) die "unknown case $name" ;;
    esac
    rm -f -- "$journal"
    # The first round also checks that every contender made exact copies (outside the clock).
    if [ "$round" -eq 1 ]; then
        case $name in
        vxn_flatfew | vxn_flatmany)
            diff -r -- "$data/${name#vxn_}" "$out/${name#vxn_}" >/dev/null || die "$name: the copy differs from the source"
            ;;
        *_tree)
            local copy=$out/tree
            [ "$name" = again_tree ] && copy=$outs/again/tree
            diff -r --no-dereference -- "$data/tree" "$copy" >/dev/null || die "$name: $copy differs from the source"
            # Kinds, modes and times are checked for vxn-copy's copies (and cp -a's); the rsync here
            # was seen to give folders the time of the copy.
            if [ "$name" != rsync_tree ]; then
                cmp -s <(tree_listing "$data/tree") <(tree_listing "$copy") ||
                    die "$name: $copy differs from the source in kinds, modes or times"
            fi
            ;;
        *_big_* | cp_big | win_*) cmp -s -- "$big" "$out/big.bin" || die "$name: $out/big.bin differs from the source" ;;
        *_mid | *_few | *_many)
            local -n sources=${name#*_}_files
            local copies=() f
            for f in "${sources[@]}"; do copies+=("$out/${f##*/}"); done
            [ "$(find "$out" -mindepth 1 | wc -l)" -eq "${#sources[@]}" ] ||
                die "$name: $out does not hold exactly the ${#sources[@]} files copied"
            cmp -s <(cat -- "${sources[@]}") <(cat -- "${copies[@]}") || die "$name: the copies in $out differ from their sources"
            ;;
        esac
    fi
}

big_cases=(cp_big vxn_big_512 vxn_big_32k)
[ -n "$window" ] && big_cases+=(win_offscreen)
[ -n "$shown" ] && big_cases+=(win_shown)
if has_group big; then
    note "1 GiB group: $rounds rounds"
    run_group "$rounds" "${big_cases[@]}"
fi
if has_group files; then
    note "1 MiB files group: $rounds rounds"
    run_group "$rounds" cp_mid vxn_mid rsync_mid
fi
if has_group tree; then
    note "tree group: $small_rounds rounds"
    rm -rf -- "$outs/again"
    mkdir -p -- "$outs/again"
    "$bin/vxn-copy" --no-journal --quiet "$data/tree" "$outs/again" >/dev/null
    run_group "$small_rounds" cp_tree vxn_tree rsync_tree again_tree vxn_flatfew vxn_flatmany
    if [ -x "$bin/window_copy_bench" ]; then
        # The window's ticks while it copies the largest tree (walk and count beside the copy).
        rm -rf -- "$outs/window_tree"
        mkdir -p -- "$outs/window_tree"
        window_ticks=$(QT_QPA_PLATFORM=offscreen "$bin/window_copy_bench" "$data/flatmany" "$outs/window_tree" --ticks |
            sed -n 's/^ticks: //p')
        rm -rf -- "$outs/window_tree"
    fi
fi
if has_group small; then
    note "4 KiB files group: $small_rounds rounds"
    run_group "$small_rounds" cp_few vxn_few rsync_few steps_few cp_many vxn_many rsync_many steps_many
fi

# ---- report ----
fs=$(findmnt -no FSTYPE -T "$data" 2>/dev/null || echo '?')
echo
echo "Copies on $fs ($data). Before each timed run: rm -rf OUT; mkdir OUT; sync -f OUT. Timed: the copy;"
echo "sync -f OUT. The contenders take turns round by round."
echo "Times in seconds; ratio = this case / cp+sync of the same data in the same round (above 1: slower than cp);"
echo "peak_KiB = largest resident set of the copying process (/usr/bin/time %M)."
big_label="$big_mib MiB"
[ "$big_mib" -eq 1024 ] && big_label="1 GiB"
if has_group big; then
    header "$big_label, no journal ($rounds rounds)"
    row cp_big "cp + sync" cp_big
    row vxn_big_512 "vxn-copy --block-size 512" cp_big
    row vxn_big_32k "vxn-copy --block-size 32768" cp_big
    row win_offscreen "window (offscreen), whole process" cp_big
    row win_shown "window (shown under X), whole process" cp_big
    if [ -n "$window" ]; then
        header "$big_label from the window against vxn-copy (same rounds; ratio = case / vxn-copy --block-size 512)"
        row cp_big "cp + sync" vxn_big_512
        row vxn_big_512 "vxn-copy --block-size 512" vxn_big_512
        row win_offscreen "window (offscreen), whole process" vxn_big_512
        row win_shown "window (shown under X), whole process" vxn_big_512
        [ -n "$shown" ] || echo "  (no X display: the shown window was not measured)"
    fi
fi
if has_group files; then
    header "$mid_count files of $mid_kib KiB, a fresh journal file each run ($rounds rounds)"
    row cp_mid "cp + sync" cp_mid
    row vxn_mid "vxn-copy --journal FILE" cp_mid
    row rsync_mid "rsync -a + sync" cp_mid
    header "the same against rsync -a + sync (ratio = case / rsync -a + sync)"
    row vxn_mid "vxn-copy --journal FILE" rsync_mid
fi
if has_group small; then
    header "files of $small_kib KiB, a fresh journal file each run ($small_rounds rounds: the slowest group)"
    row cp_few "$few_count files: cp + sync" cp_few
    row vxn_few "$few_count files: vxn-copy --journal FILE" cp_few
    row rsync_few "$few_count files: rsync -a + sync" cp_few
    row steps_few "$few_count files: the safe steps alone" cp_few
    row cp_many "$many_count files: cp + sync" cp_many
    row vxn_many "$many_count files: vxn-copy --journal FILE" cp_many
    row rsync_many "$many_count files: rsync -a + sync" cp_many
    row steps_many "$many_count files: the safe steps alone" cp_many
    header "the same against the safe steps alone (ratio = case / safe_steps_bench)"
    row vxn_few "$few_count files: vxn-copy --journal FILE" steps_few
    row vxn_many "$many_count files: vxn-copy --journal FILE" steps_many
    header "the same against rsync -a + sync (ratio = case / rsync -a + sync)"
    row vxn_few "$few_count files: vxn-copy --journal FILE" rsync_few
    row vxn_many "$many_count files: vxn-copy --journal FILE" rsync_many
    header "the same, time per file in microseconds" us
    row cp_few "$few_count files: cp + sync" cp_few "$few_count"
    row vxn_few "$few_count files: vxn-copy" cp_few "$few_count"
    row cp_many "$many_count files: cp + sync" cp_many "$many_count"
    row vxn_many "$many_count files: vxn-copy" cp_many "$many_count"
    factor=$(awk -v a="$few_count" -v b="$many_count" 'BEGIN { print a / b }')
    echo "  time per file, $many_count files / $few_count files (1.0: linear; above: grows faster than the count),"
    echo "  median [min-max] over the rounds:"
    echo "    vxn-copy   $(scaled_ratio vxn_many vxn_few "$factor")"
    echo "    cp + sync  $(scaled_ratio cp_many cp_few "$factor")"
fi
if has_group tree; then
    tree_files=$((tree_top * tree_sub * tree_each))
    header "a tree of $tree_files files in $((tree_top * tree_sub + tree_top + 1)) folders (4 KiB to 1 MiB, three levels), a fresh journal file each run ($small_rounds rounds)"
    row cp_tree "cp -a + sync" cp_tree
    row vxn_tree "vxn-copy --journal FILE" cp_tree
    row rsync_tree "rsync -a + sync" cp_tree
    header "the same against rsync -a + sync (ratio = case / rsync -a + sync)"
    row vxn_tree "vxn-copy --journal FILE" rsync_tree
    header "the same command again over a complete copy: time per file in microseconds" us
    row again_tree "vxn-copy, every file already copied" "" "$tree_files"
    few_files_n=$((flat_few * flat_each)) many_files_n=$((flat_many * flat_each))
    header "trees of 4 KiB files in folders of $flat_each, a fresh journal file each run: time per file in microseconds" us
    row vxn_flatfew "$few_files_n files: vxn-copy" "" "$few_files_n"
    row vxn_flatmany "$many_files_n files: vxn-copy" "" "$many_files_n"
    echo "  time per file, $many_files_n files / $few_files_n files (1.0: linear), median [min-max] over the rounds:"
    echo "    vxn-copy   $(scaled_ratio vxn_flatmany vxn_flatfew "$(awk -v a="$few_files_n" -v b="$many_files_n" 'BEGIN { print a / b }')")"
    if [ -n "${window_ticks:-}" ]; then
        echo "  the window (offscreen) copying the $many_files_n files as one folder row, its 500 ms tick: $window_ticks"
    fi
fi
