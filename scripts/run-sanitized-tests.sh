#!/usr/bin/env bash
# Builds the whole project with AddressSanitizer and UndefinedBehaviorSanitizer (preset
# "sanitizers") in build-asan/ (or $ASAN_BUILD_DIR) and runs the full test suite under it; then
# builds the targets of the build preset "tsan" (the tests of the thread pool, the ordered pipeline
# and its users, the transforms in parts, the programs and their runs on one and on several CPUs)
# with ThreadSanitizer in build-tsan/ (or $TSAN_BUILD_DIR) and runs those tests. Any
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

# Only what the test preset "tsan" runs is built (the targets of the build preset "tsan"); the
# test preset picks those tests and sets TSAN_OPTIONS (the environment's are added after them).
tsan_dir=${TSAN_BUILD_DIR:-build-tsan}
if [ ! -f "$tsan_dir/CMakeCache.txt" ]; then
  cmake --preset tsan -B "$tsan_dir"
fi
mapfile -t tsan_targets < <(python3 -c '
import json
presets = json.load(open("CMakePresets.json"))["buildPresets"]
print("\n".join(next(p["targets"] for p in presets if p["name"] == "tsan")))')
cmake --build "$tsan_dir" --parallel "$(nproc)" --target "${tsan_targets[@]}"
ctest --preset tsan --test-dir "$tsan_dir" --parallel "$(nproc)"
