#!/usr/bin/env bash
# Sets up, builds and starts the program with its data. On a desktop it
# opens in a window. Without a display it runs under a virtual X server: a
# screenshot of what it shows is saved (QUORVIN_SCREENSHOT names the file,
# quorvin-screenshot.png in the current folder by default) and its path
# printed, then the program is ended. The build shows its progress.
#
# scripts/run.sh --selfplay [--plies N] [--level "MOVES BASE INC"] [--fen FEN]
# builds and runs the engine's self-game instead: the engine program,
# started through a small host over its message ports, plays a short game
# against itself and prints the moves as it goes.
set -euo pipefail
# The screenshot's path is taken from the folder run.sh was started in.
screenshot=$(realpath -m "${QUORVIN_SCREENSHOT:-quorvin-screenshot.png}")
cd "$(dirname "$0")/.."
scripts/setup.sh
build=${BUILD_DIR:-build}
# The configuration's report is shown only when it fails.
if ! configured=$(cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo 2>&1); then
  echo "$configured" >&2
  exit 1
fi
# The build shows its progress and every error.
build_target() {
  if [ ! -e "$2" ]; then
    echo "Building $1 in $build: a first build takes a while (up to half an hour); later ones only what changed."
  fi
  cmake --build "$build" --parallel --target "$1"
}
if [ "${1:-}" = "--selfplay" ]; then
  shift
  build_target quorvin-selfplay "$build/tools/selfplay/quorvin-selfplay"
  exec "$build"/tools/selfplay/quorvin-selfplay "$@"
fi
program="$build/Quorvin.app/Contents/MacOS/Quorvin"
build_target Quorvin "$program"
if [ -n "${DISPLAY:-}" ]; then
  exec "$program" "$@"
fi
exec xvfb-run -a -s "-screen 0 1280x1024x24" scripts/screenshot_run.sh "$screenshot" "$program" "$@"
