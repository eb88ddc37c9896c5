#!/usr/bin/env bash
# Builds, once, the Windows libraries Glimt links (Qt's base, libjpeg-turbo, ICU, hunspell) from
# Debian's own source packages with the mingw-w64 cross compiler, each into a folder of its own
# under a cache outside the checkout:
#   ${GLIMT_WINDOWS_CACHE:-/var/cache/glimt-windows}/<library>-<version>-<key>
# The key is a digest of the library's version, its configure flags, the compiler's version and
# its recipe's revision, so that a new clone reuses what is built and a change of any of them
# builds that library again. Writes the toolchain file and prints, on its last line, the folders
# separated by semicolons (CMAKE_PREFIX_PATH) after "prefixes=".
set -euo pipefail
jobs=${GLIMT_JOBS:-$(nproc)}
cache=${GLIMT_WINDOWS_CACHE:-/var/cache/glimt-windows}
triple=x86_64-w64-mingw32

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
apt_get() { $sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 "$@"; }

# Source packages come from the same archive as the binary ones.
if ! apt-cache showsrc qt6-base 2>/dev/null | grep -q '^Version:'; then
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        sed 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
            $sudo tee /etc/apt/sources.list.d/glimt-deb-src.sources >/dev/null
    else
        grep '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' |
            $sudo tee /etc/apt/sources.list.d/glimt-deb-src.list >/dev/null
    fi
    apt_get update -qq
fi

need=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-tools cmake ninja-build
    dpkg-dev qt6-base-dev qt6-base-dev-tools python3 perl make nasm autoconf automake libtool
    autopoint gettext)
missing=()
for p in "${need[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] || apt_get install -y -qq --no-install-recommends "${missing[@]}"

$sudo mkdir -p "$cache"
[ -z "$sudo" ] || $sudo chown "$(id -u):$(id -g)" "$cache"
cc_ver=$($triple-g++-posix -dumpfullversion)

# The toolchain file: the compilers, and the libraries found only among the Windows ones.
toolchain=$cache/mingw-w64-posix.cmake
cat >"$toolchain.new" <<TC
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER $triple-gcc-posix)
set(CMAKE_CXX_COMPILER $triple-g++-posix)
set(CMAKE_RC_COMPILER $triple-windres)
list(APPEND CMAKE_FIND_ROOT_PATH /usr/$triple)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
TC
if cmp -s "$toolchain.new" "$toolchain"; then rm "$toolchain.new"; else mv "$toolchain.new" "$toolchain"; fi

# The newest version of a source package the archive serves (the one apt-get source fetches).
srcver() { apt-cache showsrc "$1" | sed -n 's/^Version: //p' | sort -V | tail -1; }

prefixes=()
# library NAME SOURCE-PACKAGE REVISION BUILD-FUNCTION FLAGS...: the library's folder, built when
# missing; the function gets the unpacked source, a build folder and the prefix, the flags in
# $flags.
library() {
    local name=$1 package=$2 revision=$3 build=$4
    shift 4
    flags=("$@")
    local version key top
    version=$(srcver "$package")
    key=$(printf '%s\n' "$version" "$cc_ver" "$revision" "$(cat "$toolchain")" "${flags[@]}" |
        sha256sum | cut -c1-12)
    top=$cache/$name-${version//[:~+]/_}-$key
    prefixes+=("$top/prefix")
    [ -f "$top/done" ] && return 0
    echo "Building $name $version for Windows into $top"
    local started=$SECONDS
    rm -rf "$top"
    mkdir -p "$top/src" "$top/build" "$top/prefix" "$top/log"
    (cd "$top/src" && apt-get source -qq --download-only "$package=$version" >/dev/null 2>&1 &&
        dpkg-source -x ./*.dsc >/dev/null 2>&1)
    local src
    src=$(find "$top/src" -mindepth 1 -maxdepth 1 -type d | head -1)
    if ! "$build" "$src" "$top/build" "$top/prefix" >"$top/log/build.log" 2>&1; then
        tail -40 "$top/log/build.log" >&2
        echo "Building $name failed; the whole log: $top/log/build.log" >&2
        exit 1
    fi
    rm -rf "$top/src" "$top/build"
    echo "$name: $((SECONDS - started)) s" | tee "$top/done"
}

cross_env=(CC=$triple-gcc-posix CXX=$triple-g++-posix)

build_jpeg() {
    cmake -S "$1" -B "$2" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$3" "${flags[@]}"
    cmake --build "$2" -j "$jobs"
    cmake --install "$2"
}

# ICU builds its data with tools of its own, so a native build comes first.
build_icu() {
    mkdir -p "$2/host" "$2/cross"
    (cd "$2/host" && "$1/source/configure" --disable-tests --disable-samples --disable-extras &&
        make -j "$jobs")
    (cd "$2/cross" && "$1/source/configure" --host=$triple --with-cross-build="$2/host" \
        --prefix="$3" "${flags[@]}" "${cross_env[@]}" && make -j "$jobs" && make install)
}

build_hunspell() {
    (cd "$1" && autoreconf -fi && mkdir -p "$2" && cd "$2" &&
        "$1/configure" --host=$triple --prefix="$3" "${flags[@]}" "${cross_env[@]}" &&
        make -j "$jobs" && make install)
}

build_qt() {
    (cd "$2" && "$1/configure" -prefix "$3" -xplatform win32-g++ -qt-host-path /usr "${flags[@]}" \
        -- -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake)
    cmake --build "$2" -j "$jobs"
    cmake --install "$2"
}

# libjpeg-turbo: the static library only, so that no libjpeg DLL goes with the programs.
library jpeg libjpeg-turbo 1 build_jpeg -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
    -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF
library icu icu 1 build_icu --disable-tests --disable-samples --disable-extras --disable-tools \
    --enable-shared --disable-static --with-data-packaging=library
library hunspell hunspell 1 build_hunspell --disable-nls --without-ui --without-readline \
    --enable-shared --disable-static
# Qt's base with what the two programs and their tests use. The Debian tarball has no wintab,
# hence no tablet events.
library qt qt6-base 1 build_qt -release -shared -nomake examples -nomake tests -no-opengl \
    -no-vulkan -no-dbus -no-icu -no-feature-sql -no-feature-network -no-feature-printsupport \
    -no-feature-xml -no-feature-concurrent -no-feature-tabletevent -qt-zlib -qt-libpng \
    -qt-libjpeg -qt-pcre -qt-harfbuzz -qt-freetype

echo "toolchain=$toolchain"
(IFS=';'; echo "prefixes=${prefixes[*]}")
