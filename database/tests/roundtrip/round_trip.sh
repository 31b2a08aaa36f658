#!/usr/bin/env bash
# The base's round trip with outside games: the engine self-play games and
# seeded chess.js random games are imported into a new base and exported
# again; pgn-extract reads the export and its coordinate moves and tags must
# be the input's, and the import must report exactly the games longer than
# 512 plies as cut. Then a third of the games are deleted, the base optimised
# and the key-tree statistics recounted from the remaining games.
#   round_trip.sh WORK DB-TOOL PGN-EXTRACT SELF-PLAY-PGN CHESS-JS-SCRIPTS HERE RANDOM-GAMES CHESSJS-FOLDER
set -euo pipefail
work=$1 tool=$2 extract=$3 selfplay=$4 chessjs=$5 here=$6 random_games=$7 chessjs_folder=$8
rm -rf "$work/base" && mkdir -p "$work/base"
npm_work=$(bash "$chessjs/chessjs_work.sh" "$chessjs_folder" "round_trip_$random_games")
cp "$here/random_pgn.mjs" "$npm_work/"
# chess.js plays about four thousand plies a second: the games are written
# by four processes, a quarter each, joined in order.
workers=4
pids=()
for ((part = 0; part < workers; ++part)); do
  first=$((random_games * part / workers)) last=$((random_games * (part + 1) / workers))
  (cd "$npm_work" && exec node random_pgn.mjs "$random_games" 87 "$first" "$last" >"$work/random_$part.pgn") &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid"; done
cat "$selfplay" >"$work/input.pgn"
for ((part = 0; part < workers; ++part)); do cat "$work/random_$part.pgn" >>"$work/input.pgn"; done
total=$(grep -c '^\[Event ' "$work/input.pgn")
base="$work/base/Trip.dbg"
"$tool" create "$base"
"$tool" import "$base" "$work/input.pgn" | tee "$work/import.txt"
read -r games partial cut < <(sed -n 's/^games \([0-9]*\) partial \([0-9]*\) cut \([0-9]*\) .*/\1 \2 \3/p' "$work/import.txt")
if [[ "$games" != "$total" || "$partial" != 0 ]]; then
  echo "imported $games games ($partial partial) of $total" >&2
  exit 1
fi
"$extract" -s -Wuci --nocomments -o "$work/in_uci.pgn" "$work/input.pgn" 2>/dev/null &
extracting=$!
"$tool" export "$base" "$work/base/export.pgn"
wait "$extracting"
"$extract" -s -Wuci --nocomments -o "$work/out_uci.pgn" -l "$work/export_log.txt" "$work/base/export.pgn"
if grep -Eiq "illegal|failed|unknown|missing|error" "$work/export_log.txt"; then
  cat "$work/export_log.txt" >&2
  exit 1
fi
python3 "$here/compare_games.py" "$work/in_uci.pgn" "$work/out_uci.pgn" "$cut"
"$tool" delete "$base" $(seq 1 3 "$total")
"$tool" optimise "$base"
"$tool" info "$base" | grep -q "^games $((total - (total + 2) / 3)) deleted 0 "
"$tool" check "$base"
