#!/usr/bin/env bash
# The version and its date have one source, the newest entry of debian/changelog: dpkg's own
# reading of it must agree with everything that carries them (both programs' --version, the
# man pages, the metainfo's releases), and the man pages and metainfo in the tree must not spell
# a version by hand. The build's reading (packaging/version.cmake) is also checked against dpkg's
# on changelogs as dch writes them.
# Usage: version_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
SOURCE_DIR=$(cd "$1" && pwd)
BUILD_DIR=$(cd "$2" && pwd)
source "$(dirname "$0")/lib.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Every entry as "VERSION YYYY-MM-DD", newest first, as dpkg reads the changelog $1.
dpkg_entries() {
  dpkg-parsechangelog -l "$1" --format rfc822 --all >"$tmp/entries"
  sed -n 's/^Version: //p' "$tmp/entries" >"$tmp/versions"
  sed -n 's/^Date: //p' "$tmp/entries" |
    sed -E 's/^[A-Za-z]+, +([0-9]+) ([A-Za-z]+) ([0-9]+) .*/\1 \2 \3/' |
    while read -r d m y; do date -u -d "$d $m $y" +%F; done >"$tmp/dates"
  paste -d' ' "$tmp/versions" "$tmp/dates"
}
# The same as packaging/version.cmake reads it.
cmake_entries() {
  cat >"$tmp/print.cmake" <<'CMAKE'
include(${VERSION_CMAKE})
message("${TELMOR_VERSION} ${TELMOR_DATE} ${TELMOR_NUMERIC_VERSION}")
message("${TELMOR_RELEASES}")
CMAKE
  cmake -DTELMOR_CHANGELOG="$1" -DVERSION_CMAKE="$SOURCE_DIR/packaging/version.cmake" -P "$tmp/print.cmake" 2>&1
}
releases_of() { sed -n 's:.*<release version="\([^"]*\)" date="\([^"]*\)"/>.*:\1 \2:p' "$1"; }

# The build's reading against dpkg's: the real changelog and two as dch writes them.
for changelog in "$SOURCE_DIR/debian/changelog" "$(dirname "$0")"/changelogs/*; do
  out=$(cmake_entries "$changelog")
  expected=$(dpkg_entries "$changelog")
  newest=$(head -n1 <<<"$expected")
  [ "$(head -n1 <<<"$out" | cut -d' ' -f1,2)" = "$newest" ] ||
    fail "$(basename "$changelog"): the build reads '$(head -n1 <<<"$out")', dpkg '$newest'"
  [ "$(tail -n +2 <<<"$out" | releases_of /dev/stdin)" = "$expected" ] ||
    fail "$(basename "$changelog"): the build's releases $(tail -n +2 <<<"$out"), dpkg's $expected"
done

# What the build made carries the changelog's newest version and date.
read -r version day < <(dpkg_entries "$SOURCE_DIR/debian/changelog" | head -n1)
for program in telmor-setup telmor-medium; do
  line=$("$BUILD_DIR/$program" --version | head -n1)
  [ "$line" = "$program (telmor) $version" ] || fail "$program --version says '$line', the changelog $version"
  th=$(head -n1 "$BUILD_DIR/packaging/$program.1")
  [[ $th == ".TH "*" 1 $day \"telmor $version\" "* ]] || fail "$program.1: '$th', the changelog $version of $day"
  # In the tree the page names no version of its own: the build fills it in.
  grep -qE '^\.TH .*@TELMOR_DATE@ "telmor @TELMOR_VERSION@"' "$SOURCE_DIR/packaging/$program.1" ||
    fail "packaging/$program.1 spells its version by hand: $(head -n1 "$SOURCE_DIR/packaging/$program.1")"
done
metainfo=$BUILD_DIR/packaging/de.telmor.setup.metainfo.xml
[ "$(releases_of "$metainfo")" = "$(dpkg_entries "$SOURCE_DIR/debian/changelog")" ] ||
  fail "the metainfo's releases: $(releases_of "$metainfo")"
[ -z "$(releases_of "$SOURCE_DIR/packaging/de.telmor.setup.metainfo.xml")" ] ||
  fail "packaging/de.telmor.setup.metainfo.xml spells a release by hand"
echo "ok: $version of $day everywhere"
