#!/usr/bin/env bash
# Builds Glimt's release build and runs the performance suite: its progress goes to the error
# stream, the table of figures (Markdown) to the output, and the same figures as JSON to
# <build>/bench/results.json. The tests never run it.
# Usage: bench.sh [benchmark flags]; GLIMT_BUILD_DIR picks another build folder than build/,
# configured with the same preset.
set -euo pipefail
cd "$(dirname "$0")/.."

dir=${GLIMT_BUILD_DIR:-build}
cmake --preset default -B "$dir" >/dev/null
cmake --build "$dir" -j "${GLIMT_JOBS:-$(nproc)}" >/dev/null
QT_QPA_PLATFORM=offscreen "$dir/bench/glimt_bench" --json="$dir/bench/results.json" "$@"
echo >&2 "JSON: $dir/bench/results.json"
