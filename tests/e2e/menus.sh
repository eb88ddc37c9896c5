#!/usr/bin/env bash
# The real glimt on a real X server: each menu opened on the keyboard and read back from the
# screen, where every entry is one line of text and a separator is a line with no caption; the
# keys of both desktops for the context menu and for redoing.
source "$(dirname "$0")/lib.sh"
glimt=$1

e2e_start
e2e_glimt "$glimt"

read -r wx wy ww wh < <(e2e_geometry "$E2E_WINDOW")
# Below the menu bar, over the empty editor, where the menus drop down.
region=("$wx" "$((wy + 22))" 450 180)

# Waits until the region shows as many lines of dark text as the menu has captioned entries less
# the one the keyboard highlights, light on dark, then checks that each is a whole line of text:
# a separator's "-" would be a line a few rows high.
expect_entries() {
    local name=$1 count=$2
    lines() {
        seen=$(e2e_pixels "${region[@]}")
        rows=$(grep -oP 'dark_rows=\K\S+' <<<"$seen")
        [ "$rows" != none ] && [ "$(tr , '\n' <<<"$rows" | wc -l)" -ge "$count" ]
    }
    e2e_until "the menu $name did not open with $count entries" lines
    echo "$name: dark rows $rows"
    [ "$(tr , '\n' <<<"$rows" | wc -l)" -eq "$count" ] || e2e_fail "the menu $name shows more lines than entries: $rows"
    local run
    for run in ${rows//,/ }; do
        [ $((${run#*-} - ${run%-*})) -ge 4 ] || e2e_fail "the menu $name draws a caption at a separator (rows $run)"
    done
}

# Alt alone opens the menu bar at "Файл", Down opens it, Right goes on to the next menu.
xdotool key --delay 100 alt Down
expect_entries "Файл" 3
xdotool key Right
expect_entries "Правка" 3
xdotool key Right Right
expect_entries "?" 1
xdotool key Escape Escape

blank() {
    seen=$(e2e_pixels "${region[@]}")
    [[ $seen == *dark=none* ]]
}
e2e_until "the menus did not close" blank

# The editor's context menu, opened from the keyboard: by the Menu key, and by Shift+F10 as on
# both desktops. Opened so, no entry is highlighted.
for key in Menu shift+F10; do
    # A click in the editor gives it the keyboard again: keys sent while a closing menu still
    # held the keyboard's grab would be lost with it.
    e2e_click "$E2E_WINDOW" 200 100
    xdotool key "$key"
    expect_entries "context menu by $key" 5
    xdotool key Escape
    e2e_until "the context menu did not close" blank
done

# Ctrl+Y redoes what Ctrl+Z undid, as Ctrl+Shift+Z does.
written() { ! blank; }
e2e_click "$E2E_WINDOW" 200 100
for redo in ctrl+y ctrl+shift+z; do
    xdotool type --delay 30 "Cat"
    e2e_until "the typed text did not arrive" written
    xdotool key ctrl+z
    e2e_until "Ctrl+Z did not undo the typing" blank
    xdotool key "$redo"
    e2e_until "$redo did not redo the typing" written
    xdotool key ctrl+z
    e2e_until "Ctrl+Z did not undo the typing" blank
done

echo "PASS: every menu shows its entries as lines of text and its separators without a caption; Shift+F10 opens the context menu and Ctrl+Y redoes"
