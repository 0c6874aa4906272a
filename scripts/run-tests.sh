#!/usr/bin/env bash
# Sets up the machine, builds, and runs the whole test suite; then builds and runs it again under
# AddressSanitizer and UndefinedBehaviorSanitizer, and runs every fuzz target for a short time.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh
ctest --test-dir "${BUILD_DIR:-build}" --output-on-failure --parallel "$(nproc)" --timeout 300
./scripts/run-sanitized-tests.sh
./scripts/fuzz-smoke.sh
