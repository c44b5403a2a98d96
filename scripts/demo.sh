#!/usr/bin/env bash
# Builds the program and the demonstration medium (not the tests: scripts/test.sh builds those),
# maps the medium as drive E: in the drive table, and starts the setup from the medium's root.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C build telmor-setup telmor-medium demo_medium catalogue
medium="$PWD/build/medium/demo"
drives="${TELMOR_DRIVES:-$HOME/.local/share/telmor/drives}"
if [ -z "${TELMOR_DRIVES:-}" ] && [ ! -d "$drives" ]; then
  mkdir -p "$HOME/.local/share/telmor/drive_c" "$drives"
  ln -s ../drive_c "$drives/c:"
  ln -s / "$drives/z:"
fi
[ -e "$drives/e:" ] || ln -s "$medium" "$drives/e:"
cd "$medium"
exec "$OLDPWD/build/telmor-setup"
