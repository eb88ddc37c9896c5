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

# Line 1 holds only Latin look-alikes, line 2 only their Cyrillic twins.
xdotool type --delay 20 "AaBCcEeHKkMOoPpTXxy"
xdotool key Return
e2e_type_russian "АаВСсЕеНКкМОоРрТХхУу"

read -r wx wy ww wh < <(e2e_geometry "$E2E_WINDOW")
# The editor's text area, below the menu bar.
region=("$((wx + 5))" "$((wy + 25))" 420 60)

# Both lines are there once dark rows reach some 20 rows below the first line's.
both_lines() {
    typed=$(e2e_pixels "${region[@]}")
    [ "$(grep -oP 'dark=\d+-\K\d+' <<<"$typed" || echo 0)" -gt 25 ] && [[ $typed != *dark=none* ]]
}
e2e_until "the Cyrillic line did not arrive" both_lines
echo "typed: $typed"
grep -q "red=none" <<<"$typed" || e2e_fail "red before any pass"

# Tab walks from the editor to "Выделить"; Enter presses the button that has the focus.
xdotool key Tab Return
coloured() {
    seen=$(e2e_pixels "${region[@]}")
    [[ $seen != *"$1=none"* ]]
}
e2e_until "no red after the pass in mode Eng" coloured red
eng=$seen
echo "Eng: $eng"
grep -q "blue=none" <<<"$eng" || e2e_fail "blue in mode Eng"
# Every red row belongs to the first line: the Cyrillic line below stays uncoloured.
red_last=$(grep -oP 'red=\d+-\K\d+' <<<"$eng")
dark_last=$(grep -oP 'dark=\d+-\K\d+' <<<"$eng")
[ "$red_last" -lt $((dark_last - 10)) ] || e2e_fail "red reaches the Cyrillic line ($red_last vs $dark_last)"

# Tab on to the checked mode button, the arrow checks "Rus", Shift+Tab back to "Выделить", and
# the keypad's Enter presses it.
xdotool key Tab Right shift+Tab KP_Enter
e2e_until "no blue after the pass in mode Rus" coloured blue
rus=$seen
echo "Rus: $rus"
blue_first=$(grep -oP 'blue=\K\d+' <<<"$rus")
red_last=$(grep -oP 'red=\d+-\K\d+' <<<"$rus")
[ "$blue_first" -gt "$red_last" ] || e2e_fail "blue on the Latin line ($blue_first vs $red_last)"

echo "PASS: Latin look-alikes red on screen in mode Eng, Cyrillic ones blue in mode Rus, each on its own line"
