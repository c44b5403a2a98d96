#!/usr/bin/env bash
# Builds the programs and the demonstration medium and packs them into a Debian package in build/
# (telmor_VERSION_ARCH.deb). Install it with: sudo apt-get install ./build/telmor_*.deb
# The package's maintainer: -DTELMOR_MAINTAINER="Name <address>" (default: $DEBFULLNAME <$DEBEMAIL>
# when both are set, else the project's own team address). Other cmake options pass through too.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh build
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTELMOR_TESTS=OFF "$@" >/dev/null
ninja -C build telmor-setup telmor-medium demo_medium catalogue man_pages
(cd build && cpack -G DEB)
ls build/telmor_*.deb
