#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need (numpy for the check of
# the README's recipes).
# Runs apt-get only when something is missing; says what is missing when it cannot install.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  libfftw3-dev libblas-dev liblapack-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  locales bsdutils util-linux python3-numpy
  clang-14 libclang-rt-14-dev clang-format
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "setup: these Debian packages are missing: ${missing[*]}" >&2
  echo "setup: run this script as root (or install them with apt-get) and try again" >&2
  exit 1
fi

echo "setup: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
apt-get update
apt-get install -y --no-install-recommends "${missing[@]}"
