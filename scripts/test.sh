#!/usr/bin/env bash
# Checks the sources' layout (clang-format), builds Glimt and runs every test: once in the normal
# build, once more under AddressSanitizer and UndefinedBehaviorSanitizer, then each libFuzzer
# target for a short fixed number of inputs.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
bash scripts/format-check.sh
bash scripts/build.sh release
(cd build && ctest --output-on-failure -j "$(nproc)")

bash scripts/build.sh asan
(cd build-asan && ctest --output-on-failure -j "$(nproc)")

bash scripts/build.sh fuzz
bash scripts/fuzz-smoke.sh
