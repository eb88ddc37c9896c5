#!/usr/bin/env bash
# Runs Glimt's Windows suites under Wine, then the end-to-end check of the Windows folder on a
# virtual X display. Usage: test.sh BUILD-FOLDER QT-PREFIX (scripts/windows.sh test passes them).
set -euo pipefail
build=$1
qt_prefix=$2
src=$(cd "$(dirname "$0")/../.." && pwd)
jobs=${GLIMT_JOBS:-$(nproc)}

export WINEPREFIX=$build/wine WINEARCH=win64 WINEDEBUG=-all
# No browser or .NET runtime asked for at the first start, no menu entries made on this machine.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# Qt's DLLs from its own prefix first, so that its plugins and fonts are found there; the runtime
# DLLs from the Windows folder.
export WINEPATH="$qt_prefix/bin;$build/Glimt"

# shellcheck source=../xvfb-display.sh
source "$src/scripts/xvfb-display.sh"
log_dir=$(mktemp -d /tmp/glimt-wine.XXXXXX)
cleanup() {
    local status=$?
    wineserver -k 2>/dev/null || true
    [ -z "${XVFB_PID:-}" ] || kill "$XVFB_PID" 2>/dev/null || true
    [ $status -eq 0 ] && rm -rf "$log_dir"
    exit $status
}
trap cleanup EXIT
xvfb_display_start "$log_dir/xvfb.log" || { echo "no X display for Wine" >&2; exit 1; }

# The offscreen platform on Windows draws with the fonts in Qt's own lib/fonts.
mkdir -p "$qt_prefix/lib/fonts"
cp -n /usr/share/fonts/truetype/dejavu/DejaVuSans*.ttf "$qt_prefix/lib/fonts/" 2>/dev/null || true

started=$SECONDS
if [ ! -f "$WINEPREFIX/.glimt-ready" ]; then
    rm -rf "$WINEPREFIX"
    wineboot -i >"$log_dir/wineboot.log" 2>&1
    # QtTest writes to the debugger, not to the pipe, unless told otherwise.
    wine reg add 'HKCU\Environment' /v QT_FORCE_STDERR_LOGGING /d 1 /f >/dev/null 2>&1
    wineserver -w
    touch "$WINEPREFIX/.glimt-ready"
fi
# A server that stays, started apart from ctest: the services Wine starts with it would otherwise
# hold ctest's output pipe open after each test.
wineserver -p
wine cmd /c exit >/dev/null 2>&1 </dev/null
echo "Wine prefix ready after $((SECONDS - started)) s"

ctest --test-dir "$build" -j "$jobs" --output-on-failure --timeout 300
bash "$src/tests/windows/e2e.sh" "$build"
