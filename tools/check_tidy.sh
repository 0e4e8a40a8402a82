#!/usr/bin/env bash
# Runs clang-tidy (the checks of .clang-tidy, every warning an error) over the production sources
# of a build's compile_commands.json, several files at a time; the tests, benchmarks and fuzzers
# are left out, and so are sources the build generates.
#
#   tools/check_tidy.sh BUILD_DIR [JOBS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?usage: tools/check_tidy.sh BUILD_DIR [JOBS]}
jobs=${2:-$(nproc)}
tidy=$(command -v clang-tidy-14 || command -v clang-tidy)
[[ -f $build/compile_commands.json ]] || { echo "check_tidy: no $build/compile_commands.json" >&2; exit 2; }
folders='app|machine|viewer|content|pc|render|text|capture|host|files|image|tools'
mapfile -t files < <(python3 - "$build/compile_commands.json" "$root" "$folders" <<'PY'
import json, os, re, sys
entries, root, folders = json.load(open(sys.argv[1])), sys.argv[2], sys.argv[3]
wanted = re.compile(r"^(%s)/" % folders)
seen = set()
for e in entries:
    path = os.path.normpath(os.path.join(e["directory"], e["file"]))
    rel = os.path.relpath(path, root)
    if wanted.match(rel) and rel not in seen:
        seen.add(rel)
        print(path)
PY
)
[[ ${#files[@]} -gt 0 ]] || { echo "check_tidy: no production sources in $build" >&2; exit 2; }
echo "clang-tidy: ${#files[@]} files, $jobs at a time"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# Headers are checked where a production source includes them; generated ones are not ours.
if ! printf '%s\0' "${files[@]}" |
  xargs -0 -P "$jobs" -n 4 "$tidy" -p "$build" --quiet --header-filter="^$root/($folders)/" >"$log" 2>&1; then
  grep -E '(warning|error):' "$log" | sort -u | sed "s|^$root/||" >&2 || cat "$log" >&2
  exit 1
fi
