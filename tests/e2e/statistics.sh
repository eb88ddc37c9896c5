#!/usr/bin/env bash
# The real glimt on a real X server, at scale 1 and 2: the Statistics window opened from the
# menu on the keyboard, each caption read back from the screen whole, down to its closing " - ",
# with its figure after it; keypad Enter on "Закрыть" takes the window away.
source "$(dirname "$0")/lib.sh"
glimt=$1
here=$(dirname "$0")

# Large enough for the windows at their designed places at scale 2.
e2e_start 2560x1600

# The figure is the last run of dark columns in the label's row, the caption's closing hyphen the
# one before it: a few rows high, where a letter cut off by the figure's label would be taller.
check_row() {
    local name=$1 x=$2 y=$3 w=$4 h=$5 runs
    runs=$(python3 "$here/pixels.py" "$E2E_DIR/statistics.png" "$x" "$y" "$w" "$h" | grep -oP 'dark_columns=\K\S+')
    echo "$name: dark columns $runs"
    local -a cols=(${runs//,/ })
    [ ${#cols[@]} -ge 3 ] || e2e_fail "$name: no caption and figure in its row"
    local figure=${cols[-1]} hyphen=${cols[-2]}
    local hyphen_rows
    hyphen_rows=$(python3 "$here/pixels.py" "$E2E_DIR/statistics.png" $((x + ${hyphen%-*})) "$y" \
        $((${hyphen#*-} - ${hyphen%-*} + 1)) "$h" | grep -oP 'dark_rows=\K\S+')
    echo "$name: the mark before the figure covers rows $hyphen_rows"
    [[ $hyphen_rows =~ ^[0-9]+-[0-9]+$ ]] || e2e_fail "$name: the mark before the figure is not one stroke ($hyphen_rows)"
    local top=${hyphen_rows%-*} bottom=${hyphen_rows#*-}
    [ $((bottom - top)) -le $((2 * scale)) ] || e2e_fail "$name: the caption is cut off before its closing hyphen"
    [ $((${figure%-*} - ${hyphen#*-})) -ge $((2 * scale)) ] || e2e_fail "$name: the figure runs into the caption"
}

for scale in 1 2; do
    export QT_SCALE_FACTOR=$scale
    e2e_glimt "$glimt"
    xdotool type --delay 30 "Cat text"
    # Alt alone opens the menu bar at "Файл"; two steps right is "Сервис", Down opens it on
    # "Статистика".
    xdotool key --delay 100 alt Right Right Down Return
    e2e_wait_active '^Статистика$'
    statistics=$E2E_FOUND
    read -r sx sy sw sh < <(e2e_geometry "$statistics")
    echo "scale $scale: Statistics client area at $sx,$sy, $sw x $sh"
    # GroupBox1 at 8,11 of the client area; its labels' rows at 16 and 32 in it, 13 high.
    # Two words of three and four letters: 2 words, 8 - 2 - 1 = 5.
    painted() {
        e2e_shot "$E2E_DIR/statistics.png"
        local words
        words=$(python3 "$here/pixels.py" "$E2E_DIR/statistics.png" $((sx + 19 * scale)) \
            $((sy + 24 * scale)) $((290 * scale)) $((13 * scale)))
        [[ $words != *dark=none* ]]
    }
    e2e_until "the Statistics window was never painted" painted
    check_row "Количество слов" $((sx + 19 * scale)) $((sy + 24 * scale)) $((290 * scale)) $((13 * scale))
    check_row "Количество символов без пробелов" $((sx + 19 * scale)) $((sy + 40 * scale)) $((290 * scale)) $((13 * scale))
    # "Закрыть" has the focus: the keypad's Enter presses it.
    xdotool key KP_Enter
    e2e_wait_gone '^Статистика$'
    kill "$E2E_GLIMT"
    e2e_until "glimt did not end" e2e_process_gone "$E2E_GLIMT"
    e2e_wait_gone '^Glimt$'
done

echo "PASS: both captions whole with their figures after them at scale 1 and 2, and keypad Enter closed the window"
