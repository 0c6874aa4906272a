#!/usr/bin/env bash
# Peak memory and wall time of chunked orvane runs against the unchunked run of the same input.
# Chunks are index ranges into the one series, so overlapping windows must cost no more than the
# whole series does, whatever the offset; the bound is 3 bytes per input byte plus 100 bytes per
# sample (on these small inputs the process's fixed start-up memory, about 8 MB, dominates: compare
# each chunked run with the unchunked one above it). The 40000-line run with offset 1 analyses
# 20002 chunks and takes about half a minute; it runs under `ulimit -v 2000000` (2 GB of address
# space), where copying every window would end in std::bad_alloc.
# Usage: bench/chunk_memory.sh (after scripts/build.sh; BUILD_DIR selects another build folder).
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${BUILD_DIR:-build}/orvane/orvane
work=$(mktemp -d "${TMPDIR:-/tmp}/chunk-memory.XXXXXX")
trap 'rm -rf "$work"' EXIT

make_input() {
  awk -v n="$1" 'BEGIN { for (i = 0; i < n; i++) printf "%d\t%.9f\n", i, sin(0.2 * i) + 0.3 * sin(0.05 * i) }' \
    >"$work/$1.tsv"
}

run() {
  local lines=$1
  shift
  local file="$work/$lines.tsv"
  local bytes
  bytes=$(stat -c %s "$file")
  local bound_kb=$(((3 * bytes + 100 * lines) / 1024))
  local status=0
  (ulimit -v 2000000 && /usr/bin/time -f "%e %M" -o "$work/time" "$bin" "$@" "$file" >"$work/out" 2>"$work/err") ||
    status=$?
  read -r seconds kb <"$work/time"
  local blocks
  blocks=$(grep -c '^    0 |' "$work/out" || true)
  printf '%6d lines  %-22s status %3d  %7.2f s  peak %7d KB  (bound %6d KB)  %5d chunks\n' \
    "$lines" "$*" "$status" "$seconds" "$kb" "$bound_kb" "$blocks"
}

make_input 6000
make_input 40000
run 6000 -m 1
run 6000 -s 3000 -w 3000 -m 1
run 6000 -s 3000 -w 1 -m 1
run 40000 -m 1
run 40000 -s 20000 -w 1 -m 1
