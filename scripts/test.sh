#!/usr/bin/env bash
# Sets up (the Debian packages, and chess.js and node-pkware from npm in
# the build folder), builds and runs every test. Extra arguments go to CMake
# (for example -DQUORVIN_SANITIZE=ON); BUILD_DIR names the build folder.
# Without a display the tests run under a virtual X server, so that the
# tests of real windows and OpenGL contexts run everywhere. With
# QUORVIN_TRACE=FILE the tests run under strace, which writes every program
# they start and every file they open into FILE (scripts/check_packages.py
# reads it).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
# chess.js and node-pkware from npm, against which several tests compare,
# once for the build folder (kept while their pinned versions stay the same).
bash chess/tests/chessjs/install_chessjs.sh "$build/chessjs"
bash frame/tests/pkware/install_pkware.sh "$build/pkware"
cmake --build "$build" --parallel
echo "test.sh: set up and built in ${SECONDS} s"
run=()
if [ -n "${QUORVIN_TRACE:-}" ]; then
  run=(strace -f --seccomp-bpf -qq -e trace=execve,execveat,openat,open -e status=successful
       -o "$QUORVIN_TRACE")
fi
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  # -noreset: the server otherwise starts afresh whenever its last client
  # leaves, and a test connecting at that moment loses its connection.
  run+=(xvfb-run -a -s "-screen 0 1280x1024x24 -noreset")
fi
tests_begun=$SECONDS
"${run[@]}" ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" --timeout 600
echo "test.sh: tests ran in $((SECONDS - tests_begun)) s"
