#!/usr/bin/env bash
# Glimt for Windows, cross-built on Debian 12: installs what it needs, builds (once, into a cache
# outside the checkout: scripts/windows/libraries.sh) the Windows libraries, then glimt.exe and
# glimt-check.exe with their tests, and lays out in build-windows/:
#   Glimt/                 the folder that runs on Windows (the programs, Qt's DLLs, the platform
#                          and style plugins, qtbase_ru.qm, the compiler's runtime DLLs)
#   Glimt-0.1.2-windows-x64.zip      that folder, zipped
#   Glimt-0.1.2-setup.exe            the installer (Start menu entry, uninstaller, "Open with"
#                                    for .txt), made with Debian's nsis
# With "test" it then runs the Windows suites and the end-to-end check under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
src=$PWD
jobs=${GLIMT_JOBS:-$(nproc)}
build=$src/build-windows
triple=x86_64-w64-mingw32

started=$SECONDS
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
# The host's Qt tools (moc, uic, rcc) and the Linux build, which the end-to-end check compares.
bash scripts/deps.sh
need=(wine wine64 nsis icoutils zip xvfb xauth xdotool imagemagick x11-utils fonts-dejavu-core
    qt6-translations-l10n man-db)
missing=()
for p in "${need[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 update -qq
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y -qq \
        --no-install-recommends "${missing[@]}"
fi

libs_out=$(bash scripts/windows/libraries.sh)
echo "$libs_out" | grep -v '^\(toolchain\|prefixes\)=' || true
toolchain=$(echo "$libs_out" | sed -n 's/^toolchain=//p')
prefixes=$(echo "$libs_out" | sed -n 's/^prefixes=//p')
echo "Windows libraries ready after $((SECONDS - started)) s"

# Header-only libraries come from the host, copied where the cross build may look.
headers=$build/header-only
rm -rf "$headers"
mkdir -p "$headers/include" "$headers/share/cmake"
cp -r /usr/include/nlohmann "$headers/include/"
cp -r /usr/share/cmake/nlohmann_json "$headers/share/cmake/"
prefixes="$prefixes;$headers"
hunspell_prefix=$(tr ';' '\n' <<<"$prefixes" | grep '/hunspell-')

# Debian's hardening flags are for ELF (-z relro and the like): not here.
PKG_CONFIG_LIBDIR="$hunspell_prefix/lib/pkgconfig" \
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_PREFIX_PATH="$prefixes" -DCMAKE_FIND_ROOT_PATH="$prefixes" -DGLIMT_HARDENING=OFF \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLIMT_WERROR=ON -DGLIMT_BENCH=OFF \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$src/scripts/windows/wine-run.sh" >/dev/null
cmake --build "$build" -j "$jobs"

# ---- the folder that runs on Windows -----------------------------------------------------------
dist=$build/Glimt
rm -rf "$dist"
mkdir -p "$dist/plugins/platforms" "$dist/plugins/styles" "$dist/translations"
cp "$build/glimt.exe" "$build/glimt-check.exe" "$dist/"
IFS=';' read -r -a prefix_list <<<"$prefixes"
qt_prefix=$(for p in "${prefix_list[@]}"; do if [ -f "$p/bin/Qt6Core.dll" ]; then echo "$p"; fi; done | head -1)
cp "$qt_prefix/plugins/platforms/qwindows.dll" "$dist/plugins/platforms/"
cp "$qt_prefix/plugins/styles/qwindowsvistastyle.dll" "$dist/plugins/styles/"
cp /usr/share/qt6/translations/qtbase_ru.qm "$dist/translations/"
# The spelling dictionaries glimt-check judges words with, from Debian's packages as on Linux.
mkdir -p "$dist/dictionaries"
cp -L /usr/share/hunspell/*.aff /usr/share/hunspell/*.dic "$dist/dictionaries/"
# The test programs find them beside themselves too.
ln -sfn "$dist/dictionaries" "$build/dictionaries"
# Qt finds its plugins and translations beside the programs.
printf '[Paths]\nPrefix = .\n' >"$dist/qt.conf"

# Every DLL the programs and plugins name that is not the system's, from the libraries' folders
# or the compiler's, followed to the DLLs those name in turn.
gcc_dlls=$(dirname "$($triple-g++-posix -print-file-name=libstdc++-6.dll)")
search=("${prefix_list[@]/%//bin}" "$gcc_dlls" /usr/$triple/lib)
find_dll() {
    local d
    for d in "${search[@]}"; do
        [ -f "$d/$1" ] && { echo "$d/$1"; return 0; }
    done
    return 1
}
queue=("$dist"/*.exe "$dist"/plugins/*/*.dll)
while [ ${#queue[@]} -gt 0 ]; do
    file=${queue[0]}
    queue=("${queue[@]:1}")
    for dll in $($triple-objdump -p "$file" | sed -n 's/^\s*DLL Name: //p'); do
        [ -f "$dist/$dll" ] && continue
        if path=$(find_dll "$dll"); then
            cp "$path" "$dist/"
            queue+=("$dist/$dll")
        fi
    done
done
# ICU's data is loaded by name, not linked.
for dll in "$dist"/icuuc*.dll; do
    [ -f "$dll" ] || continue
    data=$(basename "$dll" | sed 's/icuuc/icudt/')
    [ -f "$dist/$data" ] || cp "$(find_dll "$data")" "$dist/"
done
$triple-strip --strip-unneeded "$dist"/*.exe "$dist"/*.dll "$dist"/plugins/*/*.dll

version=$(sed -n 's/^project(Glimt VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
zip_file=$build/Glimt-$version-windows-x64.zip
rm -f "$zip_file"
(cd "$build" && zip -qr9 "$zip_file" Glimt)
makensis -V2 -DVERSION="$version" -DSOURCE="$dist" -DICON="$src/resources/glimt.ico" \
    -DOUTFILE="$build/Glimt-$version-setup.exe" scripts/windows/installer.nsi
echo "Made $zip_file and $build/Glimt-$version-setup.exe after $((SECONDS - started)) s"

[ "${1:-}" = test ] || exit 0
# The Linux glimt-check, whose output the Windows one must match.
cmake --preset default >/dev/null
cmake --build build -j "$jobs" --target glimt-check
exec bash scripts/windows/test.sh "$build" "$qt_prefix" "$src/build/cli/glimt-check"
