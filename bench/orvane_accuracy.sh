#!/usr/bin/env bash
# How close orvane's lines come to the lines a series was made of. Each series below is a sum of
# lines of known frequency, amplitude and phase (no noise), written as a table in a temporary
# folder and analysed by orvane as a user would run it. Lines are amplitude × cos(2π f t + phase)
# in a real series and amplitude × e^(i (2π f t + phase)) in a complex one (columns t, re, im, run
# with `-C`), phases referred to abscissa 0. The series:
# - complex, mirror lines: 4000 samples of e^(i(2π 0.1 t + 0.3)) + 0.5 e^(-i 2π 0.1 t)
#   + 0.2 e^(i(2π 0.0377 t - 1)), `-C -m 4` (three lines exist);
# - complex, tracking-like: x - i px of a particle over 10000 turns, four tunes, each with a
#   mirror at minus the tune whose amplitude is 0.2, 1e-2, 1e-3 and 1e-4 of the tune's, `-C -m 8`;
# - real, dense: 33 lines 1e-4 cycles per sample apart on 200000 samples, `-m 33`;
# - real, combinations: nine lines at m f1 + n f2 whose amplitudes fall by e^-2 from one to the
#   next, down to e^-16, 3000 samples, `-m 9 -r 0` (the default -r ends the search before the
#   weakest); the partial last cycles move the mean by more than the weak lines' amplitudes;
# - real, dense and slow: 33 lines 1e-4 apart from 0.0012345 on, amplitudes falling by 3/4 from
#   one to the next, 200000 samples, `-m 33 -r 0`: the slow lines move the mean by more than the
#   weakest lines' amplitudes;
# - real, in seconds and in milliseconds: 20000 samples of cos(2π 30 t) + 0.7 cos(2π 1.23 t + 0.5)
#   at a spacing of 0.01 s (`-m 2 -t 0.01 -u 50`) and of 10 ms (`-m 2 -t 10 -u 0.05`);
# - real, weak lines beside a strong one: 30000 samples of 1000 cos(2π 0.00123 t + 0.4)
#   + 0.01 cos(2π 0.2345 t) + 0.005 cos(2π 0.3456 t + 1), `-m 3 -r 0`.
# Each true line is matched to the found line nearest in frequency (signed for complex series);
# with none within 1 / N cycles per sample (or half the distance to the next true line, if less)
# it is lost. Per series the script prints the lines found and asked for, the true lines matched,
# and over the matched lines the largest frequency error (in cycles per abscissa unit, the table's
# unit), amplitude error (absolute and relative to the true amplitude) and phase error (radians,
# wrapped to (-π, π]); then every lost line. With -v it prints every line as well.
# Samples and abscissas are written with 17 significant digits, and the phases of the samples are
# formed in extended precision, so the input adds no error of its own that shows. The table's
# printed decimals do: errors below 5e-10 in frequency and phase, and 5e-9 in amplitude, do not
# show, and an error of 0 means one below them.
# A failed orvane run is reported as such (no line found) and the script goes on; it ends with
# status 0 whatever orvane found.
# Usage: bench/orvane_accuracy.sh [-v]   (after scripts/build.sh; BUILD_DIR selects another build
# folder, default build)
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${BUILD_DIR:-build}/orvane/orvane
if [ ! -x "$bin" ]; then
  echo "no orvane at $bin (scripts/build.sh orvane builds it)" >&2
  exit 1
fi
verbose=0
if [ "${1:-}" = -v ]; then
  verbose=1
