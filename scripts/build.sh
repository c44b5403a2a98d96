#!/usr/bin/env bash
# Configures and builds into build/ (the programs: build/telmor-setup, build/telmor-medium, and
# the tests).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTELMOR_TESTS=ON "$@" >/dev/null
ninja -C build
