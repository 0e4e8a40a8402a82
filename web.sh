#!/usr/bin/env bash
# Builds velquorinth.html (the pack as one web page) and serves it on 127.0.0.1 until Ctrl+C.
#   ./web.sh            build, serve, print the address
#   ./web.sh --build    build only; the page is build/web/velquorinth.html
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh --web
jobs=$(nproc)
# The tools that run during the build (picture compiler, font embedder, icon cutter) are native.
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j"$jobs" --target velq-pic velq_font_embed velq-icon
# Debian's emcc runs on whatever node is first on PATH; its own modules are Debian's.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
emcmake cmake -S . -B build/web -DCMAKE_BUILD_TYPE=Release -DVELQ_NATIVE_BUILD="$PWD/build/release" >/dev/null
cmake --build build/web -j"$jobs" --target velquorinth-page
page=build/web/velquorinth.html
echo "velquorinth: $page ($(stat -c %s "$page") bytes)"
[[ ${1:-} == --build ]] && exit 0

site=$(mktemp -d)
trap 'rm -rf "$site"' EXIT
cp "$page" "$site/velquorinth.html"
python3 - "$site" <<'PY'
import functools, http.server, sys
handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=sys.argv[1])
with http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler) as server:
    print(f"velquorinth: open http://127.0.0.1:{server.server_address[1]}/velquorinth.html"
          " (Ctrl+C stops the server)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
PY
