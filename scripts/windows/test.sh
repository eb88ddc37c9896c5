#!/usr/bin/env bash
# Runs Glimt's Windows suites under Wine, then the end-to-end check of the Windows folder, all on
# one virtual X display with a window manager. Usage: test.sh BUILD-FOLDER QT-PREFIX
# LINUX-GLIMT-CHECK (scripts/windows.sh test passes them).
set -euo pipefail
build=$(realpath "$1")
qt_prefix=$2
linux_check=$3
src=$(cd "$(dirname "$0")/../.." && pwd)
jobs=${GLIMT_JOBS:-$(nproc)}

export WINEPREFIX=$build/wine WINEARCH=win64 WINEDEBUG=-all
# No browser or .NET runtime asked for at the first start, no menu entries made on this machine.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# Qt's DLLs from its own prefix first, so that its plugins and fonts are found there; the runtime
# DLLs from the Windows folder.
export WINEPATH="$qt_prefix/bin;$build/Glimt"

# The offscreen platform on Windows draws with the fonts in Qt's own lib/fonts.
mkdir -p "$qt_prefix/lib/fonts"
cp -n /usr/share/fonts/truetype/dejavu/DejaVuSans*.ttf "$qt_prefix/lib/fonts/" 2>/dev/null || true

started=$SECONDS
if [ ! -f "$WINEPREFIX/.glimt-ready" ]; then
    rm -rf "$WINEPREFIX"
    (unset DISPLAY; wineboot -i) >/dev/null 2>&1
    # QtTest writes to the debugger, not to the pipe, unless told otherwise.
    wine reg add 'HKCU\Environment' /v QT_FORCE_STDERR_LOGGING /d 1 /f >/dev/null 2>&1
    wineserver -w
    touch "$WINEPREFIX/.glimt-ready"
fi

# shellcheck source=../../tests/e2e/lib.sh
source "$src/tests/e2e/lib.sh"
# Wine's server goes with the display; the run's status is kept for e2e_cleanup to end with.
windows_cleanup() {
    local status=$?
    set +e
    wineserver -k 2>/dev/null
    (exit $status)
    e2e_cleanup
}
trap windows_cleanup EXIT
e2e_start
# A server that stays, started apart from ctest, with Wine's own services on this display: they
# would otherwise hold ctest's output pipe open after each test.
wineserver -p
wine cmd /c exit </dev/null >/dev/null 2>&1
echo "Wine ready after $((SECONDS - started)) s"

started=$SECONDS
ctest --test-dir "$build" -j "$jobs" --output-on-failure --timeout 300
echo "Windows suites under Wine: $((SECONDS - started)) s"
started=$SECONDS
GLIMT_E2E_SHARED_DISPLAY=1 bash "$src/tests/windows/e2e.sh" "$build" "$linux_check"
echo "end-to-end under Wine: $((SECONDS - started)) s"
