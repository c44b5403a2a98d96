# What the tests that install the package on this machine share. Sourced after set -euo pipefail.

fail() { echo "FAIL: $*" >&2; exit 1; }

# Skips the test (status 77) unless it runs as root on a machine without the package. $1 says
# what the test does that needs root.
need_root_without_package() {
  [ "$(id -u)" = 0 ] || { echo "skipped: $1, needs root"; exit 77; }
  if dpkg-query -W -f='${Status}' telmor 2>/dev/null | grep -q installed; then
    echo "skipped: telmor is installed on this machine already"; exit 77
  fi
}

# Removes the package, configuration included, if any of it is on the machine.
purge_package() {
  if dpkg-query -W -f='${Status}' telmor 2>/dev/null | grep -q 'ok installed\|config-files'; then
    dpkg --purge telmor >/dev/null 2>&1 || true
  fi
}

installed_packages() { dpkg-query -W -f='${Package} ${Version} ${Status}\n' | sort; }

# Fails unless the machine's packages are those listed in $1 (installed_packages before).
expect_packages_as_before() {
  local after
  after=$(installed_packages)
  [ "$1" = "$after" ] || fail "the installed packages changed: $(diff <(echo "$1") <(echo "$after"))"
}
