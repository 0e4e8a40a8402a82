#!/usr/bin/env bash
# The README's recording (docs/pack.png) is what its documented command makes, byte for byte.
# Usage: readme_recording_test.sh SIM SOURCE_ROOT
set -euo pipefail
sim=$1
root=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
args=(--keys docs/pack.keys --frames 400 --record 20-390:docs/pack.png)
command="velquorinth-sim ${args[*]}"
grep -qF -- "$command" "$root/README.md" || { echo "README.md does not show: $command"; exit 1; }
cd "$root"
"$sim" "${args[@]/docs\/pack.png/$work/pack.png}" 2> "$work/err" || [[ $? == 124 ]]
if ! cmp "$work/pack.png" docs/pack.png; then
  echo "docs/pack.png is not what the command makes: run it again and commit the result"
  exit 1
fi
echo ok
