#!/usr/bin/env bash
# Installs chess.js from npm (the version the chess library's comparison
# pins) into a work folder, lets it play seeded random games to their end,
# and compares its verdicts position by position with the game model's
# status judgements; then reads the PGN the game model writes for those
# games (with variations and comments added) back with chess.js, whose main
# lines must be ours. Fails when Node.js or npm is missing.
#   compare_status_with_chessjs.sh SOURCE-FOLDER PINNED-PACKAGE-FOLDER WORK-FOLDER COMPARE-PROGRAM
set -euo pipefail
source_dir=$1
pinned=$2
work=$3
compare=$4
bash "$pinned/install_chessjs.sh" "$work"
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
