#!/usr/bin/env bash
# Configures (preset "release": the programs and the tests) and builds in build/ (or in the folder
# given as $BUILD_DIR). Target names given as arguments build only those:
#   scripts/build.sh orvane kestrin     # the two programs, nothing else
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
# Configured every time, so that a folder configured before with other settings (the preset
# "bench", say) builds what the preset "release" builds.
cmake --preset release -B "$build_dir" >/dev/null
targets=()
for t in "$@"; do
  targets+=(--target "$t")
done
cmake --build "$build_dir" --parallel "$(nproc)" "${targets[@]}"
