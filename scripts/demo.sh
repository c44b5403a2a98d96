#!/usr/bin/env bash
# Builds the program and the demonstration medium (not the tests: scripts/test.sh builds those),
# maps the medium as drive E: in the drive table, and starts the setup from the medium's root.
# Needs an X display; it checks for one before it installs or builds anything.
set -euo pipefail
cd "$(dirname "$0")/.."

# A local display ":N" has its socket in /tmp/.X11-unix; other forms (host:N, a forwarded
# display) are left to the program, which says so itself when it cannot open one.
no_display() {
  echo "demo.sh: no X display found ($1); the setup shows windows. Start it in a desktop session," >&2
  echo "or install without one: build/telmor-setup --unattended --drive C (see README.md)" >&2
  exit 1
}
display=${DISPLAY:-}
[ -n "$display" ] || no_display "DISPLAY is not set"
if [[ $display =~ ^(unix)?:([0-9]+)(\.[0-9]+)?$ ]] && [ ! -S "/tmp/.X11-unix/X${BASH_REMATCH[2]}" ]; then
  no_display "DISPLAY is $display, but no X server listens there"
fi

scripts/install-deps.sh build
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTELMOR_TESTS=OFF >/dev/null
ninja -C build telmor-setup telmor-medium demo_medium catalogue
medium="$PWD/build/medium/demo"
# The program's own default table: in the home from the password database, or in XDG_DATA_HOME
# when that is an absolute path.
case ${XDG_DATA_HOME:-} in
  /*) data=$XDG_DATA_HOME/telmor ;;
  *) data=$(getent passwd "$(id -u)" | cut -d: -f6)/.local/share/telmor ;;
esac
drives="${TELMOR_DRIVES:-$data/drives}"
if [ -z "${TELMOR_DRIVES:-}" ] && [ ! -d "$drives" ]; then
  (umask 077 && mkdir -p "$data/drive_c" "$drives")
  ln -s ../drive_c "$drives/c:"
  ln -s / "$drives/z:"
fi
[ -e "$drives/e:" ] || ln -s "$medium" "$drives/e:"
cd "$medium"
exec "$OLDPWD/build/telmor-setup"
