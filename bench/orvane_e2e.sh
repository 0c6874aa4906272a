#!/usr/bin/env bash
# Whole orvane runs, in two parts.
# 1. Wall time and peak memory on synthetic series of 1e4, 1e5 and 1e6 lines (30 frequencies), on
#    every CPU the script may use.
# 2. One CPU (`taskset -c 0`) against every CPU, taking turns in the same run, on the 1e6-line
#    real series and on a 1e6-line complex one (`-C`, the series of naff_bench as columns
#    i, re, im): minimum wall time of RUNS (5) runs each. With OLD=path/to/an/older/orvane the
#    older build takes its turns too, on one CPU and on every CPU, so that the figures of both
#    builds come from one run.
#    The outputs of every build and CPU set must be the same bytes; the script stops if not.
# Usage: [RUNS=5] [OLD=path/to/old/orvane] bench/orvane_e2e.sh [path/to/orvane]
set -euo pipefail
bin=${1:-build/orvane/orvane}
source "$(dirname "$0")/e2e_timings.sh"
e2e_timings "$bin" \
  'sum(math.cos(2 * math.pi * (0.0113 * k + 1e-4 * k * k) * i + k) / k for k in range(1, 41))' -m 30

# e2e_timings left the 1e6-line real series in $e2e_tmp/s.tsv (and removes the folder at exit).
tmp=$e2e_tmp
python3 - 1000000 "$tmp" <<'PY'
import math, sys
n, dir = int(sys.argv[1]), sys.argv[2]
f1, f2 = 0.0712345, 0.0231987
lines = [(k1 * f1 + k2 * f2, 0.6 ** (abs(k1) + abs(k2)), 0.3 * k1 - 0.7 * k2)
         for k1 in range(-5, 6) for k2 in range(-5, 6)
         if 0.0 < k1 * f1 + k2 * f2 < 0.5 and abs(k1) + abs(k2) <= 6]
with open(dir + "/complex.tsv", "w") as out:
    for i in range(n):
        re = sum(a * math.cos(2 * math.pi * f * i + p) for f, a, p in lines)
        im = sum(a * math.sin(2 * math.pi * f * i + p) for f, a, p in lines)
        out.write("%d\t%.10f\t%.10f\n" % (i, re, im))
PY

all=$(python3 -c 'import os; print(",".join(map(str, sorted(os.sched_getaffinity(0)))))')
python3 - "$tmp" "${RUNS:-5}" "$all" "$bin" ${OLD:+"$OLD"} <<'PY'
import os, subprocess, sys, time
dir, runs, all_cpus, builds = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4:]
names = ["new", "old"][:len(builds)]
cases = [("real", ["-m", "30", dir + "/s.tsv"]), ("complex", ["-C", "-m", "30", dir + "/complex.tsv"])]
print(f"load average before: {os.getloadavg()[0]:.1f}; all CPUs: {all_cpus}; minimum of {runs} runs")
for case, args in cases:
    best, outputs = {}, {}
    for _ in range(runs):
        for name, bin in zip(names, builds):
            for cpus in ["0", all_cpus]:
                t = time.perf_counter()
                p = subprocess.run(["taskset", "-c", cpus, bin, *args], stdout=subprocess.PIPE,
                                   stderr=subprocess.DEVNULL, check=True)
                wall = time.perf_counter() - t
                key = (name, "1 CPU" if cpus == "0" else "all CPUs")
                best[key] = min(best.get(key, wall), wall)
                outputs.setdefault(p.stdout, []).append(key)
    if len(outputs) != 1:
        sys.exit(f"{case}: the outputs differ between " + " / ".join(str(v[0]) for v in outputs.values()))
    print(f"{case:>8} N = 1e6: " + ", ".join(f"{n} {c} {t:.3f} s" for (n, c), t in best.items()) + "; ratio " +
          ", ".join(f"{n} {best[(n, '1 CPU')] / best[(n, 'all CPUs')]:.1f}x" for n in names))
print(f"load average after: {os.getloadavg()[0]:.1f}")
PY
