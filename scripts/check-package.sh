#!/usr/bin/env bash
# Builds the Debian package (`make package`), fails on any lintian error, then installs it into an
# empty root with dpkg --root, runs vxn-copy from there, removes it and checks nothing is left.
# Works as root and as an ordinary user: nothing touches the machine's own dpkg database.
set -euo pipefail
cd "$(dirname "$0")/.."
root_dir=$PWD

fail() {
    echo "check-package: $*" >&2
    exit 1
}

make --no-print-directory package

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-release/CMakeCache.txt)
deb=$root_dir/build-release/vexanor_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "no package $deb"
echo "check-package: $(basename "$deb"), $(stat -c %s "$deb") bytes"

# The dependencies come from dpkg-shlibdeps: the Qt libraries must be among them.
info=$(dpkg-deb --info "$deb")
echo "$info"
depends=$(grep '^ Depends:' <<<"$info") || fail "no Depends line"
grep -q 'libqt6widgets6' <<<"$depends" || fail "Depends lacks the Qt libraries: $depends"
grep -q 'libc6' <<<"$depends" || fail "Depends lacks libc6: $depends"

# lintian: warnings are shown, errors fail the check, and so does lintian failing to run at all.
lintian_status=0
lintian_out=$(lintian --tag-display-limit 0 --fail-on error "$deb" 2>&1) || lintian_status=$?
echo "$lintian_out"
if [ "$lintian_status" -ne 0 ] || grep -q '^E: ' <<<"$lintian_out"; then
    fail "lintian reports errors (exit status $lintian_status)"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
R=$work/root
mkdir -p "$R/var/lib/dpkg/info" "$R/var/lib/dpkg/updates" "$R/var/lib/dpkg/triggers" "$R/var/log"
touch "$R/var/lib/dpkg/status" "$R/var/lib/dpkg/available"
# Left in the empty root after the package is gone: dpkg's own database and log.
find "$R" -mindepth 1 | sort >"$work/before"

# dpkg looks for ldconfig and friends on PATH, which an ordinary user's PATH may lack.
export PATH=$PATH:/usr/local/sbin:/usr/sbin:/sbin
dpkg_root=(dpkg --root="$R" --log="$R/var/log/dpkg.log" --force-not-root --force-script-chrootless)

"${dpkg_root[@]}" --force-depends -i "$deb"
dpkg-query --admindir="$R/var/lib/dpkg" -W -f='${Status}\n' vexanor | grep -qx 'install ok installed' ||
    fail "dpkg does not list vexanor as installed"

# Every file of the package has landed, and the programs and the menu entry are among them.
mapfile -t files < <(dpkg-deb --fsys-tarfile "$deb" | tar -t | sed -n 's|^\./||; /[^/]$/p')
[ ${#files[@]} -gt 0 ] || fail "the package holds no files"
for f in "${files[@]}"; do
    [ -e "$R/$f" ] || [ -L "$R/$f" ] || fail "not installed: /$f"
done
for p in vxn vxn-copy resizer; do
    [ -x "$R/usr/bin/$p" ] || fail "no program /usr/bin/$p"
done
[ -x "$R/usr/lib/vexanor/vxn-keepawake" ] || fail "no helper /usr/lib/vexanor/vxn-keepawake"
for f in usr/share/applications/vexanor.desktop usr/share/doc/vexanor/copyright \
    usr/share/doc/vexanor/changelog.gz; do
    [ -f "$R/$f" ] || fail "no /$f"
done

# vxn-copy links only system libraries, so the installed copy runs as it is.
out=$(env -u LD_LIBRARY_PATH "$R/usr/bin/vxn-copy" --version) || fail "vxn-copy --version failed"
[ "$out" = "vxn-copy $version" ] || fail "vxn-copy --version printed '$out'"
# Its helper starts and, its input at an end at once, lets go: 0 when it took a lock, 1 when there
# is no logind to ask; anything else (2 bad arguments, 127 a library missing) is a broken package.
helper_status=0
env -u LD_LIBRARY_PATH "$R/usr/lib/vexanor/vxn-keepawake" --files 1 --quiet </dev/null || helper_status=$?
[ "$helper_status" -le 1 ] || fail "vxn-keepawake ended with status $helper_status"

"${dpkg_root[@]}" --remove vexanor
if dpkg-query --admindir="$R/var/lib/dpkg" -W -f='${Status}\n' vexanor 2>/dev/null | grep -q ' installed$'; then
    fail "vexanor is still installed"
fi
for f in "${files[@]}"; do
    if [ -e "$R/$f" ] || [ -L "$R/$f" ]; then
        fail "left after removal: /$f"
    fi
done
# Apart from dpkg's bookkeeping, the root is as empty as before the install.
find "$R" -mindepth 1 -not -path "$R/var/lib/dpkg/*" -not -path "$R/var/log/*" | sort >"$work/after"
if ! diff -u <(grep -v -e "^$R/var/lib/dpkg/" -e "^$R/var/log/" "$work/before") "$work/after"; then
    fail "files or folders left after removal"
fi
echo "check-package: installed, ran vxn-copy $version and removed $(basename "$deb") in an empty root"
