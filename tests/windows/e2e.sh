#!/usr/bin/env bash
# The Windows folder under Wine on a virtual X display: glimt.exe's window comes up, a mixed text
# typed into it is coloured after "Выделить" in each mode (read from the screen), a code page 1251
# file is opened and saved again through the dialogs byte for byte; glimt-check.exe gives the same
# output as the Linux build on the same files; a command line glimt.exe cannot take is refused with
# status 2; the installer installs and the uninstaller removes.
# Usage: e2e.sh BUILD-FOLDER LINUX-GLIMT-CHECK (run by scripts/windows/test.sh, which prepares
# Wine).
source "$(dirname "$0")/../e2e/lib.sh"
build=$(realpath "$1")
linux_check=$(realpath "$2")
run=$(realpath "$(dirname "$0")/../../scripts/windows/wine-run.sh")
dist=$build/Glimt

# ---- glimt-check.exe against the Linux build ---------------------------------------------------
check=$E2E_DIR/check
mkdir -p "$check/folder/sub"
words=$E2E_HERE/../../fuzz/corpus/words
cp "$words/utf8-mixed" "$check/utf8.txt"
cp "$words/cp1251-mixed" "$check/cp1251.txt"
cp "$words/utf16le-mixed" "$check/utf16le.txt"
cp "$words/utf16be-mixed" "$check/utf16be.txt"
cp "$words/sentences-utf8" "$check/folder/sentences.txt"
# A real Russian text (man-db's Russian manual page) in code page 1251, with a Latin "o" planted.
manual=/usr/share/man/ru/man1/apropos.1.gz
[ -f "$manual" ] || e2e_fail "no $manual (man-db's Russian manual page) to check with"
zcat "$manual" | grep -v '^\.' | sed -n '1,60p' |
    sed 's/молоко/мoлоко/; 1s/^/Я пью мoлоко и читаю. /' | iconv -c -f UTF-8 -t CP1251 |
    sed 's/$/\r/' >"$check/folder/sub/manual.txt"
cp "$check/utf8.txt" "$check/folder/sub/Тест.TXT"
# What writes cut short leave beside a document, on either system: both builds warn of each.
echo half >"$check/folder/~glimt-00c0ffee12ab.tmp"
echo half >"$check/folder/sub/.glimt-Ab12Cd"
compared=0
# The names a walk of -r makes are joined with the system's separator: in the paths alone (a
# text line's name before its first colon, a warning's after "warning: ", a JSON line's "path"),
# backslashes become slashes.
separators() {
    python3 -c '
import json, sys
for line in sys.stdin.read().split("\n"):
    if line.startswith("{"):
        d = json.loads(line)
        d["path"] = d["path"].replace("\\", "/")
        line = json.dumps(d, ensure_ascii=False, separators=(",", ":"))
    elif line.startswith("glimt-check: warning: "):
        lead, rest = line.split(": warning: ", 1)
        head, rest = rest.split(":", 1)
        line = lead + ": warning: " + head.replace("\\", "/") + ":" + rest
    elif ":" in line:
        head, rest = line.split(":", 1)
        line = head.replace("\\", "/") + ":" + rest
    print(line)'
}
# The same standard output, standard error and exit status from both builds; with WALK=1 the
# paths' separators aside.
same_output() {
    local status
    (cd "$check" && "$linux_check" "$@") >"$E2E_DIR/linux.out" 2>&1 && status=0 || status=$?
    echo "exit $status" >>"$E2E_DIR/linux.out"
    (cd "$check" && "$run" "$dist/glimt-check.exe" "$@") >"$E2E_DIR/windows.out" 2>&1 &&
        status=0 || status=$?
    echo "exit $status" >>"$E2E_DIR/windows.out"
    if [ "${WALK:-0}" = 1 ]; then
        separators <"$E2E_DIR/linux.out" >"$E2E_DIR/linux.norm"
        separators <"$E2E_DIR/windows.out" >"$E2E_DIR/windows.norm"
        mv "$E2E_DIR/linux.norm" "$E2E_DIR/linux.out"
        mv "$E2E_DIR/windows.norm" "$E2E_DIR/windows.out"
    fi
    cmp -s "$E2E_DIR/linux.out" "$E2E_DIR/windows.out" || {
        diff "$E2E_DIR/linux.out" "$E2E_DIR/windows.out" | head -20 >&2
        e2e_fail "glimt-check $* differs between Linux and Windows"
    }
    compared=$((compared + 1))
}
for f in utf8.txt cp1251.txt utf16le.txt utf16be.txt folder/sub/manual.txt; do
    for format in text json sarif; do
        same_output "--format=$format" "$f"
    done
    same_output --diff "$f"
    same_output --mode=eng "$f"
    same_output --mode=rus "$f"
