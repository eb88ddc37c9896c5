#!/usr/bin/env bash
# Configures and builds one of the CMake presets (CMakePresets.json holds every flag): build/ for
# the program and its tests, build-asan/ for the sanitizer run, build-fuzz/ for the libFuzzer
# targets alone (clang). The configure step runs every time, so that a flag changed in the presets
# reaches a build folder made before; when nothing changed it costs about a second.
# Usage: build.sh [release|asan|fuzz]; GLIMT_JOBS caps the parallel jobs (all processors by default).
set -euo pipefail
cd "$(dirname "$0")/.."

kind=${1:-release}
case "$kind" in
release) preset=default ;;
asan | fuzz) preset=$kind ;;
*) echo "usage: $0 [release|asan|fuzz]" >&2; exit 2 ;;
esac

cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "${GLIMT_JOBS:-$(nproc)}"
