#!/usr/bin/env bash
# The real glimt on a real X server: a mixed text typed on a US and Russian keyboard, "Выделить"
# pressed in each mode, and the colours read back from the screen.
source "$(dirname "$0")/lib.sh"
glimt=$1

e2e_start
e2e_glimt "$glimt"

# The main window starts 510 wide at 400,200, frame and title bar included; its height is the
# minimum 350, which the 340 asked for is below. The window manager may still be settling the
# frame just after the window came up.
outer_geometry() {
    local left right top bottom cx cy cw ch
    read -r left right top bottom < <(e2e_frame "$E2E_WINDOW")
    read -r cx cy cw ch < <(e2e_geometry "$E2E_WINDOW")
    outer="$((cx - left)),$((cy - top)) $((cw + left + right))x$((ch + top + bottom))"
    [ "$outer" = "400,200 510x350" ]
}
e2e_until "the main window's outer geometry is not 400,200 510x350" outer_geometry
echo "outer geometry: $outer"

e2e_colours_both_ways 20
echo "typed: $E2E_TYPED"
echo "Eng: $E2E_ENG"
echo "Rus: $E2E_RUS"

echo "PASS: Latin look-alikes red on screen in mode Eng, Cyrillic ones blue in mode Rus, each on its own line"
