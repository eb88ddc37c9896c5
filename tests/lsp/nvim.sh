#!/usr/bin/env bash
# Neovim's built-in language server client, headless, on glimt-check --lsp: once for each way
# the client can hold positions (UTF-16 by default, UTF-32 and UTF-8 when it offers them) and
# with both kinds of text sync. Usage: nvim.sh GLIMT_CHECK
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
check=$1
if ! command -v nvim >/dev/null; then
    echo "nvim is not installed (scripts/deps.sh installs it)" >&2
    exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_STATE_HOME=$work/state
export XDG_CACHE_HOME=$work/cache

failed=0
for run in ":incremental" "utf-32:incremental" "utf-8:full" "utf-16:full"; do
    offer=${run%%:*} sync=${run#*:}
    cp "$here/mixed.txt" "$work/mixed.txt"
    if GLIMT_CHECK=$check GLIMT_FILE=$work/mixed.txt GLIMT_OFFER=$offer GLIMT_SYNC=$sync \
        timeout 120 nvim --headless --clean -n -i NONE -c "luafile $here/nvim_client.lua" \
        </dev/null >"$work/out" 2>&1; then
        echo "PASS: offer '${offer:-none}', $sync sync"
    else
        echo "FAIL: offer '${offer:-none}', $sync sync"
        cat "$work/out"
        failed=1
    fi
done
exit $failed
