#!/usr/bin/env bash
# The Debian package that `cpack -G DEB` makes from the build: its control fields, the library
# packages dpkg-shlibdeps found for the executable, and the same files `cmake --install` puts
# in place, under /usr.
#
# usage: deb_check.sh BUILD_DIR
set -euo pipefail

build=$1
id=org.example.Glimt
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

work=$(mktemp -d /tmp/glimt-deb.XXXXXX)
trap 'rm -rf "$work"' EXIT
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack -G DEB"; }
debs=("$work"/glimt_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "no single glimt_*.deb: $(ls "$work")"
deb=${debs[0]}
[ "$(basename "$deb")" = "glimt_0.1.2_$(dpkg --print-architecture).deb" ] ||
    fail "package named $(basename "$deb")"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = glimt ] || fail "Package: $(field Package)"
[ "$(field Version)" = 0.1.2 ] || fail "Version: $(field Version)"
[ "$(field Section)" = editors ] || fail "Section: $(field Section)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ -n "$(field Description)" ] || fail "no Description"
depends=$(field Depends)
for lib in libqt6widgets6 libqt6gui6 libqt6core6 libjpeg62-turbo libicu72 libc6; do
    grep -qE "(^|, )$lib( |,|$)" <<<"$depends" || fail "Depends lacks $lib: $depends"
done

listed=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {sub(/^\.\//, "", $6); print $6}' | sort)
wanted=$({
    echo usr/bin/glimt
    echo usr/bin/glimt-check
    echo usr/share/man/man1/glimt.1.gz
    echo usr/share/man/man1/glimt-check.1.gz
    echo usr/share/doc/glimt/copyright
    echo usr/share/doc/glimt/changelog.gz
    echo usr/share/applications/$id.desktop
    echo usr/share/metainfo/$id.metainfo.xml
    for size in 256 128 48 32 24 16; do
        echo "usr/share/icons/hicolor/${size}x${size}/apps/$id.png"
    done
} | sort)
[ "$listed" = "$wanted" ] || fail "the package holds other files:
$(diff <(echo "$wanted") <(echo "$listed") || true)"

# Stripping for the package keeps the version note: it is part of the loaded image.
dpkg-deb -x "$deb" "$work/root"
readelf -n "$work/root/usr/bin/glimt" | sed -n '/\.note\.glimt\.version/,/^$/p' |
    grep -q '30 2e 30 2e 31 2e 32 00' || fail "the packaged glimt lost its file version note"

# Debian's own checker: no error, no warning, and, for a build made with the hardening flags
# (not the sanitizer or Debug builds), none of its notes on hardening.
if command -v lintian >/dev/null; then
    tags=$(lintian -I --tag-display-limit 0 "$deb" 2>&1 | grep -v 'running with root privileges' || true)
    refused='^(E|W): ' checked="no error, no warning (an unhardened build: its notes on hardening not asked)"
    if grep -qx 'GLIMT_HARDENED:INTERNAL=ON' "$build/CMakeCache.txt"; then
        refused='^(E|W): |hardening-' checked="no error, no warning, no note on hardening"
    fi
    echo "$tags" | grep -E "$refused" && fail "lintian:
$tags"
    echo "lintian: $checked${tags:+; its other notes:
$tags}"
else
    echo "lintian is not installed (scripts/deps.sh installs it): the package was not checked by it"
fi

echo "PASS: $(basename "$deb"): Section $(field Section); Depends $depends"
dpkg-deb -c "$deb"
