#!/usr/bin/env bash
# Builds Glimt's release build and runs the performance suite: its progress goes to the error
# stream, the table of figures (Markdown) to the output, and the same figures as JSON to
# build/bench/results.json. The tests never run it. Usage: bench.sh [benchmark flags]
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/build.sh release >/dev/null
QT_QPA_PLATFORM=offscreen build/bench/glimt_bench --json=build/bench/results.json "$@"
echo >&2 "JSON: build/bench/results.json"
