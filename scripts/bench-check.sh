#!/usr/bin/env bash
# Builds the release build and runs glimt-check's benchmarks: the progress goes to the error
# stream, the table of figures (Markdown) to the output. The tests never run it; it takes about
# two minutes and leaves nothing behind. The peers rg and grep -P are given the same pattern on the
# same files (scripts/deps.sh installs ripgrep).
# Usage: bench-check.sh [benchmark flags]; GLIMT_BUILD_DIR picks another build folder than build/.
set -euo pipefail
cd "$(dirname "$0")/.."

dir=${GLIMT_BUILD_DIR:-build}
for peer in rg grep; do
    command -v "$peer" >/dev/null || {
        echo "bench-check.sh: $peer is missing (scripts/deps.sh installs it)" >&2
        exit 1
    }
done
cmake --preset default -B "$dir" >/dev/null
cmake --build "$dir" -j "${GLIMT_JOBS:-$(nproc)}" >/dev/null
"$dir/bench/glimt_check_bench" "$@"
# The language server while a user types in a large document (a few seconds).
"$dir/bench/glimt_lsp_bench"
