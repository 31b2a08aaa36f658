#!/usr/bin/env bash
# Writes engine_games.pgn, the engine's own games that the broad book
# "QVXK.OBK" adds to the opening lines: from the end of each of 80 lines of
# lines.tsv, chosen with a fixed seed, the program's engine plays the game
# out against itself through "game_tool play" (Fischer 20 s + 0.5 s, no
# opening book). Run once by hand from a configured build; the games differ
# from run to run (the engine thinks by the clock), so the file is kept in
# the repository:
#   make_engine_games.sh BUILD-FOLDER [JOBS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
jobs=${2:-3}
cmake --build "$build" --target game_tool Quorvin_MT
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/personalities" "$work/books" "$work/games"
"$build/game/tools/game_tool/game_tool" personality new Moteur "$work/personalities" --type 179 --md 99 >/dev/null

# The chosen lines' moves, one a line, in a fixed order.
python3 - "$here/lines.tsv" >"$work/starts.txt" <<'EOF'
import random, sys
rows = [line.rstrip("\n").split("\t") for line in open(sys.argv[1], encoding="utf-8")
        if line.strip() and not line.startswith("#")]
for row in random.Random(116).sample(rows, 80):
    print(row[5])
EOF

play() {
  local number=$1 moves=$2
  "$build/game/tools/game_tool/game_tool" play --fast --engine "$build/engine/Quorvin_MT" \
    --personalities "$work/personalities" --books "$work/books" --white Moteur --black Moteur \
    --clock "5 20000 500" --moves "$moves" --pgn "$work/games/$(printf '%03d' "$number").pgn" >/dev/null
}
number=0
while IFS= read -r moves; do
  number=$((number + 1))
  play "$number" "$moves" &
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n; done
done <"$work/starts.txt"
wait
cat "$work"/games/*.pgn >"$here/engine_games.pgn.tmp"
mv "$here/engine_games.pgn.tmp" "$here/engine_games.pgn"
echo "$(grep -c '^\[Event ' "$here/engine_games.pgn") games written to $here/engine_games.pgn"
