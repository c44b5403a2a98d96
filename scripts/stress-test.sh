#!/usr/bin/env bash
# Runs the slow and timing-sensitive tests (end to end, crash loops, the medium maker's crash
# test, the window tests) several times in a row while two processes keep both cores busy: a
# test that passes only on an idle machine fails here.
# Usage: scripts/stress-test.sh [BUILD_DIR] [PASSES]   (defaults: build, 3)
# The build must exist (scripts/build.sh); a virtual display is started when DISPLAY is unset.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
passes=${2:-3}
[ -f "$build/CTestTestfile.cmake" ] || { echo "no build in $build: run scripts/build.sh first" >&2; exit 2; }

source scripts/virtual_display.sh
busy=()
finish() {
  [ ${#busy[@]} -eq 0 ] || kill "${busy[@]}" 2>/dev/null || true
  stop_display
}
trap finish EXIT
[ -n "${DISPLAY:-}" ] || start_display

# Two spinning processes, one a core, at the tests' own priority.
for _ in 1 2; do
  sh -c 'while :; do :; done' &
  busy+=($!)
done

selection='^(e2e\.|window\.|tools\.medium_crash|backup\.crash)'
for pass in $(seq 1 "$passes"); do
  echo "== pass $pass of $passes, both cores busy ($(uptime | sed 's/.*load average/load average/'))"
  start=$SECONDS
  if ! (cd "$build" && ctest -R "$selection" -E '^e2e\.package$' -j2 --output-on-failure); then
    echo "!! pass $pass failed" >&2
    exit 1
  fi
  echo "== pass $pass passed in $((SECONDS - start)) s"
done
echo "stress: $passes passes in a row passed with both cores busy"
