#!/usr/bin/env bash
# Sets up, builds and runs the program's main job: the legal moves and the
# end-of-game status of a position (FEN argument, none for the initial
# position) or of a JGN game file (--jgn FILE).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --parallel --target quorvin-position >/dev/null
exec "$build"/tools/position/quorvin-position "$@"
