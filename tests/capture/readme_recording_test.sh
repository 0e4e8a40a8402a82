#!/usr/bin/env bash
# The README's recording (docs/pack.png) is what its documented command makes, byte for byte,
# and the command ends cleanly: the pack's own farewell and status, no message.
# Usage: readme_recording_test.sh SIM SOURCE_ROOT
set -euo pipefail
sim=$1
root=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
args=(--keys docs/pack.keys --record 20-390:docs/pack.png)
command="velquorinth-sim ${args[*]}"
grep -qF -- "$command" "$root/README.md" || { echo "README.md does not show: $command"; exit 1; }
cd "$root"
status=0
"$sim" "${args[@]/docs\/pack.png/$work/pack.png}" > "$work/out" 2> "$work/err" || status=$?
# The script ends the pack as a user would: its farewell and its normal status, nothing said.
if [[ $status != 18 || -s "$work/err" || "$(cat "$work/out")" != "velquorinth 1997" ]]; then
  echo "the command ends with status $status, saying: $(cat "$work/err")"
  exit 1
fi
if ! cmp "$work/pack.png" docs/pack.png; then
  echo "docs/pack.png is not what the command makes: run it again and commit the result"
  exit 1
fi
echo ok
