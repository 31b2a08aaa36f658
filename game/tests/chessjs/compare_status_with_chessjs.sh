#!/usr/bin/env bash
# Lets chess.js (installed once by the set-up, see the chess library's
# chessjs_work.sh) play seeded random games to their end, and compares its
# verdicts position by position with the game model's status judgements;
# then reads the PGN the game model writes for those games (with variations
# and comments added) back with chess.js, whose main lines must be ours.
#   compare_status_with_chessjs.sh SOURCE-FOLDER CHESS-JS-SCRIPTS CHESSJS-FOLDER COMPARE-PROGRAM
set -euo pipefail
source_dir=$1
compare=$4
work=$(bash "$2/chessjs_work.sh" "$3" game_status_comparison)
for file in status_games.mjs load_pgn.mjs; do
  cp "$source_dir/$file" "$work/$file"
done
(cd "$work" && node status_games.mjs 240 77 250 >games.txt)
"$compare" "$work/games.txt" "$work/ours.pgn" "$work/ours_san.txt"
(cd "$work" && node load_pgn.mjs ours.pgn >theirs_san.txt)
if ! diff "$work/ours_san.txt" "$work/theirs_san.txt" >"$work/san.diff"; then
  echo "chess.js reads other main lines from our PGN:" >&2
  head -n 20 "$work/san.diff" >&2
  exit 1
fi
echo "chess.js read the main line of every game of our PGN"
