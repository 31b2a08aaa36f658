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
for tool in node npm; do
  if ! command -v "$tool" >/dev/null; then
    echo "$tool is missing: the chess.js comparison needs Node.js and npm" >&2
    exit 1
  fi
done
mkdir -p "$work"
for file in package.json package-lock.json seeded_random.mjs; do
  cp "$pinned/$file" "$work/$file"
done
for file in status_games.mjs load_pgn.mjs; do
  cp "$source_dir/$file" "$work/$file"
done
version=$(sed -n 's/.*"chess.js": "\(.*\)".*/\1/p' "$pinned/package.json" | head -n 1)
if ! grep -qs "\"version\": \"$version\"" "$work/node_modules/chess.js/package.json"; then
  (cd "$work" && npm ci --no-audit --no-fund --loglevel=error)
fi
(cd "$work" && node status_games.mjs 240 77 250 >games.txt)
"$compare" "$work/games.txt" "$work/ours.pgn" "$work/ours_san.txt"
(cd "$work" && node load_pgn.mjs ours.pgn >theirs_san.txt)
if ! diff "$work/ours_san.txt" "$work/theirs_san.txt" >"$work/san.diff"; then
  echo "chess.js reads other main lines from our PGN:" >&2
  head -n 20 "$work/san.diff" >&2
  exit 1
fi
echo "chess.js read the main line of every game of our PGN"
