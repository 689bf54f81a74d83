#!/usr/bin/env bash
# check-install.sh BUILD_DIR SCREENSHOT_DIR - install BUILD_DIR into a fresh prefix and check the
# installed files the way the desktop reads them; SCREENSHOT_DIR holds the pictures the AppStream
# data points at. Every failed check is listed; the exit status is 1 if any failed.
set -uo pipefail

build=${1:?usage: check-install.sh BUILD_DIR SCREENSHOT_DIR}
screenshots=${2:?usage: check-install.sh BUILD_DIR SCREENSHOT_DIR}
prefix=$(mktemp -d "${TMPDIR:-/tmp}/vxn-install.XXXXXX")
trap 'rm -rf "$prefix" "$prefix.log"' EXIT

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
need_tool() {
    command -v "$1" >/dev/null || { echo "FAIL: $1 is not installed" >&2; exit 1; }
}
for tool in desktop-file-validate update-desktop-database update-mime-database xmllint appstreamcli; do need_tool "$tool"; done

if ! env -u DESTDIR "${CMAKE_COMMAND:-cmake}" --install "$build" --prefix "$prefix" >"$prefix.log" 2>&1; then
    cat "$prefix.log" >&2
    echo "FAIL: cmake --install $build --prefix $prefix" >&2
    exit 1
fi
rm -f "$prefix.log"

# --- files where they belong -------------------------------------------------------------------
for program in vxn vxn-copy resizer; do
    [[ -f $prefix/bin/$program && -x $prefix/bin/$program ]] || fail "bin/$program missing or not executable"
done
# vxn-copy's sleep lock: a private helper, not a command on PATH.
helper=lib/vexanor/vxn-keepawake
[[ -f $prefix/$helper && -x $prefix/$helper ]] || fail "$helper missing or not executable"
[[ -e $prefix/bin/vxn-keepawake ]] && fail "vxn-keepawake is installed as a command in bin/"
for file in share/vexanor/vxn.html share/vexanor/vexanor.png share/applications/vexanor.desktop \
    share/mime/packages/vexanor.xml share/metainfo/org.example.vexanor.metainfo.xml \
    share/icons/hicolor/scalable/apps/vexanor.svg share/man/man1/vxn.1.gz share/man/man1/vxn-copy.1.gz \
    share/man/man1/resizer.1.gz share/bash-completion/completions/vxn-copy; do
    [[ -s $prefix/$file ]] || fail "$file missing or empty"
done

# --- the installed vxn-copy finds its helper ----------------------------------------------------
# A batch of 4 s starts the helper; with no system bus to reach it says so on standard error, which
# it can only do if vxn-copy found it in lib/vexanor/.
if [[ -x $prefix/bin/vxn-copy ]]; then
    work=$prefix/keepawake-check
    mkdir -p "$work/out"
    head -c 2097152 /dev/zero >"$work/source"
    if ! env DBUS_SYSTEM_BUS_ADDRESS="unix:path=$work/no-bus" XDG_STATE_HOME="$work/state" \
        "$prefix/bin/vxn-copy" --no-journal --no-log --limit 500 "$work/source" "$work/out" \
        >"$work/stdout" 2>"$work/stderr"; then
        fail "vxn-copy with its helper: $(cat "$work/stdout" "$work/stderr")"
    fi
    grep -q "Can't keep the computer awake" "$work/stdout" &&
        fail "the installed vxn-copy does not find its helper: $(cat "$work/stdout")"
    grep -qx "Can't keep the computer from sleeping while copying: no system bus" "$work/stderr" ||
        fail "the installed helper did not run: $(cat "$work/stderr")"
    rm -rf "$work"
fi

# --- icons: each PNG is really the size its folder says (width and height from the PNG header) --
png_size() {
    # Bytes 16..23 of a PNG are the big-endian width and height.
    local w h
    w=$(od -An -tu1 -j16 -N4 "$1" | awk '{print $1*16777216 + $2*65536 + $3*256 + $4}')
    h=$(od -An -tu1 -j20 -N4 "$1" | awk '{print $1*16777216 + $2*65536 + $3*256 + $4}')
    echo "${w}x${h}"
}
for size in 16 24 32 48 64 128 256; do
    icon=$prefix/share/icons/hicolor/${size}x${size}/apps/vexanor.png
    if [[ ! -f $icon ]]; then
        fail "icon ${size}x${size} missing"
    elif [[ $(head -c8 "$icon" | od -An -tx1 | tr -d ' \n') != 89504e470d0a1a0a ]]; then
        fail "icon ${size}x${size} is not a PNG"
    elif [[ $(png_size "$icon") != "${size}x${size}" ]]; then
        fail "icon ${size}x${size} is $(png_size "$icon")"
    fi
done
svg=$prefix/share/icons/hicolor/scalable/apps/vexanor.svg
if [[ -f $svg ]]; then
    [[ $(xmllint --xpath 'local-name(/*)' "$svg" 2>/dev/null) == svg ]] || fail "scalable icon is not an SVG"
fi

