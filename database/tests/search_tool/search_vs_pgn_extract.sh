#!/usr/bin/env bash
# db_tool's searches against pgn-extract (and its index, sort and moves) on the engine self-play games: the
# games a result or a position selects must be the games pgn-extract
# selects (the fixture's rounds number its games 1, 2, ... in file order).
#   search_vs_pgn_extract.sh WORK DB-TOOL PGN-EXTRACT PGN
set -euo pipefail
work=$1 tool=$2 extract=$3 pgn=$4
rm -rf "$work" && mkdir -p "$work"
base="$work/Search.dbg"
"$tool" create "$base"
"$tool" import "$base" "$pgn" >/dev/null

rounds() { grep '^\[Round ' | sed 's/^\[Round "\(.*\)"\]$/\1/' | sort -n; }
same() {  # label, games by pgn-extract, games by db_tool
  if [ "$2" != "$3" ]; then
    echo "differs for $1:" >&2
    diff <(echo "$2") <(echo "$3") >&2 || true
    exit 1
  fi
}

checked=0
for result in "1-0" "0-1" "1/2-1/2"; do
  query=$result
  [ "$result" = "1/2-1/2" ] && query="1/2"
  same "result $result" "$("$extract" -s "-Tr$result" "$pgn" | rounds)" \
    "$("$tool" search "$base" --query "6 1 $query" | sort -n)"
  checked=$((checked + 1))
done

# Positions after every 1,700th ply of the whole file, either side to move.
"$extract" -s --fencomments --nofauxep -Wuci "$pgn" | grep -o '{ [^}]* }' | sed 's/^{ //; s/ }$//' |
  awk 'NR % 1700 == 1' >"$work/fens.txt"
while IFS= read -r fen; do
  same "$fen" "$("$extract" -s "-Tf$fen" "$pgn" | rounds)" "$("$tool" search "$base" --fen "$fen" | sort -n)"
  checked=$((checked + 1))
done <"$work/fens.txt"

# The index, a sort and the coach's moves from the command line.
! "$tool" sort "$base" 5 2>/dev/null || { echo "a sort without an index succeeded" >&2; exit 1; }
"$tool" index "$base"
[ "$("$tool" sort "$base" 19 | head -1)" = 240 ] || { echo "sort by game number: 240 first" >&2; exit 1; }
[ "$("$tool" sort "$base" 19 --desc | head -1)" = 1 ] || { echo "sort by game number down: 1 first" >&2; exit 1; }
"$tool" moves "$base" --fen "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1" | grep -q "^d2d4 games 116 .* tree$"
[ "$checked" -gt 12 ] || { echo "only $checked searches compared" >&2; exit 1; }
echo "searches compared $checked"
