#!/usr/bin/env bash
# Both programs on a generated input of 10 million valid lines (default; the first argument
# changes it): wall time, peak memory and the bound of 3 bytes per input byte plus 100 bytes per
# sample. The test suite runs one million lines; this size takes about half a minute per
# program. Usage: bench/large_input.sh [lines] (after scripts/build.sh).
# With HOSTILE=1 it then runs both programs on four inputs of 100 MB that hold no usable sample
# (NUL bytes, blank lines, one line of 5e7 fields, one line of 1e8 letters): each should end within
# a second or so, with a short message and a peak memory near the size of the input.
set -euo pipefail
cd "$(dirname "$0")/.."
lines=${1:-10000000}
bin=${BUILD_DIR:-build}
work=$(mktemp -d "${TMPDIR:-/tmp}/large-input.XXXXXX")
trap 'rm -rf "$work"' EXIT
awk -v n="$lines" 'BEGIN { for (i = 0; i < n; i++) printf "%d\t%.9f\n", i, sin(0.2 * i) + 0.3 * sin(0.05 * i) }' \
  >"$work/large.tsv"
bytes=$(stat -c %s "$work/large.tsv")
bound_kb=$(( (3 * bytes + 100 * lines) / 1024 ))
echo "input: $lines lines, $bytes bytes; memory bound $bound_kb KB"
run() {
  local name=$1
  shift
  /usr/bin/time -f "%e %M" -o "$work/time" "$@" >"$work/out" 2>"$work/err" || {
    echo "$name: failed with status $?" >&2
    tail -n 5 "$work/err" >&2
    return 1
  }
  read -r seconds kb <"$work/time"
  local verdict="within"
  [ "$kb" -le "$bound_kb" ] || verdict="ABOVE"
  echo "$name: ${seconds} s, peak ${kb} KB ($verdict the bound), $(wc -l <"$work/out") output lines"
}
run orvane "$bin/orvane/orvane" -m 5 "$work/large.tsv"
run kestrin "$bin/kestrin/kestrin" -l 0.02 -u 0.04 "$work/large.tsv"

[ "${HOSTILE:-0}" = 1 ] || exit 0
hostile() {
  local name=$1
  for program in orvane kestrin; do
    local status=0
    /usr/bin/time -f "%e %M" -o "$work/time" "$bin/$program/$program" "$work/$name" >"$work/out" 2>"$work/err" ||
      status=$?
    # On a non-zero status the time file starts with a line of its own.
    read -r seconds kb < <(tail -n 1 "$work/time")
    echo "$name, $program: status $status, ${seconds} s, peak ${kb} KB, standard error $(wc -c <"$work/err") bytes"
  done
  rm -f "$work/$name"
}
head -c 100000000 /dev/zero >"$work/nul.txt"
hostile nul.txt
head -c 100000000 /dev/zero | tr '\0' '\n' >"$work/blank.txt"
hostile blank.txt
awk 'BEGIN { printf "1"; for (i = 1; i < 50000000; i++) printf "\t1"; printf "\n" }' >"$work/wide.txt"
hostile wide.txt
head -c 100000000 /dev/zero | tr '\0' 'q' >"$work/letters.txt"
hostile letters.txt
