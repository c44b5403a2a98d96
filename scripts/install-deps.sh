#!/usr/bin/env bash
# Installs the Debian packages a command needs, when they are missing.
# Usage: install-deps.sh build    the build and the programs' run dependencies (demo.sh)
#        install-deps.sh package  the same and GoogleTest for the package's build-time tests,
#                                 unless DEB_BUILD_OPTIONS has nocheck (package.sh)
#        install-deps.sh test     the same and the test tools (build.sh, test.sh)
set -euo pipefail

build_packages=(
  build-essential cmake ninja-build pkg-config dpkg-dev debhelper file
  libfltk1.3-dev libjpeg-dev libasound2-dev libsodium-dev nettle-dev
)
test_packages=(
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xauth xdotool x11-utils imagemagick fonts-dejavu-core openbox
  lintian desktop-file-utils appstream mandoc minisign
  python3-fuse e2fsprogs
  apt-utils gpg autopkgtest ansible-core ansible-lint python3-apt sudo acl
)

case "${1:-}" in
  build) packages=("${build_packages[@]}") ;;
  package)
    packages=("${build_packages[@]}")
    [[ " ${DEB_BUILD_OPTIONS:-} " == *" nocheck "* ]] || packages+=(libgtest-dev)
    ;;
  test) packages=("${build_packages[@]}" "${test_packages[@]}") ;;
  *)
    echo "usage: install-deps.sh build | package | test" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
