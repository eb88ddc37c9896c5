#!/usr/bin/env bash
# Checks the sources' layout (clang-format), builds Glimt and runs every test: once in the normal
# build, once more under AddressSanitizer and UndefinedBehaviorSanitizer, then each libFuzzer
# target for a short fixed number of inputs, then the Windows build's suites and end-to-end check
# under Wine (scripts/windows.sh test).
set -euo pipefail
cd "$(dirname "$0")/.."

# GLIMT_JOBS caps the parallel builds and tests (all processors by default).
jobs=${GLIMT_JOBS:-$(nproc)}

bash scripts/deps.sh
# The Windows libraries (built once into a cache outside the checkout, minutes on a cold machine)
# are made meanwhile, beside the Linux builds.
mkdir -p build-windows
bash scripts/windows/libraries.sh >build-windows/libraries.log 2>&1 &
windows_libraries=$!
bash scripts/format-check.sh
bash scripts/build.sh release
ctest --preset default -j "$jobs"

bash scripts/build.sh asan
ctest --preset asan -j "$jobs"

bash scripts/build.sh fuzz
bash scripts/fuzz-smoke.sh

if ! wait "$windows_libraries"; then
    cat build-windows/libraries.log >&2
    exit 1
fi
bash scripts/windows.sh test
