#!/usr/bin/env bash
# Configures (preset "release") and builds the project in build/ (or in the folder given as $BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  cmake --preset release -B "$build_dir" "$@"
fi
cmake --build "$build_dir" --parallel "$(nproc)"
