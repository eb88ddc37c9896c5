#!/usr/bin/env bash
# The real glimt and its real file dialogs on an X server: a text saved with the second type
# through "Сохранить как ..." by typing a name and pressing Enter, opened again through "Открыть",
# and the question before closing with unsaved changes, where No keeps the window.
source "$(dirname "$0")/lib.sh"

e2e_start
e2e_glimt "$1"

# Opens "Файл" by its title in the menu bar and walks down to the entry.
file_menu() {
    e2e_click "$E2E_WINDOW" 25 8
    sleep 0.3
    local i
    for ((i = 0; i < $1; i++)); do xdotool key Down; done
    xdotool key Return
}

# In Qt's file dialog the name box has the focus; Tab reaches the type box, where Up picks the
# first type and Down the second; Shift+Tab goes back to the name.
dialog_type_name() {
    e2e_wait_window "$1"
    sleep 0.5
    if [ "$2" = 2 ]; then
        xdotool key Tab Down shift+Tab
    else
        xdotool key Tab Up shift+Tab
    fi
    xdotool key ctrl+a
    xdotool type --delay 30 "$3"
    xdotool key Return
    sleep 0.7
}

xdotool type --delay 30 "Cat text"
file_menu 3 # Сохранить как ...
dialog_type_name '^Save As$' 2 doc
[ -f "$E2E_DIR/doc.rtf" ] || e2e_fail "no doc.rtf after saving with the second type: $(ls "$E2E_DIR")"
[ "$(cat "$E2E_DIR/doc.rtf")" = "Cat text" ] || e2e_fail "doc.rtf holds '$(cat "$E2E_DIR/doc.rtf")'"

# Change the text, then open the saved file: the question comes first, Enter answers Yes.
xdotool type --delay 30 " more"
file_menu 1 # Открыть
e2e_wait_window '^Подтвердите открытие$'
xdotool key Return
dialog_type_name '^Open$' 2 doc.rtf

# What came back is written out again under the first type (the dialog opens on the type of the
# last save) and compared byte for byte.
file_menu 3
dialog_type_name '^Save As$' 1 copy
cmp -s "$E2E_DIR/doc.rtf" "$E2E_DIR/copy.txt" || e2e_fail "the reopened text differs: '$(cat "$E2E_DIR/copy.txt")'"

# Unsaved changes, then the close box's key: No keeps the window.
xdotool type --delay 30 "!"
xdotool windowactivate --sync "$E2E_WINDOW"; xdotool key alt+F4
e2e_wait_window '^Подтвердите завершение работы$'
xdotool key Tab space
sleep 0.7
kill -0 "$E2E_GLIMT" 2>/dev/null || e2e_fail "the program ended although the answer was No"
xdotool search --onlyvisible --name '^Glimt$' >/dev/null || e2e_fail "the main window is gone"

# Asked again and answered Yes, the program ends.
xdotool windowactivate --sync "$E2E_WINDOW"; xdotool key alt+F4
e2e_wait_window '^Подтвердите завершение работы$'
xdotool key Return
for _ in $(seq 50); do kill -0 "$E2E_GLIMT" 2>/dev/null || break; sleep 0.1; done
kill -0 "$E2E_GLIMT" 2>/dev/null && e2e_fail "the program is still running after Yes"

echo "PASS: saved with the second type, opened again with the same text, No to the close question keeps the window"
