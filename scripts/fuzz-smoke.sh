#!/usr/bin/env bash
# Builds the fuzz targets with clang (preset "fuzz") in build-fuzz/ (or $FUZZ_BUILD_DIR) and runs
# each one for a short time ($FUZZ_SECONDS, default 30) on its seed corpus in fuzz/corpus/<target>/. New inputs
# go to a scratch folder, so the corpus in the repository stays as it is. A crash, a leak or a
# broken property fails the run and keeps the input under $FUZZ_ARTIFACTS (default: the scratch
# folder), named in the output.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${FUZZ_BUILD_DIR:-build-fuzz}
seconds=${FUZZ_SECONDS:-30}
# All targets at once by default, so the smoke run takes about $seconds of wall time however
# many cores there are.
jobs=${FUZZ_JOBS:-100}

if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  cmake --preset fuzz -B "$build_dir"
fi
cmake --build "$build_dir" --parallel "$(nproc)"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/fuzz-smoke.XXXXXX")
artifacts=${FUZZ_ARTIFACTS:-$scratch/artifacts}
mkdir -p "$artifacts"

run_one() {
  local target=$1
  local work="$scratch/$target"
  mkdir -p "$work/corpus"
  if "$build_dir/fuzz/$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$artifacts/$target-" "$work/corpus" "fuzz/corpus/$target" >"$work/log" 2>&1; then
    echo "fuzz-smoke: $target ok ($(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$work/log" | grep -o '[0-9]*$') runs)"
  else
    echo "fuzz-smoke: $target FAILED; its log:" >&2
    tail -n 60 "$work/log" >&2
    echo "fuzz-smoke: the failing input is kept in $artifacts" >&2
    return 1
  fi
}

targets=()
for src in fuzz/*_fuzz.cpp; do
  targets+=("$(basename "$src" .cpp)")
done

failed=0
running=0
pids=()
for t in "${targets[@]}"; do
  run_one "$t" &
  pids+=($!)
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait "${pids[0]}" || failed=1
    pids=("${pids[@]:1}")
    running=$((running - 1))
  fi
done
for p in "${pids[@]}"; do
  wait "$p" || failed=1
done

if [ "$failed" -ne 0 ]; then
  exit 1
fi
rm -rf "$scratch"
