#!/usr/bin/env bash
# Builds velquorinth.html and tests it in Debian's chromium (headless): the page's tests need the
# native simulator of build/release for the frames they compare with.
set -euo pipefail
cd "$(dirname "$0")/../.."
./web.sh --build
cmake --build build/release -j"$(nproc)" --target velquorinth-sim
command -v npm >/dev/null || { echo "tests/web: npm is missing (it comes with Node.js)" >&2; exit 1; }
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
cd tests/web
# One file at a time: each starts a browser of its own, and their timings want the machine.
exec node --test --test-reporter=spec --test-concurrency=1 page.test.js visibility.test.js hands.test.js
