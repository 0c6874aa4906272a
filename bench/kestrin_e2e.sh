#!/usr/bin/env bash
# Wall time and peak memory of whole kestrin runs on synthetic series of 1e4, 1e5 and 1e6 lines
# (one band, table to /dev/null), then the 1e6-line run on one CPU (taskset -c 0) against every
# CPU, taking turns, minimum of RUNS (5) each. With OLD=path/to/an/older/kestrin the older build
# takes its turns too, so that the figures of both builds come from one run.
# Usage: [RUNS=5] [OLD=path/to/old/kestrin] bench/kestrin_e2e.sh [path/to/kestrin]
set -euo pipefail
source "$(dirname "$0")/e2e_timings.sh"
bin="${1:-build/kestrin/kestrin}"
expr='(1.0 + 0.5 * math.cos(0.003 * i)) * math.cos(0.6 * i) + 0.1 * math.sin(0.05 * i)'
e2e_timings "$bin" "$expr" -l 0.08 -u 0.11

# e2e_timings left the 1e6-line series in $e2e_tmp/s.tsv.
python3 - "$e2e_tmp/s.tsv" "${RUNS:-5}" "$bin" ${OLD:+"$OLD"} <<'PY'
import os, subprocess, sys, time
path, runs, builds = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
names = ["new", "old"][:len(builds)]
every = "0-%d" % (os.cpu_count() - 1)
best = {}
for _ in range(runs):
    for name, bin in zip(names, builds):
        for cpus in ("0", every):
            t = time.perf_counter()
            subprocess.run(["taskset", "-c", cpus, bin, "-l", "0.08", "-u", "0.11", path],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
            best[(name, cpus)] = min(best.get((name, cpus), 1e9), time.perf_counter() - t)
load = os.getloadavg()[0]
for name in names:
    label = f" ({name})" if len(names) > 1 else ""
    print(f" 1000000 lines{label}: {best[(name, '0')]:.3f} s on CPU 0, {best[(name, every)]:.3f} s on CPUs "
          f"{every} (minimum of {runs} each, load {load:.1f})")
PY
