#!/usr/bin/env bash
# What the project's scripts install: demo.sh and package.sh only the build and run dependencies
# (package.sh GoogleTest too, for the package's build-time tests, unless DEB_BUILD_OPTIONS has
# nocheck), build.sh and test.sh the test tools as well; demo.sh without a display stops before
# it installs or builds anything. apt-get, dpkg-query, sudo, cmake and ninja are stand-ins that record their
# calls (every package counts as missing; cmake or dpkg-buildpackage ends the script after the
# installation).
# Usage: setup_scripts_test.sh SOURCE_DIR
set -euo pipefail
SOURCE_DIR=$(cd "$1" && pwd)
tmp=$(mktemp -d /tmp/telmor-scripts-XXXXXX)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir "$tmp/bin"
stub() {  # NAME BODY
  printf '#!/bin/sh\n%s\n' "$2" >"$tmp/bin/$1"
  chmod +x "$tmp/bin/$1"
}
stub dpkg-query 'exit 1'
stub apt-get 'echo "$*" >>"$CALLS"'
stub sudo 'exec "$@"'
stub cmake 'echo "cmake $*" >>"$CALLS"; exit 7'
stub ninja 'echo "ninja $*" >>"$CALLS"; exit 7'
stub dpkg-buildpackage 'echo "dpkg-buildpackage $*" >>"$CALLS"; exit 7'
export PATH=$tmp/bin:$PATH CALLS=$tmp/calls

# run SCRIPT DISPLAY [ARGS]: leaves STATUS, the calls in $CALLS and the output in $tmp/out.
run() {
  rm -f "$CALLS"
  STATUS=0
  DISPLAY=$2 "$SOURCE_DIR/scripts/$1" "${@:3}" >"$tmp/out" 2>&1 || STATUS=$?
  touch "$CALLS"
}
installed() { sed -n 's/^install -y -qq --no-install-recommends //p' "$CALLS" | tr ' ' '\n'; }
test_tools='^(clang|libclang-rt-14-dev|googletest|libgtest-dev|libgmock-dev|libbenchmark-dev|openbox|xvfb|xdotool|imagemagick|lintian|desktop-file-utils|appstream|mandoc|minisign)$'

for script in demo.sh package.sh; do
  run "$script" remote-host:0 "$tmp/package"
  grep -q '^\(cmake\|dpkg-buildpackage\) ' "$CALLS" || fail "$script did not reach the build: $STATUS $(cat "$tmp/out")"
  installed | grep -qx libfltk1.3-dev || fail "$script installs no FLTK: $(cat "$CALLS")"
  installed | grep -qx cmake || fail "$script installs no cmake: $(cat "$CALLS")"
  extra=$(installed | grep -Ex "$test_tools" | tr '\n' ' ') || true
  [ "$script $extra" = "demo.sh " ] || [ "$script $extra" = "package.sh libgtest-dev " ] ||
    fail "$script installs test tools: $extra"
done
DEB_BUILD_OPTIONS="parallel=2 nocheck" run package.sh remote-host:0 "$tmp/package"
if installed | grep -Ex "$test_tools"; then fail "package.sh with nocheck installs test tools"; fi
run demo.sh remote-host:0
grep -q -- '-DTELMOR_TESTS=OFF' "$CALLS" || fail "demo.sh configures the tests: $(cat "$CALLS")"
run package.sh remote-host:0 "$tmp/package"
grep -qx 'dpkg-buildpackage -us -uc' "$CALLS" || fail "package.sh: $(cat "$CALLS")"
run build.sh ""
for tool in googletest openbox lintian desktop-file-utils appstream mandoc minisign libfltk1.3-dev libsodium-dev nettle-dev; do
  installed | grep -qx "$tool" || fail "build.sh does not install $tool"
done
grep -q -- '-DTELMOR_TESTS=ON' "$CALLS" || fail "build.sh does not configure the tests: $(cat "$CALLS")"

# No display: one message before anything is installed or built.
for display in "" ":9797"; do
  run demo.sh "$display"
  [ "$STATUS" = 1 ] || fail "demo.sh with DISPLAY='$display' ended with $STATUS"
  [ ! -s "$CALLS" ] || fail "demo.sh with DISPLAY='$display' went on: $(cat "$CALLS")"
  grep -q '^demo.sh: no X display found' "$tmp/out" || fail "demo.sh said: $(cat "$tmp/out")"
done
echo ok
