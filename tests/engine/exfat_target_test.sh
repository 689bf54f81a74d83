#!/usr/bin/env bash
# Copies onto a real exFAT drive (exfat-fuse on a loop device, as a USB stick is mounted): dates
# kept, names that differ only in case are one name there, names it refuses, and a stopped copy
# resumed there. Exits 77 (skipped) where no loop device or FUSE can be used.
set -u
vxn=$1
skip() { echo "skipped: $*"; exit 77; }
fail() { echo "FAILED: $*"; exit 1; }
[ "$(id -u)" = 0 ] || skip "a loop device needs root"
[ -e /dev/fuse ] && [ -e /dev/loop-control ] || skip "no /dev/fuse or /dev/loop-control"
command -v mkfs.exfat >/dev/null && command -v mount.exfat-fuse >/dev/null || skip "exfatprogs or exfat-fuse missing"

work=$(mktemp -d)
export XDG_STATE_HOME="$work/state"
loop=
cleanup() {
    umount "$work/stick" 2>/dev/null
    [ -n "$loop" ] && losetup -d "$loop" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
truncate -s 96M "$work/stick.img"
mkfs.exfat -q "$work/stick.img" >/dev/null 2>&1 || mkfs.exfat "$work/stick.img" >/dev/null || fail "mkfs.exfat"
loop=$(losetup -f --show "$work/stick.img" 2>/dev/null) || skip "no free loop device"
mkdir "$work/stick" "$work/src" "$work/x" "$work/y"
mount.exfat-fuse "$loop" "$work/stick" 2>"$work/mount.log" || skip "exfat-fuse mount failed: $(cat "$work/mount.log")"
stick=$work/stick
alive() { mountpoint -q "$stick" && ls "$stick" >/dev/null || fail "the exFAT mount died ($1)"; }
run() { "$vxn" --journal "$work/transact.vxn" "$@" </dev/null; }

# Dates: a small file (one shared sync) and a larger one, both keep the source's time.
echo small >"$work/src/s.txt"
head -c 3000000 /dev/urandom >"$work/src/big.bin"
touch -d '2019-05-05 10:20:30' "$work/src/s.txt"
touch -d '2020-01-02 03:04:05' "$work/src/big.bin"
out=$(run "$work/src/s.txt" "$work/src/big.bin" "$stick") || fail "exit $? copying dated files: $out"
for f in s.txt big.bin; do
    cmp "$work/src/$f" "$stick/$f" || fail "$f differs"
    [ "$(stat -c %Y "$stick/$f")" = "$(stat -c %Y "$work/src/$f")" ] ||
        fail "$f has the date $(stat -c %y "$stick/$f"), not $(stat -c %y "$work/src/$f")"
done
grep -q "Can't keep the date" <<<"$out" && fail "a date was reported lost: $out"
rm -f "$stick"/*

# a.txt and A.txt are one name here: the second meets the first, with a line that says so, and
# the drive stays mounted, whatever the default action.
echo one >"$work/x/a.txt"
echo two >"$work/y/A.txt"
for action in skip rewrite resume ask; do
    rm -f "$stick"/*
    out=$(run --default-action "$action" "$work/x/a.txt" "$work/y/A.txt" "$stick")
    echo "$out"
    alive "$action"
    grep -q "A.txt and a.txt are the same name on this drive" <<<"$out" || fail "$action: no line about the one name"
    [ "$(ls "$stick" | wc -l)" = 1 ] || fail "$action: $(ls "$stick") in the folder"
    case $action in
    skip | ask) [ "$(cat "$stick"/*)" = one ] || fail "$action: the first file was not kept" ;;
    *) [ "$(cat "$stick"/*)" = two ] || fail "$action: the second file did not replace the first" ;;
    esac
done
rm -f "$stick"/*

# Names the drive refuses: a line that names the characters, or with --safe-names visible substitutes.
echo q >"$work/src/what?.txt"
out=$(run "$work/src/what?.txt" "$stick")
status=$?
[ $status = 1 ] || fail "exit $status for a refused name"
grep -q "the drive refuses the characters ? in names" <<<"$out" || fail "no line naming the refused character: $out"
out=$(run --safe-names "$work/src/what?.txt" "$stick") || fail "exit $? with --safe-names: $out"
grep -q "what?.txt is copied as what？.txt" <<<"$out" || fail "the new name was not reported: $out"
[ "$(cat "$stick/what？.txt")" = q ] || fail "no what？.txt"
rm -f "$stick"/*

# A stopped copy is resumed there (no extended attributes: the journal tells its partial file).
head -c 8000000 /dev/urandom >"$work/src/film.bin"
"$vxn" --journal "$work/transact.vxn" --limit 4000 "$work/src/film.bin" "$stick" >"$work/run1.txt" 2>&1 </dev/null &
pid=$!
for _ in $(seq 200); do
    [ "$(stat -c %s "$stick/film.bin.vx" 2>/dev/null || echo 0)" -ge 2000000 ] && break
    sleep 0.05
done
kill -INT $pid
wait $pid
[ -e "$stick/film.bin.vx" ] || fail "no partial file after the stop: $(cat "$work/run1.txt")"
out=$(run --default-action resume "$work/src/film.bin" "$stick") || fail "exit $? resuming: $out"
grep -q "Appending film.bin" <<<"$out" || fail "not resumed: $out"
cmp "$work/src/film.bin" "$stick/film.bin" || fail "the resumed copy differs"
alive "resume"
echo "passed"
