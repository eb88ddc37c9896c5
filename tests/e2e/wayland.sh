#!/usr/bin/env bash
# Under a headless Wayland compositor (weston), where a client cannot place its own windows: the
# Statistics and About windows are made children of the main window (xdg_toplevel.set_parent),
# which is what lets the compositor put them over it. The window test that opens both through
# the menu runs on Qt's Wayland platform, and the requests it sends are read from its protocol
# log. Skipped, saying why, where weston or Qt's Wayland platform is missing.
set -euo pipefail
windows_test=$1

skip() {
    echo "SKIP: $*"
    exit 77
}
command -v weston >/dev/null || skip "no weston"
qt_plugins=$(dirname "$(find /usr/lib -path '*qt6/plugins/platforms/libqwayland-generic.so' -print -quit 2>/dev/null)")
[ -f "$qt_plugins/libqwayland-generic.so" ] || skip "no Wayland platform for Qt (qt6-wayland)"

work=$(mktemp -d /tmp/glimt-wayland.XXXXXX)
chmod 700 "$work"
weston_pid=""
cleanup() {
    local status=$?
    [ -z "$weston_pid" ] || kill "$weston_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
    exit $status
}
trap cleanup EXIT

export XDG_RUNTIME_DIR=$work
XDG_RUNTIME_DIR=$work weston --backend=headless-backend.so --socket=glimt-wayland \
    --shell=desktop-shell.so --no-config >"$work/weston.log" 2>&1 &
weston_pid=$!
deadline=$((SECONDS + 30))
until [ -S "$work/glimt-wayland" ]; do
    kill -0 "$weston_pid" 2>/dev/null || { cat "$work/weston.log" >&2; echo "FAIL: weston ended"; exit 1; }
    [ "$SECONDS" -lt "$deadline" ] || { echo "FAIL: weston made no socket"; exit 1; }
    sleep 0.1
done

WAYLAND_DISPLAY=glimt-wayland QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client \
    "$windows_test" statisticsAndAboutShowModally >"$work/test.log" 2>&1 ||
    { cat "$work/test.log" >&2; echo "FAIL: the window test failed on Wayland"; exit 1; }

# Each of the two windows: its toplevel's parent set to the main window's toplevel, before it
# is titled and shown.
check() {
    local caption=$1
    python3 - "$work/test.log" "$caption" <<'PY' || { echo "FAIL: \"$caption\" was not made a child of the main window"; exit 1; }
import re, sys
log = open(sys.argv[1], encoding="utf-8", errors="replace").read().splitlines()
main, parent = set(), {}
for line in log:
    m = re.search(r'-> (xdg_toplevel@\d+)\.set_title\("(.*)"\)', line)
    if m and m.group(2) == "Glimt":
        main.add(m.group(1))
    m = re.search(r'-> (xdg_toplevel@\d+)\.set_parent\((xdg_toplevel@\d+)\)', line)
    if m:
        parent[m.group(1)] = m.group(2)
    m = re.search(r'-> (xdg_toplevel@\d+)\.set_title\("(.*)"\)', line)
    if m and m.group(2) == sys.argv[2]:
        sys.exit(0 if parent.get(m.group(1)) in main else 1)
sys.exit(1)
PY
}
check "Статистика"
check "О программе"
echo "PASS: on Wayland, Statistics and About are children of the main window"
