#!/usr/bin/env bash
# The primary selection is there only on a platform that has one (X11): the view's tests of it,
# skipped on the offscreen platform the suites run on, run here on a private Xvfb display, where
# none of them may be skipped.
set -euo pipefail
view_test=$1
tests=(selectionGoesToThePrimarySelection theMiddleButtonPastesThePrimarySelection
    aLargePrimarySelectionIsACopy)

# shellcheck source=../../scripts/xvfb-display.sh
source "$(dirname "$0")/../../scripts/xvfb-display.sh"
work=$(mktemp -d /tmp/glimt-primary.XXXXXX)
XVFB_PID=""
cleanup() {
    local status=$?
    [ -z "$XVFB_PID" ] || kill "$XVFB_PID" 2>/dev/null || true
    rm -rf "$work"
    exit $status
}
trap cleanup EXIT
xvfb_display_start "$work/xvfb.log" || { echo "FAIL: no X display could be started"; exit 1; }

status=0
QT_QPA_PLATFORM=xcb "$view_test" "${tests[@]}" >"$work/test.log" 2>&1 || status=$?
cat "$work/test.log"
[ "$status" = 0 ] || { echo "FAIL: the view's primary selection tests failed on X11"; exit 1; }
! grep -q '^SKIP' "$work/test.log" || { echo "FAIL: a primary selection test was skipped on X11"; exit 1; }
for t in "${tests[@]}"; do
    grep -q "^PASS   : TestEditorView::$t" "$work/test.log" || { echo "FAIL: $t did not run"; exit 1; }
done
echo "PASS: the primary selection taken, pasted with the middle button, and copied with its feedback on X11"
