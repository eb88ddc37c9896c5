#!/usr/bin/env bash
# Glimt's place on a Linux desktop: the desktop entry and the metainfo pass the desktop's own
# validators, and `cmake --install` puts exactly the program, those two files and the icon in
# every size where a desktop looks for them.
#
# usage: install_check.sh SOURCE_DIR BUILD_DIR
set -euo pipefail

src=$1
build=$2
id=org.example.Glimt
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

desktop_file=$src/resources/desktop/$id.desktop
metainfo=$src/resources/desktop/$id.metainfo.xml
# Hints and warnings count too: a menu entry that only just passes ends up half shown.
out=$(desktop-file-validate "$desktop_file" 2>&1) || fail "desktop-file-validate: $out"
[ -z "$out" ] || fail "desktop-file-validate has remarks: $out"
appstreamcli validate --no-net --strict "$metainfo" || fail "appstreamcli rejects $metainfo"

# The desktop entry, the metainfo and the icons must agree on the id and the binary.
grep -qx "Icon=$id" "$desktop_file" || fail "the desktop entry's Icon= is not $id"
grep -qx 'Exec=glimt %f' "$desktop_file" || fail "the desktop entry does not start glimt"
grep -qx 'Categories=Utility;TextEditor;' "$desktop_file" || fail "Categories="
grep -qx 'MimeType=text/plain;' "$desktop_file" || fail "MimeType="
grep -q "<id>$id</id>" "$metainfo" || fail "the metainfo's id is not $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
    fail "the metainfo does not launch $id.desktop"
grep -q '<release version="0.1.2"' "$metainfo" || fail "no release 0.1.2 in the metainfo"

dest=$(mktemp -d /tmp/glimt-install.XXXXXX)
trap 'rm -rf "$dest"' EXIT
DESTDIR=$dest cmake --install "$build" --prefix /usr >"$dest.log" 2>&1 ||
    { cat "$dest.log" >&2; rm -f "$dest.log"; fail "cmake --install"; }
rm -f "$dest.log"

expected=(
    usr/bin/glimt
    usr/bin/glimt-check
    usr/share/man/man1/glimt.1.gz
    usr/share/man/man1/glimt-check.1.gz
    usr/share/doc/glimt/copyright
    usr/share/doc/glimt/changelog.gz
    usr/share/applications/$id.desktop
    usr/share/metainfo/$id.metainfo.xml
)
for size in 256 128 48 32 24 16; do
    expected+=("usr/share/icons/hicolor/${size}x${size}/apps/$id.png")
done
landed=$(cd "$dest" && find . -type f -printf '%P\n' | sort)
wanted=$(printf '%s\n' "${expected[@]}" | sort)
[ "$landed" = "$wanted" ] || fail "installed files differ from the expected ones:
$(diff <(echo "$wanted") <(echo "$landed") || true)"

[ -x "$dest/usr/bin/glimt" ] || fail "usr/bin/glimt is not executable"
[ -x "$dest/usr/bin/glimt-check" ] || fail "usr/bin/glimt-check is not executable"
"$dest/usr/bin/glimt-check" --version | grep -qx 'glimt-check 0.1.2' || fail "glimt-check --version"
for page in glimt glimt-check; do
    warnings=$(zcat "$dest/usr/share/man/man1/$page.1.gz" | groff -k -man -Tutf8 -ww -z 2>&1)
    [ -z "$warnings" ] || fail "the man page of $page: $warnings"
done
file -b "$dest/usr/bin/glimt" | grep -q '^ELF 64-bit.*executable' ||
    fail "usr/bin/glimt is not an executable: $(file -b "$dest/usr/bin/glimt")"
readelf -n "$dest/usr/bin/glimt" | sed -n '/\.note\.glimt\.version/,/^$/p' |
    grep -q '30 2e 30 2e 31 2e 32 00' ||
    fail "the installed glimt carries no version note"
cmp -s "$desktop_file" "$dest/usr/share/applications/$id.desktop" || fail "desktop entry changed on the way"
cmp -s "$metainfo" "$dest/usr/share/metainfo/$id.metainfo.xml" || fail "metainfo changed on the way"
desktop-file-validate "$dest/usr/share/applications/$id.desktop" || fail "installed desktop entry"
for size in 256 128 48 32 24 16; do
    icon=$dest/usr/share/icons/hicolor/${size}x${size}/apps/$id.png
    kind=$(file -b "$icon")
    [[ $kind == "PNG image data, $size x $size, 8-bit/color RGBA"* ]] ||
        fail "${size}x${size} icon is $kind"
done

echo "PASS: validated; installed ${#expected[@]} files: ${expected[*]}"
