#!/usr/bin/env bash
# Emacs' eglot (Debian's elpa-eglot), in batch mode, on glimt-check --lsp. Usage: eglot.sh
# GLIMT_CHECK
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
check=$1
if ! command -v emacs >/dev/null || ! ls -d /usr/share/emacs/site-lisp/elpa/eglot-* >/dev/null 2>&1; then
    echo "emacs or eglot is not installed (scripts/deps.sh installs emacs-nox and elpa-eglot)" >&2
    exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work
cp "$here/mixed.txt" "$work/mixed.txt"
cd "$work"
GLIMT_CHECK=$check GLIMT_FILE=$work/mixed.txt timeout 120 emacs --batch -Q -l "$here/eglot_client.el" \
    </dev/null
echo "PASS: eglot"
