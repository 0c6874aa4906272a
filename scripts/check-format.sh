#!/usr/bin/env bash
# Checks that every C and C++ source the repository tracks is laid out as .clang-format says, so
# that a change shows only what it changes. Prints the files that drift; `clang-format -i FILE`
# mends one.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang-format >/dev/null 2>&1; then
  echo "check-format: clang-format is missing (scripts/setup.sh installs it)" >&2
  exit 1
fi
drift=()
while IFS= read -r -d '' file; do
  if ! clang-format --dry-run --Werror "$file" >/dev/null 2>&1; then
    drift+=("$file")
  fi
done < <(git ls-files -z -- '*.c' '*.cc' '*.cpp' '*.h' '*.hpp')
if [ ${#drift[@]} -ne 0 ]; then
  echo "check-format: these files are not laid out as .clang-format says:" >&2
  printf '  %s\n' "${drift[@]}" >&2
  exit 1
fi
echo "check-format: every source file is clang-format clean"
