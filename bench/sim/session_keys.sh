#!/usr/bin/env bash
# Writes a long key script: the menu walked entry by entry, every picture opened, the documents
# paged down and up, the tutorial scrolled to its end and back, then Esc. Prints the script on
# standard output and the frame of its last event on standard error.
set -euo pipefail
rounds=${1:-20}
f=10
tap() { echo "$f press $1"; echo "$((f + 1)) release $1"; f=$((f + ${2:-12})); }
for ((round = 0; round < rounds; round++)); do
  tap home
  for entry in 0 1 3 2 4 5 6 7 8 9 10 11; do
    case $entry in
      0) ;;
      1|3|2|4|9) tap down ;;
      *) tap right ;;
    esac
    tap enter 20
    if [[ $entry -le 3 ]]; then
      tap pgdn 60; tap pgdn 60; tap pgup 60
      if [[ $entry == 2 ]]; then tap end 230; tap home 230; fi
      echo "$f press down"; f=$((f + 40)); echo "$f release down"; f=$((f + 5))
    fi
    tap esc 20
  done
  # a while on the menu with the pulse running
  f=$((f + 500))
done
tap esc 20
echo "$f" >&2
