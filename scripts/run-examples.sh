#!/usr/bin/env bash
# Sets up the machine, builds the two programs (nothing else), and runs both on the example series.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh orvane kestrin
bin=${BUILD_DIR:-build}
echo "== orvane on examples/sunspots_yearly.tsv"
"$bin"/orvane/orvane -m 6 -x examples/sunspots_yearly.tsv
echo "== kestrin on examples/sunspots_yearly.tsv (first lines of its table)"
# kestrin writes one line per sample; its table goes to a file first and only its head is shown.
# Piping it straight into head would end kestrin with SIGPIPE once head has its lines, which
# pipefail turns into a failure of the whole script.
table=$(mktemp "${TMPDIR:-/tmp}/kestrin-example.XXXXXX")
trap 'rm -f "$table"' EXIT
"$bin"/kestrin/kestrin -l 0.07 -u 0.11 examples/sunspots_yearly.tsv >"$table"
head -n 6 "$table"
