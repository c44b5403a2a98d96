#!/usr/bin/env bash
# Builds the program and the demonstration medium, maps the medium as drive E: in the drive
# table, and starts the setup from the medium's root.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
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
