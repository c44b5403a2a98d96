#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (logic tests, window tests and
# end-to-end tests under one virtual X display); then the same suite built with AddressSanitizer
# and UndefinedBehaviorSanitizer, and a short run of every fuzz target. TELMOR_REPRODUCIBLE=1 adds
# scripts/reproducible.sh (the package built twice in two clones and compared).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
scripts/build.sh

source scripts/virtual_display.sh
trap stop_display EXIT
start_display

run_suite() {  # build folder
  (cd "$1" && ctest --output-on-failure -j2)
}

echo "== tests"
run_suite build

echo "== tests with AddressSanitizer and UndefinedBehaviorSanitizer"
# One clang build serves the sanitizer suite and the fuzz targets.
if [ -f build-asan/CMakeCache.txt ] && ! grep -q '^TELMOR_FUZZ:BOOL=ON' build-asan/CMakeCache.txt; then
  # An older cache without fuzzing, perhaps of another compiler: configure afresh.
  rm -rf build-asan/CMakeCache.txt build-asan/CMakeFiles
fi
CC=clang CXX=clang++ cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DTELMOR_SANITIZE=ON -DTELMOR_FUZZ=ON >/dev/null
ninja -C build-asan
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp:print_suppressions=0
run_suite build-asan

echo "== bounded fuzz runs"
scripts/fuzz.sh --ci build-asan

# Two more package builds: only when asked (TELMOR_REPRODUCIBLE=1).
if [ "${TELMOR_REPRODUCIBLE:-0}" = 1 ]; then
  echo "== the package built twice in two folders"
  scripts/reproducible.sh
fi
