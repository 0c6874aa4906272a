#!/usr/bin/env bash
# The precision of orvane's frequencies and phases on long series, and what `-f` changes: the
# figures of the README's paragraph "Precision on long series".
#
# Three synthetic series for each of N = 1e4, 1e5 and 1e6 samples, each the sum of ten cosines of
# known frequencies (at least 0.02 cycles per sample apart, amplitudes 1 down to 0.07, random
# phases, no noise), are written with two abscissa columns: the sample number, and the same in
# units of a million samples. Each series is analysed with `-m 10`:
# - on the second abscissa (`-t 1e-6 -u 500000`), with the default `-f 1e-8` and with `-f 1e-10`:
#   the frequency in cycles per abscissa unit is then a million times the frequency in cycles per
#   sample, and the table's nine decimals resolve 5e-16 cycles per sample, far below the errors;
# - on the sample number (`-t 1`, `-f 1e-10`): there the nine printed decimals are the limit.
# For every run it takes the largest frequency error among the ten lines (in cycles per sample)
# and the largest phase error (radians; the phase is referred to abscissa 0, which is the first
# sample here), and prints them per series and then, per N and setting, their range over the three
# series. At N = 1e6 it also prints the wall times of the runs, and how many lines beyond the ten
# `-m 30` reported, with either `-f`.
# Usage: bench/orvane_precision.sh [path/to/orvane]   (default build/orvane/orvane)
set -euo pipefail
bin=$(realpath "${1:-build/orvane/orvane}")
work=$(mktemp -d "${TMPDIR:-/tmp}/orvane-precision.XXXXXX")
trap 'rm -rf "$work"' EXIT

python3 - "$bin" "$work" <<'PY'
import math, os, random, subprocess, sys, time

orvane, work = sys.argv[1], sys.argv[2]
print(f"load average before: {os.getloadavg()[0]:.1f}; CPUs orvane may run on: {len(os.sched_getaffinity(0))}")


def series(n, seed):
    """Ten lines (frequency in cycles per sample, amplitude, phase) and the file holding them."""
    rng = random.Random(seed)
    freqs = []
    while len(freqs) < 10:
        f = rng.uniform(0.02, 0.48)
        if all(abs(f - g) >= 0.02 for g in freqs):
            freqs.append(f)
    lines = [(f, 0.07 ** (k / 9), rng.uniform(-math.pi, math.pi)) for k, f in enumerate(freqs)]
    path = f"{work}/s{n}_{seed}.tsv"
    with open(path, "w") as out:
        for i in range(n):
            v = sum(a * math.cos(2 * math.pi * f * i + p) for f, a, p in lines)
            out.write(f"{i}\t{i // 1000000}.{i % 1000000:06d}\t{v:.17g}\n")
    return lines, path


def run(path, args):
    """The table's rows 1 and on as (frequency, amplitude, phase), and the wall time."""
    t = time.perf_counter()
    p = subprocess.run([orvane, "-o", "3", *args, path], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                       check=True, text=True)
    wall = time.perf_counter() - t
    rows = []
    for line in p.stdout.splitlines():
        cells = [c.strip() for c in line.split("|")]
        if len(cells) == 11 and cells[0].isdigit() and cells[0] != "0":
            rows.append((float(cells[4]), float(cells[5]), float(cells[6])))
    return rows, wall


def errors(lines, rows, dt):
    """Largest frequency error (cycles per sample) and phase error (radians) over the ten lines."""
    worst_f = worst_p = 0.0
    for f, a, p in lines:
        found = min(rows, key=lambda r: abs(r[0] * dt - f))
        worst_f = max(worst_f, abs(found[0] * dt - f))
        d = (found[2] - p + math.pi) % (2 * math.pi) - math.pi
        worst_p = max(worst_p, abs(d))
    return worst_f, worst_p


settings = [
    ("-f 1e-8 (default)", ["-a", "2", "-t", "1e-6", "-u", "500000", "-m", "10"], 1e-6),
    ("-f 1e-10", ["-a", "2", "-t", "1e-6", "-u", "500000", "-m", "10", "-f", "1e-10"], 1e-6),
    ("-f 1e-10 printed at -t 1", ["-a", "1", "-m", "10", "-f", "1e-10"], 1.0),
]
headers = ["`-f 1e-8` (default)", "`-f 1e-10`", "`-f 1e-10`, printed at `-t 1`"]


def span(values, fmt="%.1e"):
    lo, hi = min(values), max(values)
    return fmt % lo if fmt % lo == fmt % hi else f"{fmt % lo} to {fmt % hi}"


results = {}
for n in (10**4, 10**5, 10**6):
    for seed in (1, 2, 3):
        lines, path = series(n, 1000 * seed + n)
        for name, args, dt in settings:
            rows, wall = run(path, args)
            if len(rows) < 10:
                sys.exit(f"N = {n}, series {seed}, {name}: only {len(rows)} lines found")
            f_err, p_err = errors(lines, rows, dt)
            results.setdefault((n, name), []).append((f_err, p_err, wall))
        if n == 10**6:
            for name, more in (("-m 30", []), ("-m 30 -f 1e-10", ["-f", "1e-10"])):
                rows, wall = run(path, ["-a", "2", "-t", "1e-6", "-u", "500000", "-m", "30", *more])
                extra = [r[1] for r in rows[10:]]
                results.setdefault((n, name), []).append((len(extra), max(extra, default=0.0), wall))
        os.remove(path)
        print(f"N = {n}, series {seed}: largest frequency and phase errors " +
              "; ".join(f"{name} {results[(n, name)][-1][0]:.2e}, {results[(n, name)][-1][1]:.2e}"
                        for name, _, _ in settings))
print()

print("largest frequency error among the ten lines, cycles per sample (range over the three series)")
print("| N | " + " | ".join(headers) + " |")
print("|---" * (len(settings) + 1) + "|")
for n in (10**4, 10**5, 10**6):
    print(f"| 1e{round(math.log10(n))} | " +
          " | ".join(span([r[0] for r in results[(n, name)]]) for name, _, _ in settings) + " |")
print()
print("largest phase error among the ten lines, radians (range over the three series)")
for n in (10**4, 10**5, 10**6):
    print(f"N = 1e{round(math.log10(n))}: " +
          "; ".join(f"{name} {span([r[1] for r in results[(n, name)]])}" for name, _, _ in settings))
print()
print("N = 1e6, wall time of each run: " +
      "; ".join(f"{name} {span([r[2] for r in results[(10**6, name)]], '%.2f')} s" for name, _, _ in settings[:2]))
for name in ("-m 30", "-m 30 -f 1e-10"):
    extra = results[(10**6, name)]
    print(f"N = 1e6, {name}: lines beyond the ten per series " + ", ".join(str(r[0]) for r in extra) +
          ", the largest of their amplitudes " + span([r[1] for r in extra]) + "; wall time " +
          span([r[2] for r in extra], "%.2f") + " s")
print(f"load average after: {os.getloadavg()[0]:.1f}")
PY
