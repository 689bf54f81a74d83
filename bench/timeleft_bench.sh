#!/usr/bin/env bash
# The time left, tried on 5,000 files copied to a slow stick: a FUSE file system over a folder in
# which each file made and each rename takes DELAY_MS (tests/engine/fixtures/syncdisk.py), as a
# stick's updates of its folder and allocation table do. Three layouts: sizes of 1 KiB to 256 KiB in
# no order; 4,900 small files followed by 100 of 2 MiB (sources, then the assets); and the same the
# other way round (the videos first, then their sidecar files). For each,
# bin/timeleft_bench prints the time left said at a fifth of the files, the time the rest really
# took, and the estimate by the average speed in bytes alone at the same moment.
#
# Usage: bench/timeleft_bench.sh [DELAY_MS]   (default 4; build first: make build; needs FUSE)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib.sh
. "$here/lib.sh"

delay=${1:-4}
need_programs timeleft_bench
work=$data/timeleft
mkdir -p "$work"
if [ ! -f "$work/made-3" ]; then
    rm -rf -- "$work/mixed" "$work/smallfirst" "$work/bigfirst"
    /usr/bin/python3 - "$work" <<'PY'
import os, random, sys
random.seed(7)
root = sys.argv[1]
def make(path, n):
    with open(os.path.join(root, path), "wb") as f:
        f.write(os.urandom(n))
os.makedirs(os.path.join(root, "mixed"))
os.makedirs(os.path.join(root, "smallfirst"))
os.makedirs(os.path.join(root, "bigfirst"))
for i in range(5000):
    make("mixed/f%09d_%d.dat" % (random.randrange(10**9), i), int(1024 * 2 ** random.uniform(0, 8)))
for i in range(4900):
    make("smallfirst/a%05d.src" % i, random.randint(1024, 16 * 1024))
for i in range(100):
    make("smallfirst/z%03d.bin" % i, 2 * 1024 * 1024)
for i in range(100):
    make("bigfirst/a%03d.bin" % i, 2 * 1024 * 1024)
for i in range(4900):
    make("bigfirst/z%05d.xmp" % i, random.randint(1024, 16 * 1024))
PY
    touch "$work/made-3"
fi

mnt=$work/mnt
backing=$work/backing
mkdir -p "$mnt"
fs_pid=
stop_fs() {
    if mountpoint -q "$mnt"; then fusermount -u "$mnt" 2>/dev/null || umount "$mnt"; fi
    if [ -n "$fs_pid" ]; then wait "$fs_pid" 2>/dev/null || true; fi
    fs_pid=
    rm -rf -- "$backing"
}
trap stop_fs EXIT

echo "time left at a fifth of 5,000 files, on a stick taking ${delay} ms per file made and renamed"
for layout in mixed smallfirst bigfirst; do
    stop_fs
    mkdir -p "$backing"
    /usr/bin/python3 "$here/../tests/engine/fixtures/syncdisk.py" "$backing" "$mnt" /dev/null ok "$delay" \
        2>"$work/fs.log" &
    fs_pid=$!
    for _ in $(seq 50); do mountpoint -q "$mnt" && break; sleep 0.1; done
    mountpoint -q "$mnt" || die "FUSE mount failed: $(cat "$work/fs.log")"
    mkdir "$mnt/out"
    echo "$layout:"
    "$bin/timeleft_bench" "$work/$layout" "$mnt/out"
done
