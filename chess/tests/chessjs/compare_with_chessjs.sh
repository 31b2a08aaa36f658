#!/usr/bin/env bash
# Installs chess.js from npm (the version package-lock.json pins) into a work
# folder, lets it play seeded random games (short ones ply by ply, long ones
# as a PGN file) and compares them with the chess library. Fails when Node.js
# or npm is missing.
#   compare_with_chessjs.sh SOURCE-FOLDER WORK-FOLDER COMPARE-PROGRAM
set -euo pipefail
source_dir=$1
work=$2
compare=$3
bash "$source_dir/install_chessjs.sh" "$work"
for file in random_games.mjs long_games.mjs; do
  cp "$source_dir/$file" "$work/$file"
done
(cd "$work" && node random_games.mjs 300 20 30 >games.txt)
(cd "$work" && node long_games.mjs 12 21 260 long_games.pgn long_games.txt)
"$compare" "$work/games.txt" "$work/long_games.pgn" "$work/long_games.txt"
