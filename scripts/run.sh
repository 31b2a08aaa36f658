#!/usr/bin/env bash
# Sets up, builds and runs the program's main job: the engine program,
# started through a small host over its message ports, plays a short game
# against itself and prints the moves as it goes. Options go to the host:
# --plies N, --level "MOVES BASE INC", --fen FEN (White to move).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --parallel --target quorvin-selfplay >/dev/null
exec "$build"/tools/selfplay/quorvin-selfplay "$@"
