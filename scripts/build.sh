#!/usr/bin/env bash
# Configures once and builds: build/ for the program and its tests, build-asan/ for the
# sanitizer run, build-fuzz/ for the libFuzzer targets alone (clang).
# Usage: build.sh [release|asan|fuzz]
set -euo pipefail
cd "$(dirname "$0")/.."

kind=${1:-release}
targets=()
case "$kind" in
release) dir=build; flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLIMT_WERROR=ON) ;;
asan) dir=build-asan; flags=(-DCMAKE_BUILD_TYPE=Debug -DGLIMT_WERROR=ON -DGLIMT_SANITIZE=ON -DGLIMT_BENCH=OFF) ;;
fuzz)
    dir=build-fuzz
    flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 -DGLIMT_FUZZ=ON -DGLIMT_BENCH=OFF)
    targets=(--target glimt_fuzzers)
    ;;
*) echo "usage: $0 [release|asan|fuzz]" >&2; exit 2 ;;
esac

if [ ! -f "$dir/build.ninja" ]; then
    cmake -S . -B "$dir" -G Ninja "${flags[@]}" >/dev/null
fi
cmake --build "$dir" -j "$(nproc)" "${targets[@]}"
