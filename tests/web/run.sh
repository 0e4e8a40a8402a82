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
exec node --test --test-reporter=spec page.test.js hands.test.js
