#!/usr/bin/env bash
# Builds the release build and runs glimt-check's benchmarks: the progress goes to the error
# stream, the table of figures (Markdown) to the output. The tests never run it; it takes about
# half a minute and leaves nothing behind.
# Usage: bench-check.sh [benchmark flags]; GLIMT_BUILD_DIR picks another build folder than build/.
set -euo pipefail
cd "$(dirname "$0")/.."

dir=${GLIMT_BUILD_DIR:-build}
cmake --preset default -B "$dir" >/dev/null
cmake --build "$dir" -j "${GLIMT_JOBS:-$(nproc)}" >/dev/null
"$dir/bench/glimt_check_bench" "$@"
# The language server while a user types in a large document (a few seconds).
"$dir/bench/glimt_lsp_bench"
