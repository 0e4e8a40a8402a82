#!/usr/bin/env bash
# Installs what building and running need, builds velquorinth (and its simulator and picture
# viewer tool), and starts it.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELQ_TESTS=OFF -DVELQ_BENCH=OFF >/dev/null
# velq_dist too: the man pages, icons and the rest that `cmake --install` takes.
cmake --build build/release -j"$(nproc)" --target velquorinth velquorinth-sim velquorinth-look velq_dist
exec build/release/host/velquorinth
