#!/usr/bin/env bash
# Builds the release build and times a large document end to end on a virtual X display
# (bench/large_document): open, the pass in each mode, key presses, select all and copy, save,
# Statistics, memory held and at its peak, each beside its baseline from the same run, on the
# same text in UTF-8 as bench/side_by_side.sh gives the other editors; then, in the same run,
# bench/side_by_side.sh on the same sizes (GLIMT_LARGE_SIDE=0 leaves it out). Prints Markdown.
# Usage: large.sh [SIZE_MIB...]   (10 100 1024 by default); GLIMT_BUILD_DIR as for bench.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

dir=${GLIMT_BUILD_DIR:-build}
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(10 100 1024)
cmake --preset default -B "$dir" >/dev/null
cmake --build "$dir" -j "${GLIMT_JOBS:-4}" --target large_document >/dev/null

work=$(mktemp -d)
. scripts/xvfb-display.sh
xvfb_display_start "$work/xvfb.log" || { echo "no X display could be started" >&2; exit 1; }
trap 'kill "$XVFB_PID" 2>/dev/null || true; rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR=$work/run
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

echo "| Operation | Glimt | Baseline | Baseline figure | Ratio | Target |"
echo "|---|---|---|---|---|---|"
for mib in "${sizes[@]}"; do
    echo "| **$mib MiB** | | | | | |"
    "$dir/bench/large_document" $((mib * 1048576)) "$work" utf8
    rm -f "$work"/*.txt
done

if [ "${GLIMT_LARGE_SIDE:-1}" != 0 ]; then
    echo
    bash bench/side_by_side.sh "${sizes[@]}"
fi
