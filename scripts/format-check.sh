#!/usr/bin/env bash
# Fails when a C++ source of the tree is not laid out as .clang-format says, naming the places.
# Debian's clang-format (14) is the reference: another version may lay out a few lines otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
else
    mapfile -t files < <(find app bench core files forms fuzz platform tests cli \
        \( -name '*.cpp' -o -name '*.h' \) -print 2>/dev/null | sort)
fi
clang-format --dry-run -Werror "${files[@]}"
echo "format: ${#files[@]} files clean"