elif [ $# -gt 0 ]; then
  echo "usage: bench/orvane_accuracy.sh [-v]" >&2
  exit 64
fi
# Debian's interpreter, where Debian's numpy lives (a python3 earlier on PATH may not see it).
py=/usr/bin/python3
if ! $py -c 'import numpy' 2>/dev/null; then
  echo "python3-numpy is missing (scripts/setup.sh installs it)" >&2
  exit 1
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/orvane-accuracy.XXXXXX")
trap 'rm -rf "$work"' EXIT

$py - "$bin" "$work" "$verbose" <<'PY'
import math, os, subprocess, sys
import numpy as np

orvane, work, verbose = sys.argv[1], sys.argv[2], sys.argv[3] == "1"
ld = np.longdouble
print(f"load average before: {os.getloadavg()[0]:.1f}")


def write(name, n, dt, lines, complex_):
    """The series of the given lines (frequency and spacing as decimal strings, read in extended
    precision so that f t keeps its digits over long series) as a file; answers its path."""
    t = np.arange(n, dtype=ld) * ld(dt)
    re = np.zeros(n)
    im = np.zeros(n)
    for f, a, p in lines:
        # Whole cycles dropped before the angle goes to double: the angle keeps its digits to
        # about 1e-13 radians over the longest series here.
        angle = 2 * np.pi * ((ld(f) * t) % 1).astype(float) + p
        re += a * np.cos(angle)
        im += a * np.sin(angle)
    columns = [t.astype(float), re, im] if complex_ else [t.astype(float), re]
    path = f"{work}/{name}.tsv"
    np.savetxt(path, np.column_stack(columns), fmt="%.17g", delimiter="\t")
    return path


def run(path, args):
    """The table's rows 1 and on as (frequency, amplitude, phase), or None and why the run failed."""
    try:
        p = subprocess.run([orvane, *args, path], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                           timeout=300)
    except subprocess.TimeoutExpired:
        return None, "no answer within 300 s"
    if p.returncode != 0:
        last = p.stderr.strip().splitlines()[-1:] or [""]
        return None, f"status {p.returncode}: {last[0]}"
    rows, col = [], None
    for line in p.stdout.splitlines():
        cells = [c.strip() for c in line.split("|")]
        if cells[0] == "#":
            col = {name: k for k, name in enumerate(cells)}
        elif col and cells[0].isdigit() and cells[0] != "0":
            rows.append(tuple(float(cells[col[c]]) for c in ("frequency", "amplitude", "phase")))
    return rows, None


def wrap(d):
    """d wrapped to (-π, π]."""
    return math.pi - (math.pi - d) % (2 * math.pi)


def g(x):
    return "0" if x == 0 else f"{x:.2e}"


# x - i px of a particle whose normalised phase space is slightly off: each tune's line has a
# mirror at minus the tune, with the opposite phase.
tracking = []
for (nu, a, p), r in zip([("0.3123", 1.0, 0.7), ("0.2771", 0.3, -1.2), ("0.0283", 0.05, 2.0), ("0.1914", 0.02, -2.6)],
                         [0.2, 1e-2, 1e-3, 1e-4]):
    tracking += [(nu, a, p), ("-" + nu, r * a, -p)]
# Amplitudes 1 down to 0.11, phases 2.4 radians apart; the base frequency is no round fraction of
# the series length, so the lines fall between the bins of the transform.
dense = [(str(ld("0.2031415") + k * ld("1e-4")), 1 / (1 + k / 4), wrap(0.5 + 2.4 * k)) for k in range(33)]
slow = [(str(ld("0.0012345") + k * ld("1e-4")), 0.75**k, wrap(0.5 + 2.4 * k)) for k in range(33)]
f1, f2 = ld("0.1137"), ld("0.0419")
# A tenth line, e^-18 = 1.5e-8 of the first, would lie under what the first leaves of itself: the
# refinement finds a top that is flat to rounding only to about sqrt(epsilon), and the strongest
# line's residue, some 2e-8 of it beside its frequency, outweighs such a line.
combinations = [(1, 0), (0, 1), (1, 1), (1, -1), (2, 0), (0, 2), (2, -1), (2, 1), (1, 2)]
combos = [(str(m * f1 + k * f2), math.exp(-2 * j), wrap(0.5 * m - 1.1 * k)) for j, (m, k) in enumerate(combinations)]
# name, orvane's options, samples, spacing, lines (frequency in cycles per abscissa unit, amplitude,
# phase), complex or not
cases = [
    ("complex, mirror lines", ["-C", "-m", "4"], 4000, "1",
     [("0.1", 1.0, 0.3), ("-0.1", 0.5, 0.0), ("0.0377", 0.2, -1.0)], True),
    ("complex, tracking-like", ["-C", "-m", "8"], 10000, "1", tracking, True),
    ("real, dense (33 lines 1e-4 apart)", ["-m", "33"], 200000, "1", dense, False),
    ("real, combinations m f1 + n f2", ["-m", "9", "-r", "0"], 3000, "1", combos, False),
    ("real, dense and slow (33 lines 1e-4 apart)", ["-m", "33", "-r", "0"], 200000, "1", slow, False),
    ("real, seconds", ["-m", "2", "-t", "0.01", "-u", "50"], 20000, "0.01", [("30", 1.0, 0.0), ("1.23", 0.7, 0.5)], False),
    ("real, milliseconds", ["-m", "2", "-t", "10", "-u", "0.05"], 20000, "10",
     [("0.03", 1.0, 0.0), ("0.00123", 0.7, 0.5)], False),
    ("real, weak lines beside a strong one", ["-m", "3", "-r", "0"], 30000, "1",
     [("0.00123", 1000.0, 0.4), ("0.2345", 0.01, 0.0), ("0.3456", 0.005, 1.0)], False),
]

summary, lost_report = [], []
for index, (name, options, n, dt, lines, complex_) in enumerate(cases):
    path = write(f"s{index}", n, dt, lines, complex_)
    rows, failure = run(path, options)
    os.remove(path)
    asked = int(options[options.index("-m") + 1])
    found = rows or []
    step = float(dt)
    truth = [(float(f), a, p) for f, a, p in lines]
    fs = sorted(f for f, _, _ in truth)
    tol = min([1 / (n * step)] + [(b - a) / 2 for a, b in zip(fs, fs[1:])])
    worst = [0.0, 0.0, 0.0, 0.0]
    matched, used, detail = 0, set(), []
    for f, a, p in truth:
        near = min(range(len(found)), key=lambda k: abs(found[k][0] - f), default=None)
        if near is None or abs(found[near][0] - f) > tol:
            lost_report.append(f"{name}: lost f = {f:.10g} (amplitude {a:.4g}, phase {p:.4g})" +
                               ("" if near is None else
                                f"; nearest found f = {found[near][0]:.9f}, amplitude {found[near][1]:.8f}"))
            detail.append(f"  {f:14.10g} {a:12.6g} {p:9.5f}   lost")
            continue
        matched += 1
        used.add(near)
        ff, fa, fp = found[near]
        errs = (ff - f, fa - a, (fa - a) / a, wrap(fp - p))
        worst = [max(w, abs(e)) for w, e in zip(worst, errs)]
        detail.append(f"  {f:14.10g} {a:12.6g} {p:9.5f}   {ff:14.9f} {fa:14.8f} {fp:12.9f}   " +
                      " ".join(f"{e:10.2e}" for e in errs))
    for k, (ff, fa, fp) in enumerate(found):
        if k not in used:
            detail.append(f"  {'':14} {'':12} {'':9}   {ff:14.9f} {fa:14.8f} {fp:12.9f}   matches no true line")
    summary.append((name, " ".join(options), n, f"{len(found)} / {asked}", f"{matched} / {len(truth)}",
                    *(g(w) if matched else "-" for w in worst)))
    if failure:
        lost_report.append(f"{name}: orvane failed, {failure}")
    if verbose:
        print(f"\n{name}: orvane {' '.join(options)}, {n} samples, spacing {dt}; frequency errors in cycles per abscissa unit")
        print(f"  {'true f':>14} {'amplitude':>12} {'phase':>9}   {'found f':>14} {'amplitude':>14} {'phase':>12}   "
              f"{'freq err':>10} {'amp err':>10} {'rel':>10} {'phase err':>10}")
        print("\n".join(detail))
print()
print("| series | options | samples | found / asked | true lines matched | largest frequency error (cycles per abscissa unit) "
      "| largest amplitude error | largest relative amplitude error | largest phase error (rad) |")
print("|---" * 9 + "|")
for row in summary:
    print("| " + " | ".join(f"`{c}`" if k == 1 else str(c) for k, c in enumerate(row)) + " |")
print()
print("\n".join(lost_report) if lost_report else "no line lost")
print(f"load average after: {os.getloadavg()[0]:.1f}")
PY
