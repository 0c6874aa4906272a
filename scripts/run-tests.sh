#!/usr/bin/env bash
# Sets up the machine, checks the layout of the sources (clang-format), builds the programs and the
# tests, runs the whole test suite, checks the install rules, the command blocks of README.md and
# the README's first command, and compiles the benchmarks; then builds and runs the suite again
# under AddressSanitizer and UndefinedBehaviorSanitizer and the thread tests under ThreadSanitizer,
# and runs every fuzz target for a short time.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/check-format.sh
./scripts/build.sh
build_dir=${BUILD_DIR:-build}
ctest --preset release --test-dir "$build_dir" --parallel "$(nproc)"

# Both programs installed into a fresh prefix land in its bin/ and, run from there on the example
# series, print what the built ones print (their log lines on standard error carry times and
# process numbers, so only a failure shows them).
prefix=$(mktemp -d "${TMPDIR:-/tmp}/install-check.XXXXXX")
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build_dir" --prefix "$prefix" >/dev/null
check_installed() {
  local program=$1
  shift
  if ! "$prefix/bin/$program" "$@" >"$prefix/installed.out" 2>"$prefix/installed.err"; then
    echo "run-tests: the installed $program failed:" >&2
    cat "$prefix/installed.err" >&2
    exit 1
  fi
  "$build_dir/$program/$program" "$@" >"$prefix/built.out" 2>/dev/null
  if ! cmp -s "$prefix/installed.out" "$prefix/built.out"; then
    echo "run-tests: the installed $program prints other output than the built one" >&2
    exit 1
  fi
  echo "run-tests: installed $program ok"
}
check_installed orvane -m 6 -x examples/sunspots_yearly.tsv
check_installed kestrin -l 0.07 -u 0.11 examples/sunspots_yearly.tsv

# The README's walk-through and recipes, run as written, print what the README shows.
BUILD_DIR=$build_dir ./scripts/check-readme.sh

# The README's first command ends with status 0 after showing both programs' output.
if ! ./scripts/run-examples.sh >"$prefix/examples.out" 2>&1; then
  echo "run-tests: scripts/run-examples.sh failed:" >&2
  cat "$prefix/examples.out" >&2
  exit 1
fi
echo "run-tests: examples ok"

# The benchmarks are not built by the release preset; they are compiled here, so that a change
# that breaks one is found (they are never run by the tests).
cmake --preset bench -B "$build_dir" >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)"
echo "run-tests: benchmarks compiled"

./scripts/run-sanitized-tests.sh
./scripts/fuzz-smoke.sh
