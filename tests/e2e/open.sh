#!/usr/bin/env bash
# The real glimt on a real X server, opening the file named on its command line as "Открыть"
# does: a file that is there opens unmodified, one that is not brings the error box over the
# window, which stays.
source "$(dirname "$0")/lib.sh"
glimt=$1

e2e_start
printf 'Cat\r\nCat\r\nCat\r\nCat\r\nCat\r\nCat\r\n' >"$E2E_DIR/six.txt"

# An unmodified document: closing asks nothing and the program ends.
closes_unasked() {
    e2e_activate "$E2E_WINDOW"
    xdotool key alt+F4
    e2e_until "the program did not end without a question: $1" e2e_process_gone "$E2E_GLIMT"
}

# --version and --help answer on the standard output and end there, as Qt's parser has them.
version=$("$glimt" --version 2>/dev/null) || e2e_fail "--version failed"
[ "$version" = "Glimt 0.1.2" ] || e2e_fail "--version printed '$version'"
"$glimt" --help 2>/dev/null | grep -q '\[файл\]' || e2e_fail "--help does not name the file argument"
"$glimt" one.txt two.txt 2>/dev/null && e2e_fail "two files were taken"
# The same without any display: the answer needs no window system.
for ask in --version --help; do
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$glimt" $ask >"$E2E_DIR/answer" 2>&1 ||
        e2e_fail "$ask without a display: exit $?: $(cat "$E2E_DIR/answer")"
done
grep -qx 'Glimt 0.1.2' <(env -u DISPLAY -u WAYLAND_DISPLAY "$glimt" --version) ||
    e2e_fail "--version without a display printed something else"

# glimt FILE: the file's six lines, and the document unmodified.
e2e_glimt "$glimt" six.txt
e2e_until "the file named on the command line is not shown (lines: $(e2e_editor_lines))" e2e_shows_lines 6
# The window's class is the one the menu entry names (StartupWMClass), so that the desktop
# ties the window to its entry.
wm_class=$(xprop -id "$E2E_WINDOW" WM_CLASS)
startup=$(sed -n 's/^StartupWMClass=//p' "$(dirname "$0")/../../resources/desktop/org.example.Glimt.desktop")
[ -n "$startup" ] || e2e_fail "the desktop entry names no StartupWMClass"
[[ $wm_class == *", \"$startup\"" ]] || e2e_fail "WM_CLASS is $wm_class, the menu entry says $startup"
closes_unasked "after opening from the command line"

# glimt FILE whose name is not UTF-8 ("Привет.txt" in code page 1251, as an old archive has it).
cp1251_name=$(printf '\xcf\xf0\xe8\xe2\xe5\xf2.txt')
printf 'Cat\r\nCat\r\nCat\r\nCat\r\n' >"$E2E_DIR/$cp1251_name"
e2e_glimt "$glimt" "$cp1251_name"
e2e_until "the file with a code page 1251 name is not shown (lines: $(e2e_editor_lines))" e2e_shows_lines 4
closes_unasked "after opening a file whose name is not UTF-8"

# glimt MISSING: the error box comes up over the main window, which stays when it is answered.
# The error box takes the keyboard as soon as it is up, perhaps before the main window had it.
E2E_NO_ACTIVATE=1 e2e_glimt "$glimt" missing.txt
error_box() {
    local id
    for id in $(xdotool search --onlyvisible --name '^Glimt$' 2>/dev/null || true); do
        [ "$id" != "$E2E_WINDOW" ] && [ "$(e2e_window_type "$id")" = dialog ] && E2E_FOUND=$id && return 0
    done
    return 1
}
e2e_until "no error box for a file that is not there" error_box
box=$E2E_FOUND
e2e_until "the error box never became active" e2e_is_active "$box"
xdotool key Return
e2e_until "the error box stayed up" eval '! xwininfo -id "$box" 2>/dev/null | grep -q IsViewable'
kill -0 "$E2E_GLIMT" 2>/dev/null || e2e_fail "glimt ended after the error box"
e2e_find_main_window || e2e_fail "the main window went away with the error box"

echo "PASS: a file named on the command line opened unmodified, a name in code page 1251 too; a missing one brought the error box over the window, which stayed"