done
WALK=1 same_output -r folder
[ "$(grep -c ': left by a write that was cut short' "$E2E_DIR/windows.out")" = 2 ] ||
    e2e_fail "the walk did not warn of both leftovers: $(grep warning "$E2E_DIR/windows.out")"
WALK=1 same_output -r --format=json folder
WALK=1 same_output -j 3 -r .
# --fix through the file layer: the same bytes come out.
fixed=0
for f in utf8.txt cp1251.txt utf16le.txt utf16be.txt folder/sub/manual.txt; do
    cp "$check/$f" "$check/$f.linux"
    cp "$check/$f" "$check/$f.windows"
    (cd "$check" && "$linux_check" --fix "$f.linux" >/dev/null 2>&1) || true
    (cd "$check" && "$run" "$dist/glimt-check.exe" --fix "$f.windows" >/dev/null 2>&1) || true
    cmp -s "$check/$f.linux" "$check/$f.windows" || e2e_fail "--fix on $f wrote different bytes"
    cmp -s "$check/$f" "$check/$f.windows" || fixed=$((fixed + 1))
    rm "$check/$f.linux" "$check/$f.windows"
    compared=$((compared + 1))
done
[ "$fixed" -ge 3 ] || e2e_fail "--fix changed only $fixed of the files"
# The language server on the standard streams: a whole session read from a file, answered the
# same by both builds, the mixed word's diagnostic among the answers.
session=$E2E_DIR/session.lsp
python3 - "$session" <<'EOF'
import json, sys
messages = [
    {"id": 1, "method": "initialize", "params": {}},
    {"method": "initialized", "params": {}},
    {"method": "textDocument/didOpen", "params": {"textDocument": {
        "uri": "file:///t.txt", "languageId": "text", "version": 1, "text": "Я пью мoлоко."}}},
    {"id": 2, "method": "shutdown"},
    {"method": "exit"},
]
with open(sys.argv[1], "wb") as f:
    for m in messages:
        body = json.dumps(dict(jsonrpc="2.0", **m), ensure_ascii=False).encode()
        f.write(b"Content-Length: %d\r\n\r\n" % len(body) + body)
EOF
status=0
"$linux_check" --lsp <"$session" >"$E2E_DIR/linux.lsp" 2>&1 || status=$?
printf "\nexit %s\n" "$status" >>"$E2E_DIR/linux.lsp"
status=0
"$run" "$dist/glimt-check.exe" --lsp <"$session" >"$E2E_DIR/windows.lsp" 2>&1 || status=$?
printf "\nexit %s\n" "$status" >>"$E2E_DIR/windows.lsp"
cmp -s "$E2E_DIR/linux.lsp" "$E2E_DIR/windows.lsp" || {
    diff "$E2E_DIR/linux.lsp" "$E2E_DIR/windows.lsp" | head -20 >&2
    e2e_fail "glimt-check --lsp answered differently on Linux and Windows"
}
grep -q 'publishDiagnostics.*мoлоко' "$E2E_DIR/windows.lsp" && grep -qx 'exit 0' "$E2E_DIR/windows.lsp" ||
    e2e_fail "glimt-check.exe --lsp: $(head -c 400 "$E2E_DIR/windows.lsp")"
compared=$((compared + 1))
# Names from the command line in UTF-16: a Cyrillic one is found.
out=$(cd "$check/folder/sub" && "$run" "$dist/glimt-check.exe" "Тест.TXT" 2>&1) || true
[[ $out == Тест.TXT:* ]] || e2e_fail "glimt-check.exe did not read the Cyrillic name: $out"
echo "glimt-check: $compared runs the same on Linux and Windows"


# ---- glimt.exe's command line ----------------------------------------------------------------------
# The display Wine's services already run on, when scripts/windows/test.sh made one.
[ "${GLIMT_E2E_SHARED_DISPLAY:-0}" = 1 ] || e2e_start
# One it cannot take: the reason on the standard error and status 2, as on Linux, no main window.
status=0
"$run" "$dist/glimt.exe" --bogus >"$E2E_DIR/refused.out" 2>"$E2E_DIR/refused.err" || status=$?
[ "$status" = 2 ] || e2e_fail "glimt.exe --bogus: status $status: $(cat "$E2E_DIR/refused.err")"
# In UTF-8, as glimt-check writes: no "?" for a letter the narrow code page lacks.
grep -q '^Glimt: [^?]*bogus' "$E2E_DIR/refused.err" ||
    e2e_fail "glimt.exe --bogus said: $(cat "$E2E_DIR/refused.err")"
