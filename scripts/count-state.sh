#!/usr/bin/env bash
# Lists the mutable variables with static storage in the program's object files: objects in the
# writable data sections (.data, .bss and their per-symbol forms), not the read-only ones
# (.rodata, .data.rel.ro) and not the compiler's guard variables.
# Usage: count-state.sh BUILD_DIR   (a build of the program; tests and test support are left out)
set -euo pipefail
build=${1:?usage: count-state.sh BUILD_DIR}
cd "$build"
find . -name '*.o' -not -path './tests/*' -not -path '*telmor_test_support*' | sort |
  while read -r o; do
    objdump -t -C "$o" | awk -v unit="$o" '
      $0 ~ / O / {
        sec = ""; for (i = 1; i <= NF; i++) if ($i ~ /^\./) { sec = $i; break }
        if (sec !~ /^\.(bss|data|tbss|tdata)(\.|$)/ || sec ~ /^\.data\.rel\.ro/) next
        name = $0; sub(/^.*[0-9a-f]{16} +/, "", name)
        if (name ~ /guard variable|DW\.ref\./) next
        sub(/CMakeFiles\/[^\/]*\//, "", unit); sub(/^\.\//, "", unit); sub(/\.o$/, "", unit)
        print unit ": " name
      }'
  done
