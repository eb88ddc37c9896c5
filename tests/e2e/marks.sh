#!/usr/bin/env bash
# The real glimt on a real X server with the desktop's accessibility bus, read as a screen reader
# reads it: in a Russian text with one Latin letter, that word alone is marked, on the screen
# and over AT-SPI (invalid:spelling); the tooltip names the letter; the context menu's fix
# changes only that letter and Ctrl+Z brings it back; over an unmarked word the menu is as
# designed. Then a pasted emoji in a code page document: the save asks, No writes "?", Yes UTF-8.
source "$(dirname "$0")/lib.sh"
glimt=$1

e2e_start
e2e_atspi_start

atspi() { /usr/bin/python3 "$E2E_HERE/atspi.py" "$@"; }
# (The shell drops the last line break of what a command prints.)
has() { [ "$(atspi "$1")" = "${2%$'\n'}" ]; }

# "Мы пьём мoлоко и чай." with a Latin "o" in "мoлоко", characters 8 to 13.
text=$'Мы пьём мoлоко и чай.\nВсё хорошо.\n'
printf '%s' "${text//$'\n'/$'\r\n'}" | iconv -f UTF-8 -t CP1251 >"$E2E_DIR/milk.txt"
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 e2e_glimt "$glimt" milk.txt
e2e_until "the text never came over AT-SPI: '$(atspi text)'" has text "$text"
e2e_until "not one mark on the word: '$(atspi marks)'" has marks "8-14"

# On the screen: wavy underline pixels (RGB 0, 128, 0) under that word and nowhere else.
read -r fx fy _ fh < <(atspi extents 8)
read -r lx _ lw _ < <(atspi extents 13)
read -r wx wy ww wh < <(e2e_geometry "$E2E_WINDOW")
underline() {
    e2e_shot "$E2E_DIR/shot.png"
    found=$(convert "$E2E_DIR/shot.png" -crop "${ww}x$((wh - 100))+$wx+$wy" +repage txt:- |
        awk -F'[,: ]+' '/#008000/ {print $1 + '"$wx"', $2 + '"$wy"'}' |
        awk 'NR == 1 {x0 = x1 = $1; y0 = y1 = $2} {if ($1 < x0) x0 = $1; if ($1 > x1) x1 = $1;
             if ($2 < y0) y0 = $2; if ($2 > y1) y1 = $2} END {if (NR) print x0, x1, y0, y1}')
    [ -n "$found" ]
}
e2e_until "no underline on the screen" underline
read -r ux0 ux1 uy0 uy1 <<<"$found"
[ "$ux0" -ge "$fx" ] && [ "$ux1" -le $((lx + lw)) ] && [ "$uy0" -ge "$fy" ] && [ "$uy1" -le $((fy + fh + 4)) ] ||
    e2e_fail "the underline ($found) is not under the word (x $fx to $((lx + lw)), y from $fy)"
[ $((ux1 - ux0)) -ge $(((lx + lw - fx) * 3 / 4)) ] || e2e_fail "the underline ($found) does not span the word"

# The tooltip over the word.
read -r cx cy cw ch < <(atspi extents 10)
e2e_pointer_to $((cx + cw / 2)) $((cy + ch / 2))
tip='Латинская "o" (U+006F) в русском слове "мoлоко" → "молоко"'
e2e_until "no tooltip over the word: '$(atspi tooltip 2>/dev/null)'" has tooltip "$tip"

# The context menu is a popup, which Qt does not list among the windows it shows over AT-SPI: it
# is read on the screen, where each captioned entry is one line of dark text (the captions
# themselves are the window test's matter).
rows=""
menu_rows() {
    local seen
    # Right of and below the pointer, where the menu drops down, its top edge left out.
    seen=$(e2e_pixels $((px + 20)) $((py + 3)) 150 165)
    rows=$(grep -oP 'dark_rows=\K\S+' <<<"$seen")
    [ "$rows" != none ] && [ "$(tr , '\n' <<<"$rows" | wc -l)" -eq "$1" ]
}
menu_at() {
    read -r mx my cw ch < <(atspi extents "$1")
    px=$((mx + cw / 2)) py=$((my + ch / 2))
    e2e_pointer_to "$px" "$py"
    xdotool click 3
    e2e_until "the context menu over character $1 did not show $2 entries" menu_rows "$2"
}
# Over an unmarked word ("чай"), the menu as designed: five entries.
e2e_click "$E2E_WINDOW" 300 120
menu_at 18 5
xdotool key Escape
e2e_until "the context menu did not close" eval '! menu_rows 5'

# Over the marked word, its two fixes above the designed entries; the first changes the one
# letter.
e2e_click "$E2E_WINDOW" 300 120
menu_at 10 7
xdotool key Down Return
fixed=$'Мы пьём молоко и чай.\nВсё хорошо.\n'
e2e_until "the fix did not change only the letter: '$(atspi text)'" has text "$fixed"
e2e_until "the fixed word is still marked: '$(atspi marks)'" has marks ""
e2e_click "$E2E_WINDOW" 300 120
xdotool key ctrl+z
e2e_until "Ctrl+Z did not bring the letter back: '$(atspi text)'" has text "$text"
e2e_until "the word is not marked again after Ctrl+Z: '$(atspi marks)'" has marks "8-14"

# Leaves the document unchanged: closing asks nothing.
e2e_activate "$E2E_WINDOW"
xdotool key ctrl+z
kill "$E2E_GLIMT"
e2e_until "glimt did not end" e2e_process_gone "$E2E_GLIMT"

# ---- an emoji pasted into a code page document ----
printf 'x\r\n' >"$E2E_DIR/plain.txt"
e2e_glimt "$glimt" plain.txt
printf '\xf0\x9f\x98\x80' | xclip -selection clipboard -i
e2e_click "$E2E_WINDOW" 300 120
xdotool key ctrl+End ctrl+v

# "Сохранить", its dialog cancelled: the document's own file, after the question.
save_answering() {
    e2e_activate "$E2E_WINDOW"
    e2e_click "$E2E_WINDOW" 25 8
    xdotool key Down Down Return
    e2e_wait_active '^Сохранить как$'
    xdotool key Escape
    e2e_wait_gone '^Сохранить как$'
    e2e_wait_active '^Подтвердите сохранение$'
    xdotool key "$@"
    e2e_wait_gone '^Подтвердите сохранение$'
}
holds() { [ "$(od -An -tx1 "$E2E_DIR/plain.txt" | tr -d ' \n')" = "$1" ]; }
save_answering Tab space # No
e2e_until "No did not write a \"?\": $(od -An -tx1 "$E2E_DIR/plain.txt")" holds 780d0a3f
save_answering Return # Yes
e2e_until "Yes did not write UTF-8: $(od -An -tx1 "$E2E_DIR/plain.txt")" holds 780d0af09f9880

echo "PASS: one mark on the word with the Latin letter, on the screen and over AT-SPI; its tooltip; the menu's fix of that letter alone, undone by Ctrl+Z; the designed menu elsewhere; the save question for an emoji, No writing \"?\" and Yes UTF-8"
