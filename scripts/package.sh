#!/usr/bin/env bash
# Builds the programs and the demonstration medium and packs them into a Debian package in build/
# (telmor_VERSION_ARCH.deb). Install it with: sudo apt-get install ./build/telmor_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
ninja -C build telmor-setup telmor-medium demo_medium catalogue man_pages
(cd build && cpack -G DEB)
ls build/telmor_*.deb
