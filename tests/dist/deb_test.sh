#!/usr/bin/env bash
# The Debian package: made by CPack from the build, its control data and contents read with
# dpkg-deb, checked by lintian (no errors), then unpacked into a scratch root and run from there
# as an install would be. Nothing is installed on this machine.
#   deb_test.sh BUILD_DIR TESTS_DIR SHOT_COMPARE VERSION
set -euo pipefail
source "$(dirname "$0")/lib.sh"
build=$1 tests=$2 compare=$3 version=$4
need cpack dpkg-deb dpkg-shlibdeps lintian

(cd "$build" && cpack -G DEB -B "$work/deb") > "$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack -G DEB"; }
deb=$(ls "$work"/deb/velquorinth_"$version"_*.deb)
echo "made $(basename "$deb")"

info=$(dpkg-deb --info "$deb")
echo "$info"
field() { dpkg-deb --field "$deb" "$1"; }
[[ $(field Package) == velquorinth && $(field Version) == "$version" ]] || fail "Package or Version"
[[ $(field Section) == graphics && $(field Priority) == optional ]] || fail "Section or Priority"
[[ $(field Description) == *"art pack"*"scripted and traced."* ]] || fail "the description"
depends=$(field Depends)
for lib in libsdl2-2.0-0 libpng16-16 libc6 libstdc++6; do
  [[ $depends == *"$lib "* ]] || fail "Depends lacks $lib: $depends"
done
# Run time only: no headers, no compilers, nothing of the build.
[[ $depends != *-dev* && $depends != *console-data* ]] || fail "Depends names a build package: $depends"

contents=$(dpkg-deb --contents "$deb")
for f in ./usr/bin/velquorinth ./usr/bin/velquorinth-sim ./usr/share/man/man1/velquorinth.1.gz \
  ./usr/share/man/man1/velquorinth-sim.1.gz ./usr/share/applications/org.velquorinth.velquorinth.desktop \
  ./usr/share/metainfo/org.velquorinth.velquorinth.metainfo.xml ./usr/share/icons/hicolor/48x48/apps/velquorinth.png \
  ./usr/share/icons/hicolor/256x256/apps/velquorinth.png ./usr/share/doc/velquorinth/copyright \
  ./usr/share/doc/velquorinth/changelog.gz ./usr/share/doc/velquorinth/README.md; do
  grep -qE " $f\$" <<< "$contents" || fail "the package lacks $f"
done
grep -qE " \./usr/lib/([^/]+/)?velquorinth/libvelq_window\.so$" <<< "$contents" || fail "the package lacks the window module"
[[ $(awk '{print $2}' <<< "$contents" | sort -u) == root/root ]] || fail "files not owned by root"
# The embedded console font's copyright is in the package's.
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/velquorinth/copyright > "$work/copyright"
grep -q "console-data" "$work/copyright" && grep -q "^License: GPL-2$" "$work/copyright" || fail "the font's copyright"
echo "ok: dpkg-deb --info and --contents"

# lintian: errors fail; warnings and notes are shown.
lintian_status=0
lintian --fail-on error --display-info "$deb" > "$work/lintian.txt" 2>&1 || lintian_status=$?
grep -v "running with root privileges" "$work/lintian.txt" || true
[[ $lintian_status -eq 0 ]] || fail "lintian reports errors (status $lintian_status)"
echo "ok: lintian, no errors"

dpkg-deb -x "$deb" "$work/root"
"$tests/installed_files_test.sh" "$work/root"
"$tests/run_installed.sh" "$work/root" "$compare" "$version"
