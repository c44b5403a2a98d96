#!/usr/bin/env bash
# Builds the Debian package with debhelper (dpkg-buildpackage -us -uc) from a copy of this tree,
# and leaves it in OUT_DIR (default build/): telmor_VERSION_ARCH.deb, the debug symbols
# telmor-dbgsym_VERSION_ARCH.deb and the source package telmor_VERSION.dsc with its tarball.
# The build runs the tests that need no display; DEB_BUILD_OPTIONS=nocheck leaves them out.
# Install it with: sudo apt-get install ./build/telmor_*.deb
# The maintainer is in debian/control and debian/changelog (dch adds an entry).
# Usage: package.sh [OUT_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
src=$PWD
out=$(mkdir -p "${1:-build}" && cd "${1:-build}" && pwd)
scripts/install-deps.sh package

# dpkg-buildpackage works in the source folder and writes beside it: a copy of the tree's files
# (those git tracks or would track, else everything but build folders) keeps both clean.
work=$out/debian-build
rm -rf "$work"
mkdir -p "$work/telmor"
if git -C "$src" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git -C "$src" ls-files -z --cached --others --exclude-standard |
    (cd "$src" && xargs -0 sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' sh) |
    tar -C "$src" --null -T - -cf - | tar -C "$work/telmor" -xf -
else
  tar -C "$src" --exclude='./build*' --exclude='./out*' -cf - . | tar -C "$work/telmor" -xf -
fi
(cd "$work/telmor" && dpkg-buildpackage -us -uc) >"$work/build.log" 2>&1 || {
  tail -n 40 "$work/build.log" >&2
  echo "package.sh: dpkg-buildpackage failed, the whole log: $work/build.log" >&2
  exit 1
}
rm -f "$out"/telmor_*.deb "$out"/telmor-dbgsym_*.deb "$out"/telmor_*.dsc "$out"/telmor_*.tar.*
mv "$work"/telmor_*.deb "$work"/telmor_*.dsc "$work"/telmor_*.tar.* "$out"/
mv "$work"/telmor-dbgsym_*.deb "$out"/ 2>/dev/null || true
ls "$out"/telmor_*.deb
