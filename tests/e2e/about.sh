#!/usr/bin/env bash
# The real glimt on a real X server: "О программе" chosen from the main menu on the keyboard,
# the emblem read back from the screen where the window's design puts it, the icon the window
# hands the window manager, and "Закрыть" taking the window away again.
source "$(dirname "$0")/lib.sh"
glimt=$1
here=$(dirname "$0")

e2e_start
e2e_glimt "$glimt"

# The menus have no access keys: Alt on its own opens the menu bar at "Файл", Left wraps round
# to "?", Down opens it on its first entry, and Up wraps round to its last, "О программе".
xdotool key --delay 150 alt Left Down Up Return
e2e_wait_active '^О программе$'
about=$E2E_FOUND
[ "$about" != "$E2E_WINDOW" ] || e2e_fail "the main window was taken for the About window"

# Transient for the main window, which window managers and compositors place it over.
transient=$(xprop -id "$about" WM_TRANSIENT_FOR | grep -oP 'window id # \K0x[0-9a-f]+' || true)
[ "$transient" = "$(printf '0x%x' "$E2E_WINDOW")" ] || e2e_fail "the About window is transient for '$transient', not the main window"

read -r ax ay aw ah < <(e2e_geometry "$about")
echo "About window: client area at $ax,$ay, $aw x $ah"
# The picture is decoded when the window first shows: wait until it is painted.
painted() {
    e2e_shot "$E2E_DIR/about.png"
    whole=$(python3 "$here/pixels.py" "$E2E_DIR/about.png" $((ax + 8)) $((ay + 8)) 105 105)
    [[ $whole != *red=none* && $whole != *blue=none* ]]
}
e2e_until "no red and blue in the picture's place" painted

# Image1: 8,8 and 105x105 in the client area; the Latin letter red on the left, the Cyrillic
# one blue on the right.
left=$(python3 "$here/pixels.py" "$E2E_DIR/about.png" $((ax + 8)) $((ay + 8)) 52 105)
right=$(python3 "$here/pixels.py" "$E2E_DIR/about.png" $((ax + 61)) $((ay + 8)) 52 105)
# The strips just outside the control, left of it and below it.
outside=$(python3 "$here/pixels.py" "$E2E_DIR/about.png" "$ax" "$ay" 8 121)
below=$(python3 "$here/pixels.py" "$E2E_DIR/about.png" "$ax" $((ay + 113)) 121 6)
echo "picture: $whole"
echo "left half: $left"
echo "right half: $right"
grep -q "red=none" <<<"$whole" && e2e_fail "no red in the picture's place"
grep -q "blue=none" <<<"$whole" && e2e_fail "no blue in the picture's place"
grep -q "red=none" <<<"$left" && e2e_fail "the red letter is not on the left"
grep -q "blue=none" <<<"$left" || e2e_fail "blue on the left half"
grep -q "blue=none" <<<"$right" && e2e_fail "the blue letter is not on the right"
grep -q "red=none" <<<"$right" || e2e_fail "red on the right half"
for strip in "$outside" "$below"; do
    grep -q "red=none blue=none" <<<"$strip" || e2e_fail "the picture spills out of its place: $strip"
done
# Scaled to fill: the letters reach down near the control's bottom edge (they end at 200 of 256).
red_last=$(grep -oP 'red=\d+-\K\d+' <<<"$whole")
[ "$red_last" -ge 75 ] || e2e_fail "the picture is not scaled to fill the control (red ends at $red_last)"

# The window manager gets the icon in every size, from the application's window icon.
# xprop cuts long properties short unless told how many bytes to show.
sizes=$(xprop -len 4000000 -id "$about" 32c _NET_WM_ICON | python3 -c '
import sys
text = sys.stdin.read()
values = [int(v) for v in text.split("=", 1)[1].replace(",", " ").split()] if "=" in text else []
sizes, i = [], 0
while i + 2 <= len(values):
    w, h = values[i], values[i + 1]
    sizes.append(f"{w}x{h}")
    i += 2 + w * h
print(" ".join(sorted(sizes, key=lambda s: int(s.split("x")[0]))))
')
echo "icon sizes: $sizes"
[ "$sizes" = "16x16 24x24 32x32 48x48 128x128 256x256" ] || e2e_fail "icon sizes: '$sizes'"

# "Закрыть" has the focus: Enter presses it.
xdotool key Return
e2e_wait_gone '^О программе$'
kill -0 "$E2E_GLIMT" 2>/dev/null || e2e_fail "glimt ended"
xdotool search --onlyvisible --name '^Glimt$' >/dev/null 2>&1 || e2e_fail "the main window went away"

echo "PASS: the About window opened from the menu with the emblem in its place, red left and blue right, the icon in six sizes, and closed with Закрыть"
