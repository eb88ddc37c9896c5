#!/usr/bin/env bash
# The real glimt on a real X server: a mixed text typed on the keyboard, "Выделить" clicked in
# each mode, and the colours read back from the screen.
source "$(dirname "$0")/lib.sh"
glimt=$1
here=$(dirname "$0")

e2e_start
e2e_glimt "$glimt"

# The main window starts 510 wide at 400,200, frame and title bar included; its height is the
# minimum 350, which the 340 asked for is below.
# The frame is known only once the window manager has framed the window: give it a moment.
for _ in $(seq 30); do
    read -r left right top bottom < <(xprop -id "$E2E_WINDOW" _NET_FRAME_EXTENTS | grep -oP '= \K.*' | tr -d ,)
    read -r cx cy cw ch < <(e2e_geometry "$E2E_WINDOW")
    outer="$((cx - left)),$((cy - top)) $((cw + left + right))x$((ch + top + bottom))"
    [ "$outer" = "400,200 510x350" ] && break
    sleep 0.1
done
echo "outer geometry: $outer"
[ "$outer" = "400,200 510x350" ] || e2e_fail "the main window's outer geometry is $outer"

# Line 1 holds only Latin look-alikes, line 2 only their Cyrillic twins.
xdotool type --delay 20 "AaBCcEeHKkMOoPpTXxy"
xdotool key Return
# xdotool maps each new keysym on the fly and the first of a new alphabet can get lost: warm up.
xdotool type --delay 80 "ЖЖ"
sleep 0.3
xdotool key BackSpace BackSpace
xdotool type --delay 80 "АаВСсЕеНКкМОоРрТХхУу"
sleep 0.5

read -r wx wy ww wh < <(e2e_geometry "$E2E_WINDOW")
# The editor's text area, below the menu bar.
region="$((wx + 5)) $((wy + 25)) 420 60"

e2e_shot "$E2E_DIR/typed.png"
before=$(python3 "$here/pixels.py" "$E2E_DIR/typed.png" $region)
echo "typed: $before"
grep -q "red=none" <<<"$before" || e2e_fail "red before any pass"
grep -q "dark=none" <<<"$before" && e2e_fail "the typed text is not on the screen"
# Both lines must be there: the Cyrillic one starts some 20 rows below the Latin one.
[ "$(grep -oP 'dark=\d+-\K\d+' <<<"$before")" -gt 25 ] || e2e_fail "the Cyrillic line did not arrive"

# Tab walks from the editor to "Выделить"; the space bar presses it.
xdotool key Tab space
sleep 0.5
e2e_shot "$E2E_DIR/eng.png"
eng=$(python3 "$here/pixels.py" "$E2E_DIR/eng.png" $region)
echo "Eng: $eng"
grep -q "red=none" <<<"$eng" && e2e_fail "no red after the pass in mode Eng"
grep -q "blue=none" <<<"$eng" || e2e_fail "blue in mode Eng"
# Every red row belongs to the first line: the Cyrillic line below stays uncoloured.
red_last=$(grep -oP 'red=\d+-\K\d+' <<<"$eng")
dark_last=$(grep -oP 'dark=\d+-\K\d+' <<<"$eng")
[ "$red_last" -lt $((dark_last - 10)) ] || e2e_fail "red reaches the Cyrillic line ($red_last vs $dark_last)"

# Tab on to the checked mode button, the arrow checks "Rus", Shift+Tab back to "Выделить".
xdotool key Tab Right shift+Tab space
sleep 0.5
e2e_shot "$E2E_DIR/rus.png"
rus=$(python3 "$here/pixels.py" "$E2E_DIR/rus.png" $region)
echo "Rus: $rus"
grep -q "blue=none" <<<"$rus" && e2e_fail "no blue after the pass in mode Rus"
blue_first=$(grep -oP 'blue=\K\d+' <<<"$rus")
red_last=$(grep -oP 'red=\d+-\K\d+' <<<"$rus")
[ "$blue_first" -gt "$red_last" ] || e2e_fail "blue on the Latin line ($blue_first vs $red_last)"

echo "PASS: Latin look-alikes red on screen in mode Eng, Cyrillic ones blue in mode Rus, each on its own line"
