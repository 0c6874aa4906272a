#!/usr/bin/env bash
# Sets up the machine, builds, and runs both programs on the example series.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh
bin=${BUILD_DIR:-build}
echo "== orvane on examples/sunspots_yearly.tsv"
"$bin"/orvane/orvane -m 6 -x examples/sunspots_yearly.tsv
echo "== kestrin on examples/sunspots_yearly.tsv"
"$bin"/kestrin/kestrin -l 0.07 -u 0.11 examples/sunspots_yearly.tsv | head -n 12
