#!/usr/bin/env bash
# Lets chess.js (installed once by the set-up, see chessjs_work.sh) play
# seeded random games (short ones ply by ply, long ones as a PGN file) and
# compares them with the chess library.
#   compare_with_chessjs.sh SOURCE-FOLDER CHESSJS-FOLDER COMPARE-PROGRAM
set -euo pipefail
source_dir=$1
compare=$3
work=$(bash "$source_dir/chessjs_work.sh" "$2" chess_comparison)
for file in random_games.mjs long_games.mjs; do
  cp "$source_dir/$file" "$work/$file"
done
(cd "$work" && node random_games.mjs 300 20 30 >games.txt)
(cd "$work" && node long_games.mjs 12 21 260 long_games.pgn long_games.txt)
"$compare" "$work/games.txt" "$work/long_games.pgn" "$work/long_games.txt"
