#!/usr/bin/env bash
# Simulated frames per second of velquorinth-sim over a long scripted session, untraced and
# traced, with the start-up (a run that ends at once) measured apart so that it is noise.
# Usage: bench/sim/measure.sh [BUILD_DIR] [ROUNDS]   (default 400 rounds, about a million frames)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build/release}
rounds=${2:-400}
sim=$build/host/sim/velquorinth-sim
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$here/session_keys.sh" "$rounds" > "$work/keys" 2> "$work/last"
frames=$(($(cat "$work/last") + 2))
printf '5 press esc\n6 release esc\n' > "$work/quick"

run() {  # KEYS ARGS...: run 5 times, print the median wall time in nanoseconds
  local keys=$1 times=()
  shift
  for _ in 1 2 3 4 5; do
    local start end
    start=$(date +%s%N)
    "$sim" --keys "$keys" --frames $((frames + 100)) "$@" > /dev/null
    end=$(date +%s%N)
    times+=($(( end - start )))
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n 3p
}

startup=$(run "$work/quick")
untraced=$(run "$work/keys")
traced=$(run "$work/keys" --trace "$work/trace")
lines=$(wc -l < "$work/trace")
echo "session: $frames frames, $(grep -c press "$work/keys") key presses, $lines trace lines"
awk -v f="$frames" -v s="$startup" -v u="$untraced" -v t="$traced" 'BEGIN {
  printf "start-up (a run that ends at frame 7): median %.1f ms\n", s / 1e6;
  printf "untraced: median %.3f s, %.0f frames/s (%.0f without the start-up)\n", u / 1e9, f / (u / 1e9), f / ((u - s) / 1e9);
  printf "traced:   median %.3f s, %.0f frames/s (%.0f without the start-up)\n", t / 1e9, f / (t / 1e9), f / ((t - s) / 1e9);
}'
