#!/usr/bin/env bash
# Installs what is missing, builds, and starts velquorinth.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j"$(nproc)" --target velquorinth velquorinth-sim
exec build/release/host/velquorinth
