#!/usr/bin/env bash
# The real glimt and its real file dialogs on an X server: a text saved with the second type
# through "Сохранить как ..." by typing a name and pressing Enter, opened again through "Открыть",
# and the question before closing with unsaved changes, where No keeps the window.
source "$(dirname "$0")/lib.sh"

e2e_start
e2e_glimt "$1"

# In Qt's file dialog the name box has the focus; Tab reaches the type box, where Up picks the
# first type and Down the second; Shift+Tab goes back to the name.
dialog_type_name() {
    e2e_wait_active "$1"
    if [ "$2" = 2 ]; then
        xdotool key Tab Down shift+Tab
    else
        xdotool key Tab Up shift+Tab
    fi
    xdotool key ctrl+a
    xdotool type --delay 30 "$3"
    xdotool key Return
    e2e_wait_gone "$1"
}

holds() { [ -f "$1" ] && [ "$(cat "$1")" = "$2" ]; }

xdotool type --delay 30 "Cat text"
e2e_file_menu 3 # Сохранить как ...
dialog_type_name '^Сохранить как$' 2 doc
e2e_until "no doc.rtf holding the text after saving with the second type: $(ls "$E2E_DIR")" \
    holds "$E2E_DIR/doc.rtf" "Cat text"

# Change the text, then open the saved file: the question comes first, Enter answers Yes.
xdotool type --delay 30 " more"
e2e_file_menu 1 # Открыть
e2e_wait_active '^Подтвердите открытие$'
xdotool key Return
dialog_type_name '^Открыть$' 2 doc.rtf

# What came back is written out again under the first type (the dialog opens on the type of the
# last save) and compared byte for byte.
e2e_file_menu 3
dialog_type_name '^Сохранить как$' 1 copy
same() { [ -f "$E2E_DIR/copy.txt" ] && cmp -s "$E2E_DIR/doc.rtf" "$E2E_DIR/copy.txt"; }
e2e_until "the reopened text differs: '$(cat "$E2E_DIR/copy.txt" 2>/dev/null)'" same

# Unsaved changes, then the close box's key: No keeps the window.
e2e_activate "$E2E_WINDOW"
xdotool type --delay 30 "!"
xdotool key alt+F4
e2e_wait_active '^Подтвердите завершение работы$'
xdotool key Tab space
e2e_wait_gone '^Подтвердите завершение работы$'
kill -0 "$E2E_GLIMT" 2>/dev/null || e2e_fail "the program ended although the answer was No"
xdotool search --onlyvisible --name '^Glimt$' >/dev/null || e2e_fail "the main window is gone"

# Asked again and answered Yes, the program ends.
e2e_activate "$E2E_WINDOW"
xdotool key alt+F4
e2e_wait_active '^Подтвердите завершение работы$'
xdotool key Return
e2e_until "the program is still running after Yes" e2e_process_gone "$E2E_GLIMT"

echo "PASS: saved with the second type, opened again with the same text, No to the close question keeps the window"
