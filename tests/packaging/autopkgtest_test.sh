#!/usr/bin/env bash
# autopkgtest runs debian/tests on this machine (the null testbed): it installs the built package
# itself and runs the installed programs on the installed medium. The package is purged
# afterwards; the machine's installed packages are the same before and after.
# Usage: autopkgtest_test.sh SOURCE_DIR PACKAGE_DIR
set -euo pipefail
SOURCE_DIR=$(cd "$1" && pwd)
deb=$(ls "$2"/telmor_*.deb)
fail() { echo "FAIL: $*" >&2; exit 1; }
[ "$(id -u)" = 0 ] || { echo "skipped: installs a package, needs root"; exit 77; }
if dpkg-query -W -f='${Status}' telmor 2>/dev/null | grep -q installed; then
  echo "skipped: telmor is installed on this machine already"; exit 77
fi
tmp=$(mktemp -d /tmp/telmor-t38-autopkgtest-XXXXXX)
cleanup() {
  dpkg-query -W -f='${Status}' telmor 2>/dev/null | grep -q 'ok installed\|config-files' &&
    dpkg --purge telmor >/dev/null 2>&1
  rm -rf "$tmp"
}
trap cleanup EXIT
before=$(dpkg-query -W -f='${Package} ${Version} ${Status}\n' | sort)
# The tests need the package's debian/ folder only, not a build tree.
mkdir "$tmp/src"
cp -r "$SOURCE_DIR/debian" "$tmp/src/"
status=0
autopkgtest --output-dir "$tmp/out" "$deb" "$tmp/src/" -- null >"$tmp/log" 2>&1 || status=$?
[ "$status" = 0 ] || fail "autopkgtest ended with $status: $(tail -n 30 "$tmp/log")"
grep -q '^installed-medium *PASS' "$tmp/out/summary" || fail "summary: $(cat "$tmp/out/summary")"
cleanup
trap - EXIT
after=$(dpkg-query -W -f='${Package} ${Version} ${Status}\n' | sort)
[ "$before" = "$after" ] || fail "the installed packages changed: $(diff <(echo "$before") <(echo "$after"))"
echo "ok: $(cat "$tmp/out/summary" 2>/dev/null || echo installed-medium PASS)"