# Started as from Explorer, with no standard streams: the reason in a message box, whose Enter
# ends the program with status 2 all the same.
rm -f "$E2E_DIR/boxed.status"
("$run" start /wait /unix "$dist/glimt.exe" --bogus </dev/null >/dev/null 2>&1 &&
    echo 0 >"$E2E_DIR/boxed.status" || echo $? >"$E2E_DIR/boxed.status") &
e2e_wait_active '^Glimt$'
xdotool key Return
e2e_until "glimt.exe --bogus did not end after its message box" test -s "$E2E_DIR/boxed.status"
[ "$(cat "$E2E_DIR/boxed.status")" = 2 ] ||
    e2e_fail "glimt.exe --bogus from Explorer: status $(cat "$E2E_DIR/boxed.status")"
echo "command line: $(tr -d '\r' <"$E2E_DIR/refused.err"), and in a message box without streams"

# ---- the window ---------------------------------------------------------------------------------
cp "$check/folder/sub/manual.txt" "$E2E_DIR/manual.txt"
e2e_glimt "$run" "$dist/glimt.exe"

e2e_colours_both_ways 40
echo "window: Eng $E2E_ENG; Rus $E2E_RUS"

# ---- a code page file through the dialogs -------------------------------------------------------
dialog_name() {
    e2e_wait_active "$1"
    xdotool key ctrl+a
    xdotool type --delay 30 "$2"
    xdotool key Return
    e2e_wait_gone "$1"
}
e2e_file_menu 1 # Открыть
e2e_wait_active '^Подтвердите открытие$'
xdotool key Return
dialog_name '^Открыть$' 'manual.txt'
e2e_file_menu 3 # Сохранить как ...
dialog_name '^Сохранить как$' 'copy.txt'
same() { [ -f "$E2E_DIR/copy.txt" ] && cmp -s "$E2E_DIR/manual.txt" "$E2E_DIR/copy.txt"; }
e2e_until "the code page file saved again differs: $(cmp "$E2E_DIR/manual.txt" "$E2E_DIR/copy.txt" 2>&1)" same
echo "dialogs: a code page 1251 file of $(stat -c %s "$E2E_DIR/manual.txt") bytes opened and saved byte for byte"
e2e_activate "$E2E_WINDOW"
xdotool key alt+F4
e2e_until "glimt.exe is still running" e2e_process_gone "$E2E_GLIMT"

# ---- the installer --------------------------------------------------------------------------------
setup=$(ls "$build"/Glimt-*-setup.exe)
"$run" "$setup" /S
installed=$(winepath -u 'C:\Program Files\Glimt')
[ -f "$installed/glimt.exe" ] && [ -f "$installed/plugins/platforms/qwindows.dll" ] &&
    [ -f "$installed/translations/qtbase_ru.qm" ] || e2e_fail "the installer did not install the folder"
diff <(cd "$dist" && find . -type f | sort) <(cd "$installed" && find . -type f ! -name uninstall.exe | sort) ||
    e2e_fail "the installed folder differs from the Windows folder"
start_menu=$(winepath -u 'C:\ProgramData\Microsoft\Windows\Start Menu\Programs')
[ -f "$start_menu/Glimt.lnk" ] || e2e_fail "no Start menu entry"
reg_value() { "$run" reg query "$1" /ve 2>/dev/null | tr -d '\r' | grep -oP 'REG_SZ\s+\K.*' || true; }
command=$(reg_value 'HKLM\Software\Classes\Applications\glimt.exe\shell\open\command')
[ "$command" = '"C:\Program Files\Glimt\glimt.exe" "%1"' ] || e2e_fail "the open command is '$command'"
"$run" reg query 'HKLM\Software\Classes\.txt\OpenWithList\glimt.exe' >/dev/null 2>&1 ||
    e2e_fail "glimt.exe is not in the .txt files' Open with list"
"$run" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Glimt' /v UninstallString \
    >/dev/null 2>&1 || e2e_fail "no entry in the list of programs"
# The uninstaller runs from a copy of itself in the temporary folder, and the first one returns
# at once.
"$run" 'C:\Program Files\Glimt\uninstall.exe' /S
e2e_until "the uninstaller left $(ls -A "$installed" 2>/dev/null)" test ! -e "$installed"
[ ! -f "$start_menu/Glimt.lnk" ] || e2e_fail "the uninstaller left the Start menu entry"
"$run" reg query 'HKLM\Software\Classes\Applications\glimt.exe' >/dev/null 2>&1 &&
    e2e_fail "the uninstaller left the Open with entry"
echo "installer: the folder, the Start menu entry, Open with for .txt and the uninstaller"

echo "PASS: the window under Wine coloured both ways, a code page file through the dialogs byte for byte, glimt-check as on Linux, the installer and uninstaller"
