#!/usr/bin/env bash
# Installs the build into a fresh DESTDIR with prefix /usr, as a packager would; nothing outside
# that folder is touched.
#   stage.sh BUILD_DIR DESTDIR
set -euo pipefail
build=$1 dest=$2
rm -rf "$dest"
DESTDIR=$dest cmake --install "$build" --prefix /usr > "$dest.log" || { cat "$dest.log"; exit 1; }
echo "installed into $dest:"
(cd "$dest" && find . -type f | sort)
