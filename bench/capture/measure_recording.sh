#!/usr/bin/env bash
# Sizes and speed of velquorinth-sim --record: the menu for 10 s (701 frames), the README's
# session, and a long session that opens every picture and scrolls the documents (one round of
# bench/sim/session_keys.sh). Speed is emulated time over wall time, the median of 5 runs.
# Usage: bench/capture/measure_recording.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$here/../..
build=${1:-$root/build/release}
sim=$build/host/sim/velquorinth-sim
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$root/bench/sim/session_keys.sh" 1 > "$work/session" 2> "$work/last"
session_frames=$(($(cat "$work/last") + 2))

median() {  # ARGS...: runs the simulator 5 times, prints the median wall time in ns
  local times=()
  for _ in 1 2 3 4 5; do
    local start end
    start=$(date +%s%N)
    "$sim" "$@" > /dev/null 2>&1 || true
    end=$(date +%s%N)
    times+=($((end - start)))
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n 3p
}

report() {  # NAME FRAMES FILE NS [PLAIN_NS]
  awk -v name="$1" -v frames="$2" -v bytes="$(stat -c %s "$3")" -v ns="$4" -v plain="${5:-0}" 'BEGIN {
    real = frames * 404100 / 28322000;
    printf "%-9s %6d frames (%6.1f s): %8d bytes, %6.1f KB/s of display; recorded in %.3f s, %5.0fx real time",
           name, frames, real, bytes, bytes / 1024 / real, ns / 1e9, real / (ns / 1e9);
    if (plain > 0) printf " (%.3f s without recording)", plain / 1e9;
    printf "\n";
  }'
}

menu_ns=$(median --frames 701 --record 0-700:"$work/menu.apng")
menu_plain=$(median --frames 701)
report menu 701 "$work/menu.apng" "$menu_ns" "$menu_plain"

readme_ns=$(median --keys "$root/docs/pack.keys" --record 20-390:"$work/readme.apng")
report readme 371 "$work/readme.apng" "$readme_ns"

session_ns=$(median --keys "$work/session" --frames "$session_frames" --record 0-"$session_frames":"$work/session.apng")
session_plain=$(median --keys "$work/session" --frames "$session_frames")
report session $((session_frames + 1)) "$work/session.apng" "$session_ns" "$session_plain"
