#!/usr/bin/env bash
# What `make check` does once the dev build stands: the dev build's tests, the ASan build's tests and
# the package check. The tests mostly wait (copies held to a speed, other processes, time limits),
# so the ASan build and then the package's Release build compile beside the dev build's tests, niced
# so that a test that wants the processor gets it first. Each build is waited for before its own
# step; one still running then gets the normal priority back where renice may (as root). A build's
# output follows the tests'. A failed step stops the check and the builds beside it.
set -uo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}

beside=build/beside
rm -rf "$beside"
mkdir -p "$beside"
# In a session of their own, so that they can be stopped as a whole. Each build leaves its output
# in $beside/TARGET.log and, once it has succeeded, $beside/TARGET.done.
setsid bash -c '
    for target in build-asan build-release; do
        nice -n 10 make --no-print-directory "JOBS=$1" $target >"$2/$target.log" 2>&1 </dev/null || exit
        touch "$2/$target.done"
    done' builds "$jobs" "$beside" &
builds=$!

stop_builds() {
    [ -n "$builds" ] && kill -TERM -- "-$builds" 2>/dev/null && wait "$builds" 2>/dev/null
    return 0
}
trap stop_builds EXIT
trap 'exit 130' INT TERM

# Waits for one of the builds beside, shows its output and stops the check when it failed.
await() { # target
    [ -e "$beside/$1.done" ] || renice -n 0 -p $(ps -o pid= -s "$builds" 2>/dev/null) >/dev/null 2>&1
    while [ ! -e "$beside/$1.done" ] && kill -0 "$builds" 2>/dev/null; do
        sleep 1
    done
    cat "$beside/$1.log"
    if [ ! -e "$beside/$1.done" ]; then
        echo "check: make $1 failed" >&2
        exit 1
    fi
}

run() { # command...: runs it and stops the check when it fails
    echo "$*"
    "$@" || exit $?
}

run ctest --test-dir build --output-on-failure -j "$jobs"
await build-asan
run ctest --test-dir build-asan --output-on-failure -j "$jobs"
await build-release
wait "$builds"
builds=
run scripts/check-package.sh
