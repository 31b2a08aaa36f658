#!/usr/bin/env bash
# Installs chess.js from npm, in the version that package.json and
# package-lock.json of this folder pin, into a folder (the build folder's
# "chessjs": the test command's set-up does it once, and the comparisons
# work inside it, see chessjs_work.sh). An install of that version already
# there is kept. Fails when Node.js or npm is missing.
#   install_chessjs.sh FOLDER
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bash "$here/../../../tools/testing/install_pinned_npm_package.sh" "$here" chess.js "$1" "the chess.js comparison"
