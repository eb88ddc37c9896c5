#!/usr/bin/env bash
# glimt-check's text output read by Vim's quickfix, as the man page tells: with the errorformat
# "%f:%l:%v: %m" (columns in characters) and with "%f:%l:%c: %m" over --column=byte, Vim must
# land on the very letter each finding names, in UTF-8 and in code page 1251 files with Cyrillic
# before the letter. Vim reads the code page file as code page 1251 and keeps its own buffer in
# UTF-8.
#
# usage: vim_errorformat.sh BUILD_DIR
set -euo pipefail

build=$(cd "$1" && pwd)
check=$build/cli/glimt-check
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
vim=$(command -v vim.basic || command -v vim || true)
if [ -z "$vim" ]; then
    echo "SKIP: Vim is not installed (Debian's vim)"
    exit 0
fi

work=$(mktemp -d /tmp/glimt-vim.XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work"
printf 'Я пью мoлоко с утра.\nА это мoре и ещё одно мoре.\nI sеe the sea.\n' >utf8.txt
printf 'Ещё мoлоко в файле.\r\nИ тут мoре.\r\n' | iconv -f UTF-8 -t CP1251 >cp1251.txt

# What each finding names: file, line and letter, from the JSON Lines.
{ "$check" --format=json utf8.txt cp1251.txt || true; } | python3 -c '
import json, sys
for line in sys.stdin:
    o = json.loads(line)
    print(o["path"], o["line"], o["letter"], sep=":")' >expected.txt
[ "$(wc -l <expected.txt)" -eq 6 ] || fail "expected 6 findings: $(cat expected.txt)"

cat >land.vim <<'VIM'
set nocompatible hidden encoding=utf-8 fileencodings=ucs-bom,utf-8,cp1251
let &errorformat = $EFM
cfile errors.txt
let s:out = []
for s:i in range(1, len(getqflist()))
    silent execute 'cc' s:i
    call add(s:out, expand('%') . ':' . line('.') . ':' . strcharpart(getline('.'), charcol('.') - 1, 1))
endfor
call writefile(s:out, 'landed.txt')
qall!
VIM

for way in "char:%f:%l:%v: %m" "byte:%f:%l:%c: %m"; do
    unit=${way%%:*}
    efm=${way#*:}
    status=0
    "$check" --column="$unit" utf8.txt cp1251.txt >errors.txt || status=$?
    [ "$status" -eq 1 ] || fail "glimt-check --column=$unit: exit $status"
    rm -f landed.txt
    EFM=$efm timeout 60 "$vim" -u NONE -i NONE -N -n -es -S land.vim </dev/null >/dev/null 2>&1 || true
    [ -f landed.txt ] || fail "Vim wrote nothing with errorformat $efm"
    diff expected.txt landed.txt >&2 || fail "Vim with errorformat '$efm' over --column=$unit landed elsewhere"
    echo "Vim, errorformat '$efm', --column=$unit: $(wc -l <landed.txt) findings, each on its letter"
done
echo PASS
