#!/usr/bin/env bash
# What an install holds, checked with the tools a distribution uses: every file in its place,
# desktop-file-validate on the desktop entry, appstreamcli on the metainfo with its desktop entry
# and icons, and man rendering both pages without a warning.
#   installed_files_test.sh ROOT
set -euo pipefail
source "$(dirname "$0")/lib.sh"
root=$1
need desktop-file-validate appstreamcli man

for f in usr/bin/velquorinth usr/bin/velquorinth-sim usr/share/man/man1/velquorinth.1.gz \
  usr/share/man/man1/velquorinth-sim.1.gz usr/share/doc/velquorinth/README.md usr/share/doc/velquorinth/COPYING \
  usr/share/doc/velquorinth/copyright usr/share/doc/velquorinth/changelog.gz usr/share/doc/velquorinth/screenshot.png \
  usr/share/applications/org.velquorinth.velquorinth.desktop usr/share/metainfo/org.velquorinth.velquorinth.metainfo.xml; do
  [[ -f $root/$f ]] || fail "$f is not installed"
done
for size in 16 22 24 32 48 64 128 256; do
  icon=$root/usr/share/icons/hicolor/${size}x${size}/apps/velquorinth.png
  [[ -f $icon ]] || fail "no ${size}x${size} icon"
  # The PNG's own header gives its size: width and height at bytes 16-23.
  [[ $(od -An -tu1 -j16 -N8 "$icon" | xargs) == "0 0 $((size >> 8)) $((size & 255)) 0 0 $((size >> 8)) $((size & 255))" ]] ||
    fail "the ${size}x${size} icon is not ${size}x${size}"
done
ls "$root"/usr/lib/*/velquorinth/libvelq_window.so > /dev/null 2>&1 || ls "$root"/usr/lib/velquorinth/libvelq_window.so > /dev/null ||
  fail "no window module in lib/velquorinth or lib/<multiarch>/velquorinth"
echo "ok: every file in its place"

desktop=$root/usr/share/applications/org.velquorinth.velquorinth.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate"
grep -qx "Terminal=false" "$desktop" && grep -qx "Categories=Graphics;Viewer;" "$desktop" || fail "the desktop entry's Terminal or Categories"
echo "ok: desktop-file-validate"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.velquorinth.velquorinth.metainfo.xml" || fail "appstreamcli validate"
appstreamcli validate-tree --no-net "$root" || fail "appstreamcli validate-tree"
echo "ok: appstreamcli validate, validate-tree"

for page in velquorinth velquorinth-sim; do
  LC_ALL=C.UTF-8 MANWIDTH=80 MANPAGER=cat man --warnings -l "$root/usr/share/man/man1/$page.1.gz" > "$work/$page.txt" 2> "$work/$page.err" ||
    fail "man -l $page.1.gz failed: $(cat "$work/$page.err")"
  [[ ! -s $work/$page.err ]] || fail "man -l $page.1.gz warns: $(cat "$work/$page.err")"
  grep -q "^NAME" "$work/$page.txt" || fail "$page(1) renders no NAME section"
done
# The simulator's page holds the key-script format and the trace lines.
for part in "press KEY" "release KEY" "bytes HH" "in PORT VAL" "outw PORT VAL" "exit STATUS"; do
  grep -qF "$part" "$work/velquorinth-sim.txt" || fail "velquorinth-sim(1) lacks '$part'"
done
# Every option and variable that a program's --help names is on its page too.
for page in velquorinth velquorinth-sim; do
  help=$("$root/usr/bin/$page" --help)
  source_text=$(gzip -dc "$root/usr/share/man/man1/$page.1.gz" | sed 's/\\-/-/g')
  for word in $(grep -oE -- '--[a-z][a-z-]+|VELQUORINTH_[A-Z]+|SDL_[A-Z_]+|COLORTERM' <<< "$help" | sort -u); do
    grep -qF -- "$word" <<< "$source_text" || fail "$page(1) lacks '$word', which --help names"
  done
done
echo "ok: man -l renders both pages without warnings; each page names what its --help names"