# --- the menu entry ----------------------------------------------------------------------------
entry=$prefix/share/applications/vexanor.desktop
if [[ -f $entry ]]; then
    report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $report"
    [[ -z $report ]] || fail "desktop-file-validate reports: $report"
    key() { sed -n "/^\[Desktop Entry\]/,/^\[/s/^$1=//p" "$entry"; }
    # By name: the same entry serves every prefix. One file per start, because vxn takes the
    # whole command line as the partial file's path.
    [[ $(key Exec) == "vxn %f" ]] || fail "Exec is '$(key Exec)', expected 'vxn %f'"
    [[ $(key Icon) == vexanor ]] || fail "Icon is '$(key Icon)', expected 'vexanor'"
    [[ ";$(key MimeType)" == *";application/x-vexanor-partial;"* ]] ||
        fail "MimeType '$(key MimeType)' does not offer application/x-vexanor-partial"
    grep -q "$prefix" "$entry" && fail "the menu entry names the install prefix"
    # vxn is the handler of its file type, as the desktop's MIME cache records it.
    if ! out=$(update-desktop-database "$prefix/share/applications" 2>&1); then
        fail "update-desktop-database: $out"
    else
        grep -qE '^application/x-vexanor-partial=(.*;)?vexanor\.desktop;' \
            "$prefix/share/applications/mimeinfo.cache" ||
            fail "the desktop's MIME cache does not give application/x-vexanor-partial to vexanor.desktop"
    fi
fi

# --- the file type -----------------------------------------------------------------------------
mimexml=$prefix/share/mime/packages/vexanor.xml
if [[ -f $mimexml ]]; then
    xmllint --noout "$mimexml" || fail "xmllint: share/mime/packages/vexanor.xml is not well-formed"
    # xmllint's --xpath takes no namespace map; match by local name instead.
    glob=$(xmllint --xpath \
        'string(/*[local-name()="mime-info"]/*[local-name()="mime-type"][@type="application/x-vexanor-partial"]/*[local-name()="glob"]/@pattern)' \
        "$mimexml" 2>/dev/null)
    [[ $glob == '*.vx' ]] || fail "MIME XML: application/x-vexanor-partial has glob '$glob', expected '*.vx'"
    [[ $(xmllint --xpath 'namespace-uri(/*)' "$mimexml" 2>/dev/null) == \
        http://www.freedesktop.org/standards/shared-mime-info ]] ||
        fail "MIME XML: the root is not in the shared-mime-info namespace"

    if ! out=$(update-mime-database "$prefix/share/mime" 2>&1); then
        fail "update-mime-database: $out"
    else
        grep -qxF 'application/x-vexanor-partial:*.vx' "$prefix/share/mime/globs" ||
            fail "mime globs do not map *.vx to application/x-vexanor-partial"
        grep -qE '^[0-9]+:application/x-vexanor-partial:\*\.vx(:|$)' "$prefix/share/mime/globs2" ||
            fail "mime globs2 do not map *.vx to application/x-vexanor-partial"
        grep -qxF 'application/x-vexanor-partial:vexanor' "$prefix/share/mime/icons" ||
            fail "mime icons do not give application/x-vexanor-partial the icon vexanor"
        grep -qxF 'application/x-vexanor-partial' "$prefix/share/mime/types" ||
            fail "mime types do not list application/x-vexanor-partial"
    fi
fi

# --- AppStream ---------------------------------------------------------------------------------
metainfo=$prefix/share/metainfo/org.example.vexanor.metainfo.xml
if [[ -f $metainfo ]]; then
    out=$(appstreamcli validate --no-net "$metainfo" 2>&1) || fail "appstreamcli validate: $out"
    x() { xmllint --xpath "string($1)" "$metainfo" 2>/dev/null; }
    [[ $(x /component/id) == org.example.vexanor ]] || fail "AppStream id is '$(x /component/id)'"
    launchable=$(x '/component/launchable[@type="desktop-id"]')
    [[ -f $prefix/share/applications/$launchable ]] ||
        fail "AppStream launchable '$launchable' is not an installed desktop entry"
    for program in vxn vxn-copy resizer; do
        [[ $(x "count(/component/provides/binary[.=\"$program\"])") == 1 ]] ||
            fail "AppStream does not provide the binary $program"
    done
    [[ $(x 'count(/component/provides/mediatype[.="application/x-vexanor-partial"])') == 1 ]] ||
        fail "AppStream does not provide the media type application/x-vexanor-partial"
    # Every screenshot it names is one of ours, at the size it claims.
    count=$(x 'count(/component/screenshots/screenshot/image)')
    ((count > 0)) || fail "AppStream names no screenshot"
    for ((i = 1; i <= count; i++)); do
        image="(/component/screenshots/screenshot/image)[$i]"
        [[ $(x "$image") == https://vexanor.example.org/screenshots/*.png ]] ||
            fail "screenshot URL '$(x "$image")' is not on the homepage"
        picture=$screenshots/$(basename "$(x "$image")")
        if [[ ! -f $picture ]]; then
            fail "screenshot $(basename "$picture") is not in $screenshots"
        elif [[ $(png_size "$picture") != "$(x "$image/@width")x$(x "$image/@height")" ]]; then
            fail "screenshot $(basename "$picture") is $(png_size "$picture"), AppStream says $(x "$image/@width")x$(x "$image/@height")"
        fi
    done
fi

if ((failures)); then
    echo "$failures install check(s) failed" >&2
    exit 1
fi
echo "install checks passed ($prefix)"
