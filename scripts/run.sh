#!/usr/bin/env bash
# Sets up, builds and starts the program with its data. On a desktop it
# opens in a window. Without a display it runs under a virtual X server: a
# screenshot of what it shows is saved (QUORVIN_SCREENSHOT names the file,
# ./quorvin-screenshot.png by default) and its path printed, then the
# program is ended.
#
# scripts/run.sh --selfplay [--plies N] [--level "MOVES BASE INC"] [--fen FEN]
# builds and runs the engine's self-game instead: the engine program,
# started through a small host over its message ports, plays a short game
# against itself and prints the moves as it goes.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
if [ "${1:-}" = "--selfplay" ]; then
  shift
  cmake --build "$build" --parallel --target quorvin-selfplay >/dev/null
  exec "$build"/tools/selfplay/quorvin-selfplay "$@"
fi
cmake --build "$build" --parallel --target Quorvin >/dev/null
program="$build/Quorvin.app/Contents/MacOS/Quorvin"
if [ -n "${DISPLAY:-}" ]; then
  exec "$program" "$@"
fi
screenshot=$(realpath -m "${QUORVIN_SCREENSHOT:-quorvin-screenshot.png}")
exec xvfb-run -a -s "-screen 0 1280x1024x24" scripts/screenshot_run.sh "$screenshot" "$program" "$@"
