#!/usr/bin/env bash
# The base's round trip with outside games: the engine self-play games and
# seeded chess.js random games are imported into a new base and exported
# again; pgn-extract reads the export and its coordinate moves and tags must
# be the input's. Then a third of the games are deleted, the base optimised
# and the key-tree statistics recounted from the remaining games.
#   round_trip.sh WORK DB-TOOL PGN-EXTRACT SELF-PLAY-PGN CHESSJS-FOLDER HERE
set -euo pipefail
work=$1 tool=$2 extract=$3 selfplay=$4 chessjs=$5 here=$6
rm -rf "$work/base" && mkdir -p "$work/base"
bash "$chessjs/install_chessjs.sh" "$work/npm"
cp "$here/random_pgn.mjs" "$work/npm/"
(cd "$work/npm" && node random_pgn.mjs 100 87 >"$work/random.pgn")
cat "$selfplay" "$work/random.pgn" >"$work/input.pgn"
base="$work/base/Trip.dbg"
"$tool" create "$base"
"$tool" import "$base" "$work/input.pgn" | tee "$work/import.txt"
grep -q "^games 340 partial 0 cut 9 " "$work/import.txt"
"$tool" export "$base" "$work/base/export.pgn"
"$extract" -s -Wuci --nocomments -o "$work/in_uci.pgn" "$work/input.pgn" 2>/dev/null
"$extract" -s -Wuci --nocomments -o "$work/out_uci.pgn" -l "$work/export_log.txt" "$work/base/export.pgn"
if grep -Eiq "illegal|failed|unknown|missing|error" "$work/export_log.txt"; then
  cat "$work/export_log.txt" >&2
  exit 1
fi
python3 "$here/compare_games.py" "$work/in_uci.pgn" "$work/out_uci.pgn"
"$tool" delete "$base" $(seq 1 3 340)
"$tool" optimise "$base"
"$tool" info "$base" | grep -q "^games 226 deleted 0 "
"$tool" check "$base"
