#!/usr/bin/env bash
# Configures and builds into build/ (the programs: build/telmor-setup, build/telmor-medium).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
ninja -C build
