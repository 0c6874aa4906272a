#!/usr/bin/env bash
# Wall time and peak memory of whole orvane runs on synthetic series of 1e4, 1e5 and 1e6 lines
# (30 frequencies). Usage: bench/orvane_e2e.sh [path/to/orvane]
set -euo pipefail
bin=${1:-build/orvane/orvane}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for n in 10000 100000 1000000; do
  python3 - "$n" > "$tmp/s.tsv" <<'PY'
import math, sys
n = int(sys.argv[1])
out = sys.stdout
for i in range(n):
    v = sum(math.cos(2 * math.pi * (0.0113 * k + 1e-4 * k * k) * i + k) / k for k in range(1, 41))
    out.write("%d\t%.10f\n" % (i, v))
PY
  python3 - "$bin" "$tmp/s.tsv" "$n" <<'PY'
import resource, subprocess, sys, time
bin, path, n = sys.argv[1], sys.argv[2], sys.argv[3]
t = time.perf_counter()
subprocess.run([bin, "-m", "30", path], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
wall = time.perf_counter() - t
peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024
print(f"{n:>8} lines: {wall:7.3f} s wall, {peak:7.1f} MiB peak")
PY
done
