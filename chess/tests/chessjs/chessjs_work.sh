#!/usr/bin/env bash
# A work folder for one comparison with chess.js, inside the folder where
# the test command's set-up installed it once (install_chessjs.sh), so that
# the comparison's scripts find the package; the seeded random generator
# the comparisons share is put beside them. Prints the work folder's path.
# Fails at once, saying why, when chess.js is not installed there: nothing
# is fetched from npm by a test.
#   chessjs_work.sh CHESSJS-FOLDER NAME
set -euo pipefail
chessjs=$1
name=$2
if [ ! -f "$chessjs/node_modules/chess.js/package.json" ]; then
  echo "chess.js is not installed in $chessjs: the test command's set-up installs it" \
    "(scripts/test.sh, or bash chess/tests/chessjs/install_chessjs.sh $chessjs)" >&2
  exit 1
fi
if ! command -v node >/dev/null; then
  echo "node is missing: the chess.js comparison needs Node.js" >&2
  exit 1
fi
work=$chessjs/work/$name
mkdir -p "$work"
cp "$(dirname "$0")/seeded_random.mjs" "$work/"
echo "$work"
