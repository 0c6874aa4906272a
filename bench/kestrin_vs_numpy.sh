#!/usr/bin/env bash
# kestrin against the same pipeline in numpy/scipy on the same file, in the same run: read the
# table (numpy.loadtxt), remove the mean, pad to the transform length, FFT bandpass with the Taner
# filter, scipy.signal.hilbert, envelope, phase, unwrapped phase, instantaneous frequency, write
# seven columns with the same formats (numpy.savetxt). Wall times are the minimum of a few runs.
#
# Usage: bench/kestrin_vs_numpy.sh [path/to/kestrin] [lines]   (default build/kestrin/kestrin, 1e6)
# Installs python3-numpy and python3-scipy with apt-get when they are missing and this runs as
# root; the test suite never needs them.
set -euo pipefail
bin=${1:-build/kestrin/kestrin}
n=${2:-1000000}
runs=${RUNS:-3}
# Debian's interpreter, where Debian's numpy and scipy live (a python3 earlier on PATH may not see them).
py=/usr/bin/python3

if ! $py -c 'import numpy, scipy.signal' 2>/dev/null; then
  if [ "$(id -u)" = 0 ]; then
    apt-get install -y -q python3-numpy python3-scipy >/dev/null
  else
    echo "python3-numpy and python3-scipy are missing (run as root to install them)" >&2
    exit 1
  fi
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
$py - "$n" > "$tmp/s.tsv" <<'PY'
import math, sys
n = int(sys.argv[1])
out = sys.stdout
for i in range(n):
    v = (1.0 + 0.5 * math.cos(0.003 * i)) * math.cos(0.6 * i) + 0.1 * math.sin(0.05 * i)
    out.write("%d\t%.10f\n" % (i, v))
PY

cat > "$tmp/pipeline.py" <<'PY'
import math, sys
import numpy as np
import scipy.signal

path, out, fl, fh, rollover = sys.argv[1], sys.argv[2], float(sys.argv[3]), float(sys.argv[4]), 1e12
dt = 1.0
t, x = np.loadtxt(path, delimiter="\t", usecols=(0, 1), unpack=True)
n = x.size

def next_dft_n(n):
    cands = [2, 4, 8, 16] + [f << k for k in range(5, max(5, math.ceil(math.log2(n))) + 1)
                             for f in (1, 3, 5, 15)]
    return min(c for c in cands if c >= n)

m = next_dft_n(n)
front = (m - n + 1) // 2
y = np.zeros(m)
y[front:front + n] = x - x.mean()

two_pi = 6.283185307179586
df = two_pi / (m * dt)
wc = ((fl + fh) * 0.5) * two_pi
bw = fh * two_pi - fl * two_pi
tt = math.log((rollover * 2.302585092994046) / 6.931471805599455 + 1.0)
c = (2.0 + bw) / bw
p = (tt + tt) / math.log(c * c)
w = np.fft.fftfreq(m, d=1.0 / m) * df
shape = np.exp(-np.power(2.0 * np.abs(np.abs(w) - wc) / bw, p)) * 0.7071067811865475
h = m // 2
shape[:h + 1] /= shape[:h + 1].max()
if shape[h:].max() != 0.0:
    shape[h:] /= shape[h:].max()

filtered = np.fft.irfft(np.fft.rfft(y) * shape[:h + 1], m)
analytic = scipy.signal.hilbert(filtered)[front:front + n]
amp = np.abs(analytic)
phase = np.angle(analytic)
unwrapped = np.unwrap(phase)
g = np.diff(unwrapped) / (dt * two_pi)
inst_freq = np.concatenate(([g[0]], g))
table = np.column_stack((t, x, filtered[front:front + n], amp, np.arctan(phase), inst_freq, unwrapped))
np.savetxt(out, table, fmt=["% 14.4f"] + ["% 011.9f"] * 6, delimiter="\t",
           header="    time\t            x\t         filt\t         amp\t  instPhase\t    instFreq\t   unwrapped",
           comments="")
PY

# Minimum wall time of `runs` runs of the command given.
best() {
  $py - "$runs" "$@" <<'PY'
import subprocess, sys, time
runs, cmd = int(sys.argv[1]), sys.argv[2:]
times = []
for _ in range(runs):
    t = time.perf_counter()
    subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    times.append(time.perf_counter() - t)
print(f"{min(times):.3f}")
PY
}

k=$(best "$bin" -l 0.08 -u 0.11 "$tmp/s.tsv")
p=$(best $py "$tmp/pipeline.py" "$tmp/s.tsv" /dev/null 0.08 0.11)
$py - "$n" "$k" "$p" <<'PY'
import sys
n, k, p = int(sys.argv[1]), float(sys.argv[2]), float(sys.argv[3])
print(f"{n} lines: kestrin {k:.3f} s, numpy/scipy {p:.3f} s, ratio {p / k:.1f}x (minimum of runs)")
PY
