#!/usr/bin/env bash
# Runs every fuzz target: scripts/fuzz.sh [--ci] [BUILD_DIR]
#   --ci       a short bounded run of each target (FUZZ_SECONDS, default 20) in a throwaway copy
#              of the seed corpus; a finding fails the run.
#   otherwise  a long campaign per target (FUZZ_SECONDS, default 600) whose corpus grows in
#              FUZZ_WORK (default ~/.cache/telmor-fuzz), outside the repository.
# FUZZ_RUNS=N stops each target after N executions instead (and after FUZZ_SECONDS only when that
# is set too). The targets run one after the other, each on one core.
# BUILD_DIR (default build-asan) is configured with clang, sanitizers and fuzzing when it has no
# build yet, and the targets are built in it. Findings are written to <work>/findings/<target>/.
# Prints each target's number of executions (libFuzzer's "Done N runs" line), its executions per
# second of wall time and per second of processor time (the speed on a core of its own).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

ci=0
if [ "${1:-}" = "--ci" ]; then ci=1; shift; fi
build=${1:-build-asan}
if [ "$ci" = 1 ]; then seconds=${FUZZ_SECONDS:-20}; else seconds=${FUZZ_SECONDS:-600}; fi
runs_limit=()
limit="${seconds}s"
if [ -n "${FUZZ_RUNS:-}" ]; then
  runs_limit=(-runs="$FUZZ_RUNS")
  seconds=${FUZZ_SECONDS:-0}  # libFuzzer: 0 is no time limit
  limit="$FUZZ_RUNS runs"
  if [ "$seconds" != 0 ]; then limit+=" or ${seconds}s"; fi
fi

# FUZZ_TARGETS (blank-separated) picks some of them.
targets=(${FUZZ_TARGETS:-fuzz_extract fuzz_catalogue fuzz_restore fuzz_sequence fuzz_conversion
         fuzz_archive_format fuzz_catalogue_format fuzz_set_format fuzz_checksums})

# Seeds of a target: its own corpus folder; the pure format targets share the readers' seeds.
seeds_of() {
  case $1 in
    fuzz_archive_format) echo "$root/tests/fuzz/corpus/fuzz_extract" ;;
    fuzz_set_format) echo "$root/tests/fuzz/corpus/fuzz_restore" ;;
    fuzz_catalogue_format) echo "$root/tests/fuzz/corpus/fuzz_catalogue $root/medium/catalogue.txt" ;;
    fuzz_checksums) echo "$root/tests/fuzz/corpus/fuzz_checksums" ;;
    *) echo "$root/tests/fuzz/corpus/$1" ;;
  esac
}
max_len_of() {
  case $1 in
    fuzz_sequence) echo 256 ;;
    fuzz_conversion) echo 8192 ;;
    *) echo 65536 ;;
  esac
}

if ! grep -q '^TELMOR_FUZZ:BOOL=ON' "$build/CMakeCache.txt" 2>/dev/null; then
  if [ -f "$build/CMakeCache.txt" ]; then
    echo "$build is not a fuzzing build (configure it with -DTELMOR_FUZZ=ON and clang)" >&2
    exit 2
  fi
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DTELMOR_SANITIZE=ON -DTELMOR_FUZZ=ON >/dev/null
fi
ninja -C "$build" -j2 "${targets[@]}"
build_abs=$(cd "$build" && pwd)

if [ "$ci" = 1 ]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
else
  work=${FUZZ_WORK:-$HOME/.cache/telmor-fuzz}
fi
# No allocation stacks: recording one for every allocation costs about a sixth of a file-level
# target's time. A finding is kept as an input; replaying it (logic_tests, or the target with
# ASAN_OPTIONS set) gives the full report.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:malloc_context_size=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp:print_suppressions=0}

failed=()
summary=()
for t in "${targets[@]}"; do
  corpus=$work/corpus/$t
  findings=$work/findings/$t
  mkdir -p "$corpus" "$findings"
  for s in $(seeds_of "$t"); do
    if [ -d "$s" ]; then cp -n "$s"/* "$corpus"/ 2>/dev/null || true; elif [ -f "$s" ]; then cp -n "$s" "$corpus"/; fi
  done
  log=$work/$t.log
  echo "== $t: $limit"
  status=0
  exe=$(find "$build_abs" -type f -name "$t" -perm -u+x | head -n 1)
  TIMEFORMAT='%U %S'
  { time { (cd "$findings" && "$exe" -max_total_time="$seconds" "${runs_limit[@]}" \
      -max_len="$(max_len_of "$t")" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$findings/" "$corpus") >"$log" 2>&1 || status=$?; }; } 2>"$work/$t.cpu"
  runs=$(grep -o 'Done [0-9]* runs' "$log" | tail -n 1 | awk '{print $2}' || true)
  per_second=$(awk '/stat::average_exec_per_sec/ {print $2}' "$log" | tail -n 1)
  per_cpu_second=$(awk -v n="${runs:-0}" '{ s = $1 + $2; if (s > 0) printf "%d", n / s }' "$work/$t.cpu")
  if [ "$status" -ne 0 ]; then
    failed+=("$t")
    tail -n 40 "$log"
    echo "!! $t: finding after ${runs:-?} runs; inputs kept in $findings" >&2
    # A CI run's folder goes away: keep the findings beside the build for a look.
    if [ "$ci" = 1 ]; then mkdir -p "$build_abs/fuzz-findings" && cp -r "$findings" "$build_abs/fuzz-findings/"; fi
  fi
  summary+=("$(printf '%-22s %12s executions %7s/s %7s per processor second%s' "$t" "${runs:-?}" \
    "${per_second:-?}" "${per_cpu_second:-?}" "$([ "$status" -ne 0 ] && echo ', FINDING')")")
done

echo "== fuzz summary ($limit per target)"
printf '%s\n' "${summary[@]}"
if [ "${#failed[@]}" -ne 0 ]; then
  echo "findings in: ${failed[*]}" >&2
  exit 1
fi
