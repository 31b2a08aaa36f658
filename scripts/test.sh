#!/usr/bin/env bash
# Sets up, builds and runs every test. Extra arguments go to CMake
# (for example -DQUORVIN_SANITIZE=ON); BUILD_DIR names the build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build "$build" --parallel
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" --timeout 600
