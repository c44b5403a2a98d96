#!/usr/bin/env bash
# autopkgtest runs debian/tests on this machine (the null testbed): it installs the built package
# itself and runs the installed programs on the installed medium. The package is purged
# afterwards; the machine's installed packages are the same before and after.
# Usage: autopkgtest_test.sh SOURCE_DIR PACKAGE_DIR
set -euo pipefail
SOURCE_DIR=$(cd "$1" && pwd)
deb=$(ls "$2"/telmor_*.deb)
source "$(dirname "$0")/lib.sh"
need_root_without_package "installs a package"
tmp=$(mktemp -d /tmp/telmor-t38-autopkgtest-XXXXXX)
cleanup() {
  purge_package
  rm -rf "$tmp"
}
trap cleanup EXIT
before=$(installed_packages)
# The tests need the package's debian/ folder only, not a build tree.
mkdir "$tmp/src"
cp -r "$SOURCE_DIR/debian" "$tmp/src/"
status=0
autopkgtest --output-dir "$tmp/out" "$deb" "$tmp/src/" -- null >"$tmp/log" 2>&1 || status=$?
[ "$status" = 0 ] || fail "autopkgtest ended with $status: $(tail -n 30 "$tmp/log")"
grep -q '^installed-medium *PASS' "$tmp/out/summary" || fail "summary: $(cat "$tmp/out/summary")"
summary=$(cat "$tmp/out/summary")
cleanup
trap - EXIT
expect_packages_as_before "$before"
echo "ok: $summary"
