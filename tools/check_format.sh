#!/usr/bin/env bash
# Checks that every tracked C and C++ source is as clang-format 14 (the tree's .clang-format)
# lays it out; prints each place that differs and exits 1 when any does. Tables laid out by hand
# are fenced with // clang-format off and // clang-format on.
#
#   tools/check_format.sh
set -euo pipefail
cd "$(dirname "$0")/.."
format=$(command -v clang-format-14 || command -v clang-format)
major=$("$format" --version | sed -nE 's/.*version ([0-9]+)\..*/\1/p')
[[ $major == 14 ]] || { echo "check_format: clang-format 14 is needed, $format is $major" >&2; exit 2; }
git ls-files -z -- '*.c' '*.cc' '*.cpp' '*.h' '*.hpp' | xargs -0 -r -P "$(nproc)" -n 16 "$format" --dry-run -Werror
