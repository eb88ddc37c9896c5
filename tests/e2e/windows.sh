#!/usr/bin/env bash
# The real glimt on a real X server at scale 2 on a 1280x1024 screen, where the designed places
# would put the windows partly off it: each of the three windows, frame included, lies on the
# screen when it shows.
source "$(dirname "$0")/lib.sh"
glimt=$1

e2e_start 1280x1024
export QT_SCALE_FACTOR=2

# "LEFT TOP RIGHT BOTTOM" of a window's outer rectangle, its frame included, on the screen.
outer_edges() {
    local left right top bottom x y w h
    read -r left right top bottom < <(e2e_frame "$1")
    read -r x y w h < <(e2e_geometry "$1")
    echo "$((x - left)) $((y - top)) $((x + w + right)) $((y + h + bottom))"
}

on_screen() {
    local name=$1 id=$2 l t r b
    e2e_until "$name was never framed" e2e_framed "$id"
    # The window manager may still be placing the window just after it came up.
    within() {
        read -r l t r b < <(outer_edges "$id")
        [ "$l" -ge 0 ] && [ "$t" -ge 0 ] && [ "$r" -le 1280 ] && [ "$b" -le 1024 ]
    }
    e2e_until "$name runs off the screen: $(outer_edges "$id")" within
    echo "$name: outer edges $l $t $r $b"
}

e2e_glimt "$glimt"
on_screen "the main window" "$E2E_WINDOW"

# Alt alone opens the menu bar at "Файл"; two steps right is "Сервис", Down opens it on
# "Статистика"; Left from "Файл" wraps round to "?", whose last entry is "О программе".
xdotool key --delay 100 alt Right Right Down Return
e2e_wait_active '^Статистика$'
on_screen "Statistics" "$E2E_FOUND"
xdotool key Return
e2e_wait_gone '^Статистика$'

e2e_activate "$E2E_WINDOW"
xdotool key --delay 100 alt Left Down Up Return
e2e_wait_active '^О программе$'
on_screen "About" "$E2E_FOUND"
xdotool key Return
e2e_wait_gone '^О программе$'

echo "PASS: at scale 2 on 1280x1024 the main window, Statistics and About each lie on the screen"
