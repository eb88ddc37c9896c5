#!/usr/bin/env bash
# The real glimt on a real X server, a file dropped onto its editor as a file manager drops one
# (an X drag offering text/uri-list alone): the file opens as "Открыть" opens it, unmodified,
# and no address is typed into the text.
source "$(dirname "$0")/lib.sh"
glimt=$1
here=$(dirname "$0")

e2e_start
printf 'Cat\r\nCat\r\nCat\r\nCat\r\nCat\r\nCat\r\n' >"$E2E_DIR/six.txt"

e2e_glimt "$glimt"

read -r wx wy ww wh < <(e2e_geometry "$E2E_WINDOW")
/usr/bin/python3 "$here/xdnd_drop.py" $((wx + 100)) $((wy + 80)) "file://$E2E_DIR/six.txt" ||
    e2e_fail "the drop was not taken"
e2e_until "the dropped file is not shown (lines: $(e2e_editor_lines))" e2e_shows_lines 6

# Opened, not typed: the document is unmodified, so closing asks nothing and the program ends. A
# key pressed just as the drag ends can be lost while the focus comes back to the window, so
# Alt+F4 is pressed again every two seconds until the program ends or a question shows.
question_up() {
    local id
    for id in $(xdotool search --onlyvisible --pid "$E2E_GLIMT" 2>/dev/null || true); do
        [ "$id" != "$E2E_WINDOW" ] && [ "$(e2e_window_type "$id")" = dialog ] && return 0
    done
    return 1
}
next_key=0
closed_unasked() {
    e2e_process_gone "$E2E_GLIMT" && return 0
    question_up && e2e_fail "closing asked a question after the drop: the document was modified"
    if [ "$SECONDS" -ge "$next_key" ]; then
        e2e_activate "$E2E_WINDOW"
        xdotool key alt+F4
        next_key=$((SECONDS + 2))
    fi
    return 1
}
e2e_until "the program did not end after the drop" closed_unasked

echo "PASS: a file dropped onto the editor opened unmodified"
