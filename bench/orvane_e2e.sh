#!/usr/bin/env bash
# Wall time and peak memory of whole orvane runs on synthetic series of 1e4, 1e5 and 1e6 lines
# (30 frequencies). Usage: bench/orvane_e2e.sh [path/to/orvane]
set -euo pipefail
source "$(dirname "$0")/e2e_timings.sh"
e2e_timings "${1:-build/orvane/orvane}" \
  'sum(math.cos(2 * math.pi * (0.0113 * k + 1e-4 * k * k) * i + k) / k for k in range(1, 41))' -m 30
