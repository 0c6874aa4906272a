#!/usr/bin/env bash
# Builds the whole project with AddressSanitizer and UndefinedBehaviorSanitizer (preset
# "sanitizers") in build-asan/ (or $ASAN_BUILD_DIR) and runs the full test suite under it. Any
# finding stops the run with a failure: nothing is recovered from and no check is switched off.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${ASAN_BUILD_DIR:-build-asan}
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  cmake --preset sanitizers -B "$build_dir"
fi
cmake --build "$build_dir" --parallel "$(nproc)"
# The preset sets the sanitizer options (ASAN_OPTIONS and UBSAN_OPTIONS from the environment
# are added after them, and so win).
ctest --preset sanitizers --test-dir "$build_dir" --parallel "$(nproc)"
