#!/usr/bin/env bash
# Wall time and peak memory of whole kestrin runs on synthetic series of 1e4, 1e5 and 1e6 lines
# (one band, table to /dev/null). Usage: bench/kestrin_e2e.sh [path/to/kestrin]
set -euo pipefail
source "$(dirname "$0")/e2e_timings.sh"
e2e_timings "${1:-build/kestrin/kestrin}" \
  '(1.0 + 0.5 * math.cos(0.003 * i)) * math.cos(0.6 * i) + 0.1 * math.sin(0.05 * i)' -l 0.08 -u 0.11
