#!/usr/bin/env bash
# Checks the sources' layout (clang-format), builds Glimt and runs every test: once in the normal
# build, once more under AddressSanitizer and UndefinedBehaviorSanitizer, then each libFuzzer
# target for a short fixed number of inputs.
set -euo pipefail
cd "$(dirname "$0")/.."

# GLIMT_JOBS caps the parallel builds and tests (all processors by default).
jobs=${GLIMT_JOBS:-$(nproc)}

bash scripts/deps.sh
bash scripts/format-check.sh
bash scripts/build.sh release
ctest --preset default -j "$jobs"

bash scripts/build.sh asan
ctest --preset asan -j "$jobs"

bash scripts/build.sh fuzz
bash scripts/fuzz-smoke.sh
