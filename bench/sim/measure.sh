#!/usr/bin/env bash
# Simulated frames per second of velquorinth-sim over a long scripted session, untraced and
# traced. Usage: bench/sim/measure.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build/release}
rounds=${2:-20}
sim=$build/host/sim/velquorinth-sim
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$here/session_keys.sh" "$rounds" > "$work/keys" 2> "$work/last"
frames=$(($(cat "$work/last") + 2))

run() {  # run N times, print the median wall time in seconds
  local times=()
  for _ in 1 2 3 4 5; do
    local start end
    start=$(date +%s%N)
    "$sim" --keys "$work/keys" --frames $((frames + 100)) "$@" > /dev/null
    end=$(date +%s%N)
    times+=($(( end - start )))
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n 3p
}

untraced=$(run)
traced=$(run --trace "$work/trace")
lines=$(wc -l < "$work/trace")
echo "session: $frames frames, $(grep -c press "$work/keys") key presses, $lines trace lines"
awk -v f="$frames" -v u="$untraced" -v t="$traced" 'BEGIN {
  printf "untraced: median %.3f s, %.0f frames/s\n", u / 1e9, f / (u / 1e9);
  printf "traced:   median %.3f s, %.0f frames/s\n", t / 1e9, f / (t / 1e9);
}'
