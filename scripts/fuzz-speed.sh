#!/usr/bin/env bash
# Speed of the file-level fuzz targets, in executions per second of processor time:
#   scripts/fuzz-speed.sh [BUILD_DIR] [OTHER_BUILD_DIR]
# Each target runs FUZZ_SPEED_RUNS inputs (default 10000) from a copy of its seed corpus with
# fuzz.sh's options, FUZZ_SPEED_REPEAT times (default 3); the figure is the runs over the user +
# system time of the target. The first few thousand inputs are slower than the rest of a long
# campaign: until the sanitizer's quarantine of freed memory is full, every allocation takes
# pages that were never touched. Short runs understate the speed. Given a second build (an older commit, say), the two take turns, so
# both meet the same load: on a shared machine their ratio is steadier than either figure.
# FUZZ_TARGETS (blank-separated) picks some of the targets. Needs a fuzzing build (fuzz.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
builds=("$(cd "${1:-build-asan}" && pwd)")
[ -n "${2:-}" ] && builds+=("$(cd "$2" && pwd)")
runs=${FUZZ_SPEED_RUNS:-10000}
repeat=${FUZZ_SPEED_REPEAT:-3}
targets=(${FUZZ_TARGETS:-fuzz_extract fuzz_catalogue fuzz_restore fuzz_sequence fuzz_conversion})

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:malloc_context_size=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp:print_suppressions=0}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"  # libFuzzer writes a finding into the working folder

# Prints the executions per processor second of one run.
speed() {  # build target
  local max_len=65536
  [ "$2" = fuzz_sequence ] && max_len=256
  [ "$2" = fuzz_conversion ] && max_len=8192
  rm -rf corpus && cp -r "$root/tests/fuzz/corpus/$2" corpus
  local TIMEFORMAT='%U %S' times
  times=$({ time "$1/tests/fuzz/$2" -runs="$runs" -max_len="$max_len" corpus >log 2>&1; } 2>&1) || {
    tail -20 log >&2
    # This folder goes away: the input is kept beside the build.
    mkdir -p "$1/fuzz-findings/$2" && cp crash-* leak-* timeout-* oom-* "$1/fuzz-findings/$2/" 2>/dev/null
    echo "!! $2: finding kept in $1/fuzz-findings/$2" >&2
    return 1
  }
  read -r user sys <<<"$times"
  awk -v n="$runs" -v u="$user" -v s="$sys" 'BEGIN { printf "%d", n / (u + s) }'
}

for t in "${targets[@]}"; do
  for b in "${builds[@]}"; do ninja -C "$b" "$t" >/dev/null; done
  declare -A figures=()
  for _ in $(seq 1 "$repeat"); do
    for b in "${builds[@]}"; do figures[$b]+="$(speed "$b" "$t") "; done
  done
  line="$t:"
  for b in "${builds[@]}"; do line+="  $(basename "$(dirname "$b")")/$(basename "$b") ${figures[$b]}"; done
  echo "$line"
  unset figures
done
