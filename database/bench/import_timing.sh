#!/usr/bin/env bash
# Import speed of a base against pgn-extract's reading speed, on seeded
# generated games: the engine self-play games repeated with varied event and
# player names (so that the value files grow as in a real collection).
#   import_timing.sh DB-TOOL [GAMES] [PGN-EXTRACT]
# Prints games per second of both, their ratio, and the rate of the last
# tenth of the games against the first tenth.
set -euo pipefail
tool=$1 games=${2:-100000} extract=${3:-$(command -v pgn-extract || echo /usr/games/pgn-extract)}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$here/../../chess/tests/import_fixtures/selfplay.pgn" "$games" "$work" <<'PY'
import random, re, sys
source, count, work = sys.argv[1], int(sys.argv[2]), sys.argv[3]
games = re.split(r"\n\n(?=\[Event)", open(source).read().strip())
rng = random.Random(87)
tenth = max(count // 10, 1)
parts = [open(f"{work}/{name}.pgn", "w") for name in ("first", "middle", "last")]
for i in range(count):
    game = games[i % len(games)]
    game = game.replace('[Event "Engine self-play"]', f'[Event "Event {rng.randrange(count // 20 + 1)}"]')
    game = game.replace('[White "Stockfish"]', f'[White "Player {rng.randrange(count // 5 + 1)}"]', 1)
    part = parts[0] if i < tenth else parts[2] if i >= count - tenth else parts[1]
    part.write(game + "\n\n")
for part in parts:
    part.close()
PY
cat "$work/first.pgn" "$work/middle.pgn" "$work/last.pgn" >"$work/all.pgn"
seconds() { python3 -c 'import sys,time; print(time.monotonic())'; }
"$tool" create "$work/Bench.dbg"
rate() { sed -n 's/^games \([0-9]*\) .* seconds \([0-9.]*\)$/\1 \2/p'; }
read -r first_games first_seconds < <("$tool" import "$work/Bench.dbg" "$work/first.pgn" | rate)
read -r middle_games middle_seconds < <("$tool" import "$work/Bench.dbg" "$work/middle.pgn" | rate)
read -r last_games last_seconds < <("$tool" import "$work/Bench.dbg" "$work/last.pgn" | rate)
start=$(seconds)
"$extract" -s -o /dev/null "$work/all.pgn" 2>/dev/null
extract_seconds=$(python3 -c "print($(seconds) - $start)")
python3 - <<PY
ours = ($first_games + $middle_games + $last_games) / ($first_seconds + $middle_seconds + $last_seconds)
theirs = $games / $extract_seconds
first, last = $first_games / $first_seconds, $last_games / $last_seconds
print(f"db_tool import {ours:.0f} games/s, pgn-extract {theirs:.0f} games/s, ratio {ours / theirs:.2f}")
print(f"first tenth {first:.0f} games/s, last tenth {last:.0f} games/s, slow-down {first / last:.2f}")
PY
