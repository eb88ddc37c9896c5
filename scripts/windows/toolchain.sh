#!/usr/bin/env bash
# Builds, once, the Windows libraries Glimt links (Qt's base, libjpeg-turbo, ICU) from Debian's
# own source packages with the mingw-w64 cross compiler, into a cache outside the checkout:
#   ${GLIMT_WINDOWS_CACHE:-/var/cache/glimt-windows}/<key>/prefix
# The key is a digest of this file, the compiler's version and the source packages' versions, so
# a new clone reuses the libraries and a change of any of them builds them again. Prints the
# prefix on the last line of its output.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
jobs=${GLIMT_JOBS:-$(nproc)}
cache_root=${GLIMT_WINDOWS_CACHE:-/var/cache/glimt-windows}
triple=x86_64-w64-mingw32

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
apt_get() { $sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 "$@"; }

# Source packages come from the same archive the binaries come from.
srclist=/etc/apt/sources.list.d/glimt-deb-src.sources
if ! apt-cache showsrc qt6-base 2>/dev/null | grep -q '^Version:'; then
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        sed 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources | $sudo tee "$srclist" >/dev/null
    else
        grep '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' | $sudo tee "${srclist%.sources}.list" >/dev/null
    fi
    apt_get update -qq
fi

need=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-tools cmake ninja-build
    dpkg-dev qt6-base-dev qt6-base-dev-tools python3 perl make nasm autoconf automake libtool)
missing=()
for p in "${need[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    apt_get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The newest version of a source package the archive serves (the one apt-get source fetches).
srcver() { apt-cache showsrc "$1" | sed -n 's/^Version: //p' | sort -V | tail -1; }
qt_ver=$(srcver qt6-base)
jpeg_ver=$(srcver libjpeg-turbo)
icu_ver=$(srcver icu)
cc_ver=$($triple-g++-posix -dumpfullversion)
key=$( { cat "$0"; echo "$qt_ver $jpeg_ver $icu_ver $cc_ver"; } | sha256sum | cut -c1-16)
top=$cache_root/$key
prefix=$top/prefix
if [ -f "$top/done" ]; then
    echo "$prefix"
    exit 0
fi

echo "Building the Windows libraries into $top (qt6-base $qt_ver, libjpeg-turbo $jpeg_ver, icu $icu_ver, gcc $cc_ver)"
$sudo mkdir -p "$top"
[ -n "$sudo" ] && $sudo chown "$(id -u):$(id -g)" "$top"
rm -rf "$top/src" "$top/build" "$top/log" "$prefix"
mkdir -p "$top/src" "$top/build" "$top/log" "$prefix"

cat >"$top/toolchain.cmake" <<TC
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER $triple-gcc-posix)
set(CMAKE_CXX_COMPILER $triple-g++-posix)
set(CMAKE_RC_COMPILER $triple-windres)
set(CMAKE_FIND_ROOT_PATH /usr/$triple $prefix)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
TC

cd "$top/src"
apt-get source -qq --download-only "qt6-base=$qt_ver" "libjpeg-turbo=$jpeg_ver" "icu=$icu_ver" >/dev/null
for dsc in *.dsc; do dpkg-source -x "$dsc" >/dev/null; done
qt_src=$(ls -d "$top"/src/qt6-base-*/)
jpeg_src=$(ls -d "$top"/src/libjpeg-turbo-*/)
icu_src=$(ls -d "$top"/src/icu-*/)

# libjpeg-turbo: the static library only, so glimt.exe carries no libjpeg DLL.
cmake -S "$jpeg_src" -B "$top/build/jpeg" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$top/toolchain.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DENABLE_SHARED=OFF \
    -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF >/dev/null
cmake --build "$top/build/jpeg" -j "$jobs" >/dev/null
cmake --install "$top/build/jpeg" >/dev/null

# ICU cross-builds against a native build of itself (for its data tools).
mkdir -p "$top/build/icu-host" "$top/build/icu"
(cd "$top/build/icu-host" && "$icu_src/source/configure" -q --disable-tests --disable-samples \
    --disable-extras >/dev/null && make -s -j "$jobs" >/dev/null)
(cd "$top/build/icu" && "$icu_src/source/configure" -q --host=$triple \
    --with-cross-build="$top/build/icu-host" --prefix="$prefix" --disable-tests --disable-samples \
    --disable-extras --disable-tools --enable-shared --disable-static --with-data-packaging=library \
    CC=$triple-gcc-posix CXX=$triple-g++-posix >/dev/null && make -s -j "$jobs" >/dev/null && make -s install >/dev/null)

# Qt's base: only what the two programs and their tests use.
mkdir -p "$top/build/qt"
(cd "$top/build/qt" && "$qt_src/configure" -prefix "$prefix" -xplatform win32-g++ -qt-host-path /usr \
    -release -shared -nomake examples -nomake tests -no-opengl -no-vulkan -no-dbus -no-icu \
    -no-feature-sql -no-feature-network -no-feature-printsupport -no-feature-xml \
    -no-feature-concurrent -no-feature-tabletevent -qt-zlib -qt-libpng -qt-libjpeg -qt-pcre \
    -qt-harfbuzz -qt-freetype -- -DCMAKE_TOOLCHAIN_FILE="$top/toolchain.cmake" \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake >"$top/log/qt-configure.log" 2>&1)
cmake --build "$top/build/qt" -j "$jobs" >"$top/log/qt-build.log" 2>&1
cmake --install "$top/build/qt" >/dev/null

rm -rf "$top/src" "$top/build"
touch "$top/done"
echo "$prefix"
