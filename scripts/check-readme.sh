#!/usr/bin/env bash
# Runs the command blocks of README.md as a reader would, against the release build, and checks
# what they print.
#
# A fenced block marked `sh` is a command block; a plain fenced block that follows it with only
# blank lines between is what the commands print on standard output. Each command block runs
# with bash -e, in the order of the README, in one scratch folder where build/ is the release
# build and examples/ the example series (files that one block writes, the next can read); it
# must end with status 0 and print exactly its output block, when it has one. Standard error is
# not compared: it carries the log lines' times and process numbers.
#
# The blocks under the headings that build or install (listed below) are not run. Every other
# fenced block must be a command block or the output block of one, so that no shown output goes
# unchecked.
#
# Usage: scripts/check-readme.sh   (BUILD_DIR: the release build, default build)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=$(realpath "${BUILD_DIR:-build}")
for program in orvane kestrin; do
  if [ ! -x "$build_dir/$program/$program" ]; then
    echo "check-readme: $build_dir/$program/$program is missing: build the programs first" >&2
    exit 1
  fi
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/check-readme.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
ln -s "$build_dir" "$scratch/build"
ln -s "$PWD/examples" "$scratch/examples"

# The README's recipes use Debian's python3 with Debian's numpy (scripts/setup.sh installs it); a
# python3 placed earlier on PATH (a version manager's, say) may not see it.
PATH=/usr/bin:$PATH python3 - README.md "$scratch" <<'PY'
import difflib, re, subprocess, sys

readme, scratch = sys.argv[1], sys.argv[2]
not_run = ["Quick start", "Install", "Building by hand"]

lines = open(readme, encoding="utf-8").read().split("\n")
blocks = []  # (first line of the text, info string, text, section, index of the closing line)
section, seen, i = "", set(), 0
while i < len(lines):
    line = lines[i]
    heading = re.match(r"(#{1,6}) (.*)", line)
    if heading and len(heading.group(1)) <= 2:
        section = heading.group(2).strip()
        seen.add(section)
    fence = re.match(r"```(.*)$", line)
    if fence:
        start, body = i + 1, []
        i += 1
        while i < len(lines) and lines[i] != "```":
            body.append(lines[i])
            i += 1
        if i == len(lines):
            sys.exit(f"check-readme: README.md:{start}: the block is not closed")
        blocks.append((start, fence.group(1).strip(), "".join(l + "\n" for l in body), section, i))
    i += 1

missing = [s for s in not_run if s not in seen]
if missing:
    sys.exit("check-readme: README.md has no section " + ", ".join(repr(s) for s in missing) +
             "; say in this script which sections hold the blocks that build")

failures, commands, outputs = 0, 0, 0
k = 0
while k < len(blocks):
    start, info, text, section, end = blocks[k]
    if section in not_run:
        k += 1
        continue
    if info != "sh":
        why = ("an output block that follows no command block" if info == "" else
               f"a block marked '{info}', which is neither a command block nor an output block")
        print(f"check-readme: README.md:{start}: {why}", file=sys.stderr)
        failures += 1
        k += 1
        continue
    expected = None
    if k + 1 < len(blocks):
        n_start, n_info, n_text, _, _ = blocks[k + 1]
        between = lines[end + 1:n_start - 1]
        if n_info == "" and all(l.strip() == "" for l in between):
            expected = n_text
    commands += 1
    p = subprocess.run(["bash", "-e", "-c", text], cwd=scratch, stdin=subprocess.DEVNULL,
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    out = p.stdout.decode("utf-8", "replace")
    if p.returncode != 0:
        failures += 1
        print(f"check-readme: README.md:{start}: the commands ended with status {p.returncode}:\n{text}"
              f"standard error:\n{p.stderr.decode('utf-8', 'replace')}", file=sys.stderr)
    elif expected is not None and out != expected:
        failures += 1
        diff = "".join(difflib.unified_diff(expected.splitlines(True), out.splitlines(True),
                                            "README.md", "printed"))
        print(f"check-readme: README.md:{start}: the commands print other output than the README shows:\n"
              f"{text}{diff}", file=sys.stderr)
    if expected is not None:
        outputs += 1
        k += 2
    else:
        k += 1

if failures:
    sys.exit(f"check-readme: {failures} of the README's blocks failed")
print(f"check-readme: {commands} command blocks ran, {outputs} of them with their output compared")
PY
