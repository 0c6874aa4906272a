# Sourced by the end-to-end bench scripts. e2e_timings BIN EXPR ARGS... writes synthetic series of
# 1e4, 1e5 and 1e6 lines "i<TAB>value", the value being the Python expression EXPR of i (module
# math at hand), runs BIN ARGS... FILE on each with output to /dev/null, and prints its wall time
# and the peak memory of the largest run so far.
e2e_timings() {
  local bin=$1 expr=$2
  shift 2
  e2e_tmp=$(mktemp -d)
  trap 'rm -rf "$e2e_tmp"' EXIT
  for n in 10000 100000 1000000; do
    python3 - "$n" "$expr" > "$e2e_tmp/s.tsv" <<'PY'
import math, sys
n = int(sys.argv[1])
value = eval("lambda i: " + sys.argv[2], {"math": math})
out = sys.stdout
for i in range(n):
    out.write("%d\t%.10f\n" % (i, value(i)))
PY
    python3 - "$bin" "$e2e_tmp/s.tsv" "$n" "$@" <<'PY'
import resource, subprocess, sys, time
bin, path, n, args = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
t = time.perf_counter()
subprocess.run([bin, *args, path], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
wall = time.perf_counter() - t
peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024
print(f"{n:>8} lines: {wall:7.3f} s wall, {peak:7.1f} MiB peak")
PY
  done
}
