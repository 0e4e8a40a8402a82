#!/usr/bin/env bash
# Installs what is missing, checks the layout of the sources (clang-format), builds, and runs
# every test: once in a plain build, once under AddressSanitizer and UndefinedBehaviorSanitizer,
# after a short run of each fuzzer; the plain build's production sources go through clang-tidy,
# and the web page is built and tested in a headless browser after the plain build's tests.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh --test --web
jobs=$(nproc)

echo "== format (clang-format)"
tools/check_format.sh

echo "== fuzzers (${FUZZ_SECONDS:=20} s each)"
CC=clang CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELQ_FUZZ=ON -DVELQ_TESTS=OFF -DVELQ_BENCH=OFF >/dev/null
cmake --build build/fuzz -j"$jobs" --target keyboard_fuzz terminal_decoder_fuzz
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r fuzz/terminal/corpus "$work/terminal"
mkdir -p "$work/keyboard"
fuzz() {  # NAME BINARY: run it, show its last lines, or everything when it finds a fault
  local name=$1 binary=$2
  if (cd "$work" && "$OLDPWD/$binary" -max_total_time="$FUZZ_SECONDS" -print_final_stats=1 "$name") > "$work/$name.log" 2>&1; then
    grep -E '^(Done|stat::number_of_executed_units)' "$work/$name.log" | sed "s/^/$name: /"
  else
    cat "$work/$name.log"
    return 1
  fi
}
fuzz keyboard build/fuzz/fuzz/keyboard/keyboard_fuzz
fuzz terminal build/fuzz/fuzz/terminal/terminal_decoder_fuzz

for variant in release asan; do
  dir=build/$variant
  extra=()
  [[ $variant == asan ]] && extra=(-DVELQ_SANITIZE=ON -DVELQ_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug)
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELQ_TESTS=ON -DVELQ_BENCH=ON "${extra[@]}" >/dev/null
  cmake --build "$dir" -j"$jobs"
  echo "== tests ($variant)"
  # Leak checking stays on; only the system libraries' own leaks are suppressed (tools/lsan.supp).
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    LSAN_OPTIONS=suppressions=$PWD/tools/lsan.supp:print_suppressions=0 \
    ctest --test-dir "$dir" --output-on-failure -j"$jobs"
  if [[ $variant == release ]]; then
    echo "== static checks (clang-tidy)"
    tools/check_tidy.sh "$dir" "$jobs"
    echo "== web page (chromium)"
    tests/web/run.sh
  fi
done
