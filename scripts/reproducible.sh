#!/usr/bin/env bash
# Builds the Debian package twice from this checkout's last commit, in two clones in folders of
# different names and lengths, with the same SOURCE_DATE_EPOCH (from debian/changelog), and
# compares the packages byte for byte. Prints the time each build took.
# Usage: reproducible.sh [WORK_DIR]   (default: a temporary folder, removed afterwards)
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
work=${1:-$(mktemp -d /tmp/telmor-reproducible-XXXXXX)}
[ -n "${1:-}" ] || trap 'rm -rf "$work"' EXIT
mkdir -p "$work"
clones=("$work/a" "$work/second-clone-in-a-longer-folder")
for clone in "${clones[@]}"; do
  rm -rf "$clone"
  git clone -q "$src" "$clone"
  start=$(date +%s)
  (cd "$clone" && scripts/package.sh) >/dev/null
  echo "built in $clone: $(( $(date +%s) - start )) s"
done
status=0
for deb in "${clones[0]}"/build/telmor*_*.deb; do
  name=$(basename "$deb")
  if cmp -s "$deb" "${clones[1]}/build/$name"; then
    echo "identical: $name $(sha256sum <"$deb" | cut -d' ' -f1)"
  else
    echo "DIFFERENT: $name" >&2
    command -v diffoscope >/dev/null && diffoscope "$deb" "${clones[1]}/build/$name" | head -n 60 >&2
    status=1
  fi
done
exit $status
