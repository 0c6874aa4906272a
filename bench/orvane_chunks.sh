#!/usr/bin/env bash
# The evolutive analysis of 1e6 lines in 244 overlapping chunks (`-s 8192 -w 4096 -m 10`, or the
# chunk options given after the program) on one core (`taskset -c 0`) against all the cores of
# this process, run alternately RUNS times (5): minimum and median wall time, user and system
# time, context switches and peak memory of each, the memory bound (3 bytes per input byte plus
# 100 per sample), the load average before and after, and whether the two outputs are byte for
# byte the same. Many tiny chunks: `bench/orvane_chunks.sh build/orvane/orvane -s 1 -w 1`.
# Usage: bench/orvane_chunks.sh [path/to/orvane [chunk options...]] (the release build; RUNS sets
# the number of runs).
set -euo pipefail
cd "$(dirname "$0")/.."
bin=$(realpath "${1:-build/orvane/orvane}")
shift $(($# > 0 ? 1 : 0))
options=("$@")
[ ${#options[@]} -gt 0 ] || options=(-s 8192 -w 4096 -m 10)
runs=${RUNS:-5}
all=$(taskset -pc $$ | sed 's/.*: //')
work=$(mktemp -d "${TMPDIR:-/tmp}/orvane-chunks.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The series of bench/orvane_e2e.sh at 1e6 lines.
python3 - 1000000 >"$work/s.tsv" <<'PY'
import math, sys
n = int(sys.argv[1])
out = sys.stdout
for i in range(n):
    out.write("%d\t%.10f\n" % (i, sum(math.cos(2 * math.pi * (0.0113 * k + 1e-4 * k * k) * i + k) / k
                                      for k in range(1, 41))))
PY
bytes=$(stat -c %s "$work/s.tsv")
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg); cores: $all; input $bytes bytes," \
  "bound $(((3 * bytes + 100 * 1000000) / 1024)) KB"

for ((r = 0; r < runs; r++)); do
  for cpus in 0 "$all"; do
    tag=$([ "$cpus" = 0 ] && echo one || echo all)
    /usr/bin/time -o "$work/t" -f "%e %U %M %S %c %w" taskset -c "$cpus" "$bin" "${options[@]}" "$work/s.tsv" \
      >"$work/out.$tag" 2>/dev/null
    cat "$work/t" >>"$work/times.$tag"
  done
done

for tag in one all; do
  sort -n "$work/times.$tag" | awk -v tag="$tag" '
    { wall[NR] = $1; user[NR] = $2; sys[NR] = $4; switches[NR] = $5 + $6; if ($3 > peak) peak = $3 }
    END { printf "%-3s cores: min %.2f s, median %.2f s wall, user %.2f s, system %.2f s, %d context switches, peak %d KB (%d runs; time, switches of the fastest)\n",
          tag, wall[1], wall[int((NR + 1) / 2)], user[1], sys[1], switches[1], peak, NR }'
done
echo "options: ${options[*]}; chunks: $(grep -c '^    0 |' "$work/out.one")"
cmp -s "$work/out.one" "$work/out.all" && echo "outputs: identical" || echo "outputs: DIFFERENT"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
