#!/usr/bin/env bash
# A source on a real network share that goes away in the middle of a copy: an SSH server on
# 127.0.0.1 (openssh-server, a key made here) mounted with sshfs. The copy waits for the share and
# goes on where it was; it never writes zeros for a connection that dropped. With a second
# argument, the window (vxn +st, autostarted, offscreen) meets the same cases. Exits 77 (skipped)
# where no SSH server, sshfs or FUSE can be used.
set -u
vxn=$1
window=${2:-}
skip() { echo "skipped: $*"; exit 77; }
fail() { echo "FAILED: $*"; exit 1; }
[ -e /dev/fuse ] || skip "no /dev/fuse"
[ -x /usr/sbin/sshd ] && command -v sshfs >/dev/null && command -v ssh-keygen >/dev/null || skip "openssh-server or sshfs missing"

work=$(mktemp -d)
export XDG_STATE_HOME="$work/state"
copy_pid=
cleanup() {
    [ -n "$copy_pid" ] && kill -9 "$copy_pid" 2>/dev/null
    # The window runs under a shell function of its own: a failed case must not leave it behind.
    pkill -9 -f -- "+st $work/" 2>/dev/null
    pkill -CONT -f "sshd: .*@notty" 2>/dev/null
    while mountpoint -q "$work/mnt"; do fusermount -uz "$work/mnt" || break; done
    [ -f "$work/sshd.pid" ] && kill "$(cat "$work/sshd.pid")" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/mnt" "$work/remote" "$work/out" /run/sshd
ssh-keygen -q -t ed25519 -N '' -f "$work/hostkey" && ssh-keygen -q -t ed25519 -N '' -f "$work/userkey" || fail "ssh-keygen"
cp "$work/userkey.pub" "$work/authorized_keys"
port=$((20000 + RANDOM % 20000))
cat >"$work/sshd_config" <<CONF
Port $port
ListenAddress 127.0.0.1
HostKey $work/hostkey
AuthorizedKeysFile $work/authorized_keys
PasswordAuthentication no
PermitRootLogin prohibit-password
AllowUsers $(id -un)
StrictModes no
PidFile $work/sshd.pid
Subsystem sftp internal-sftp
UsePAM no
CONF
/usr/sbin/sshd -f "$work/sshd_config" -E "$work/sshd.log" || skip "sshd did not start: $(cat "$work/sshd.log")"
mount_share() { # [sshfs options]
    sshfs -p "$port" -o "IdentityFile=$work/userkey,StrictHostKeyChecking=no,UserKnownHostsFile=/dev/null" \
        -o ServerAliveInterval=1,ServerAliveCountMax=2 "$@" "$(id -un)@127.0.0.1:$work/remote" "$work/mnt" ||
        skip "sshfs mount failed"
}
kill_session() { pkill -9 -f "sshd: $(id -un)@notty"; }
unmount_share() { while mountpoint -q "$work/mnt"; do fusermount -uz "$work/mnt" || break; done; }
head -c 40000000 /dev/urandom >"$work/remote/movie.bin"
src=$work/mnt/movie.bin
out=$work/out/movie.bin

# Returns once the report holds PATTERN; fails with WHAT when the copy ends first.
await_line() { # PATTERN WHAT
    until grep -q "$1" "$work/report.txt"; do
        kill -0 $copy_pid 2>/dev/null || fail "$2: $(cat "$work/report.txt")"
        sleep 0.05
    done
}
# The window's copy: Send To with Autostart and Autoclose, its report from its report log.
window_copy() { # [--wait-for-source SECONDS]
    local wait=600
    [ "${1:-}" = --wait-for-source ] && wait=$2
    mkdir -p "$work/home/config/VxN"
    printf '[Settings]\nApp=x\nOutpath=%s\nAutostart=True\nAutoclose=True\nWaitForSource=%s\n' \
        "$work/out" "$wait" >"$work/home/config/VxN/VxN.ini"
    rm -f "$work/state/VxN/report.log"
    HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_DATA_HOME="$work/home/data" \
        XDG_RUNTIME_DIR="$work/home" QT_QPA_PLATFORM=offscreen "$window" +st "$src" >"$work/window.txt" 2>&1 </dev/null
    cp "$work/state/VxN/report.log" "$work/report.txt" 2>/dev/null
}
# Starts a copy held to 20 MB/s (the window's at full speed) and returns when 8 MB of it are done.
start_copy() { # [options]
    rm -f "$out" "$out.vx" "$out.vxmap"
    if [ -n "$in_window" ]; then
        window_copy "$@" &
    else
        "$vxn" --journal "$work/transact.vxn" --limit 20000 "$@" "$src" "$work/out" >"$work/report.txt" 2>&1 </dev/null &
    fi
    copy_pid=$!
    for _ in $(seq 400); do
        [ "$(stat -c %s "$out.vx" 2>/dev/null || echo 0)" -ge 8000000 ] && return 0
        kill -0 $copy_pid 2>/dev/null || fail "the copy ended early: $(cat "$work/report.txt")"
        sleep 0.02
    done
    fail "the copy did not start"
}
finish_copy() {
    wait $copy_pid
    status=$?
    copy_pid=
    [ -n "$in_window" ] && { status=0; grep -q "Done: 1 copied" "$work/report.txt" || status=1; }
    cat "$work/report.txt"
}
whole() {
    [ $status = 0 ] || fail "$1: exit status $status"
    cmp -s "$work/remote/movie.bin" "$out" || fail "$1: the copy differs from the source"
    [ -e "$out.vxmap" ] && fail "$1: a damage map was written"
    grep -q "written as zeros\|changed while being copied" "$work/report.txt" && fail "$1: zeros or a change were reported"
    grep -q "is back: going on at byte" "$work/report.txt" || fail "$1: the copy did not wait for the share"
}

cases() {
# 1. The session is killed; sshfs with -o reconnect brings the share back by itself.
    mount_share -o reconnect
    start_copy
    kill_session
    finish_copy
    whole "a killed session, reconnecting mount"
    
    # 2. The server freezes for 8 s (sshfs gives up on it after 2 s and reconnects): no zeros, no map.
    start_copy
    pkill -STOP -f "sshd: $(id -un)@notty"
    sleep 8
    pkill -CONT -f "sshd: $(id -un)@notty"
    finish_copy
    whole "a frozen server"
    
    # 3. Without -o reconnect the share is dead until it is mounted again: mounted again within the
    #    wait, the copy goes on, within two seconds of the mount.
    unmount_share
    mount_share
    start_copy
    kill_session
    sleep 2
    unmount_share
    mount_share
    back=$EPOCHREALTIME
    until grep -q "is back: going on at byte" "$work/report.txt"; do
        kill -0 $copy_pid 2>/dev/null || break
        sleep 0.01
    done
    went=$EPOCHREALTIME
    finish_copy
    whole "a share mounted again"
    delay=$(echo "$went - $back" | bc)
    echo "the copy went on $delay s after the share was mounted again"
    [ "$(echo "$delay < 2" | bc)" = 1 ] || fail "the copy went on only $delay s after the share answered"

    # 4. A share that does not come back within --wait-for-source: the batch stops (exit 3), the file
    #    stays pending with its partial file and journal entry.
    start_copy --wait-for-source 3
    kill_session
    finish_copy
    local journal=$work/transact.vxn
    if [ -n "$in_window" ]; then
        journal=$work/home/data/VxN/transact.vxn
    else
        [ $status = 3 ] || fail "exit status $status for a share that did not come back"
    fi
    grep -q "did not come back within 3 s" "$work/report.txt" || fail "no word of the end of the wait"
    grep -q "1 pending" "$work/report.txt" || fail "the file was not counted pending"
    [ -e "$out.vx" ] || fail "the partial file was not kept"
    grep -q "movie.bin" "$journal" || fail "the journal entry was dropped"
    [ -e "$out" ] && fail "a target was made"

    [ -n "$in_window" ] && return

    # 5. A share that goes away between two files (here while the first one's question waits):
    #    sshfs ends with its session and its mount goes with it, so the second file is missing,
    #    not unreadable. It is waited for all the same, and copied once the share is mounted again.
    unmount_share
    mount_share
    echo one >"$work/remote/first.txt"
    echo "the user's" >"$work/out/first.txt"
    rm -f "$out" "$out.vx" "$out.vxmap"
    rm -f "$work/answers" && mkfifo "$work/answers"
    "$vxn" --journal "$work/transact.vxn" --default-action ask "$work/mnt/first.txt" "$src" "$work/out" \
        <"$work/answers" >"$work/report.txt" 2>"$work/question.txt" &
    copy_pid=$!
    exec 3>"$work/answers"
    await_line "first.txt exists!" "no question for first.txt"
    kill_session
    while mountpoint -q "$work/mnt"; do sleep 0.05; done
    echo 3 >&3 # Skip
    exec 3>&-
    await_line "Waiting for $src" "a share gone between two files was not waited for"
    mount_share
    finish_copy
    [ $status = 1 ] || fail "a share gone between two files: exit status $status (one skipped: 1)"
    cmp -s "$work/remote/movie.bin" "$out" || fail "a share gone between two files: the copy differs"
    grep -q "movie.bin is back" "$work/report.txt" || fail "a share gone between two files: no word of its return"
    [ "$(cat "$work/out/first.txt")" = "the user's" ] || fail "the skipped file was touched"
    rm -f "$work/out/first.txt"

    # 6. SIGTERM ends a wait at once, as Stop! and the close box do (the window's close is tested
    #    without a share): the file stays pending.
    unmount_share
    mount_share
    start_copy
    kill_session
    await_line "Waiting for" "the copy ended without waiting"
    asked=$EPOCHREALTIME
    kill -TERM $copy_pid
    finish_copy
    took=$(echo "$EPOCHREALTIME - $asked" | bc)
    [ $status = 4 ] || fail "exit status $status after SIGTERM in a wait"
    [ "$(echo "$took < 2" | bc)" = 1 ] || fail "SIGTERM ended the wait only after $took s"
    grep -q "1 pending" "$work/report.txt" || fail "the file was not counted pending after SIGTERM"
    [ -e "$out.vx" ] || fail "the partial file was not kept after SIGTERM"
}
in_window=
cases
if [ -n "$window" ]; then
    # The window copies at full speed: a larger file, so that the share can go away in its middle
    # (written while the share is not mounted: sshfs keeps what it saw of a file for a while).
    in_window=1
    unmount_share
    head -c 400000000 /dev/urandom >"$work/remote/movie.bin"
    mount_share -o reconnect
    cases
fi
echo "passed"
