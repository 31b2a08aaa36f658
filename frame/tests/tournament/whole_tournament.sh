#!/usr/bin/env bash
# A whole tournament between engine players made by game_tool, played by
# frame_tool at Fischer 5 s + 0.1 s, then checked: pgn-extract reads one game
# per slot, chess.js replays every move, each slot's result is its game's
# Result tag, the standings equal those recomputed from the PGN (and those
# of the file read again), and no engine process of the tool remains.
#   whole_tournament.sh swiss|robin|adjourned FRAME_TOOL GAME_TOOL ENGINE PGN_EXTRACT
#                       CHESSJS_SCRIPTS CHESSJS_FOLDER LOAD_PGN_SCRIPT
set -euo pipefail
kind=$1 tool=$2 game_tool=$3 engine=$4 pgn_extract=$5
work=$(bash "$6/chessjs_work.sh" "$7" "whole_tournament_$kind")
cp "$8" "$work/load_pgn.mjs"
rm -rf "$work/t" && mkdir -p "$work/t/players" && cd "$work/t"

# Players of a few search depths and ratings, so that games differ.
players=()
count=$([ "$kind" = swiss ] && echo 7 || echo 4)
for i in $(seq 1 "$count"); do
  "$game_tool" personality new "Joueur$i" players --rating $((1300 + 100 * i)) --md $((1 + i % 3)) >/dev/null
  players+=("players/Joueur$i.QVP")
done
case $kind in
  swiss) form=(--swiss --rounds 3) ;;
  robin) form=(--robin --rounds 2) ;;
  adjourned) form=(--robin --rounds 1) ;;
esac
"$tool" tournament new t.QVT "${form[@]}" --clock "5 5000 100" --seed 11 "${players[@]}"

# Plays in a session of its own, whose processes are then counted.
play() {
  setsid "$tool" tournament play t.QVT --engine "$engine" --personalities players --pgn t.pgn "$@" >>play.txt &
  local pid=$!
  wait "$pid"
  if ps -o pid= -s "$pid" | grep -q .; then
    echo "engine processes remain after the tool ended:" >&2
    ps -o pid=,args= -s "$pid" >&2
    exit 1
  fi
}
if [ "$kind" = adjourned ]; then
  play --adjourn-at 24
  grep -q '^adjourned 0 plies 24$' play.txt || { echo "the first game was not adjourned:" >&2; cat play.txt >&2; exit 1; }
  "$tool" tournament show t.QVT | grep -q '^slot 0 .* result 0$' || { echo "slot 0 is not adjourned" >&2; exit 1; }
fi
play
"$tool" tournament show t.QVT >show.txt
"$pgn_extract" -s --nocomments -o extracted.pgn t.pgn 2>extract_errors.txt
node ../load_pgn.mjs t.pgn >replayed.txt

python3 - <<'PY'
import re, sys
def fail(message):
    print(message, file=sys.stderr)
    sys.exit(1)
show = open('show.txt').read().splitlines()
players = {}
for line in show:
    m = re.match(r'player (\d+) (\S+) score (\d+)\.(\d) wins (\d+) draws (\d+) losses (\d+) bye (\d+)$', line)
    if m:
        players[int(m[1])] = dict(name=m[2], score=int(m[3]) * 10 + int(m[4]), bye=int(m[8]))
slots = [tuple(map(int, re.match(r'slot (\d+) white (\d+) black (\d+) result (-?\d+)$', l).groups()))
         for l in show if l.startswith('slot ')]
played = [tuple(map(int, re.match(r'game (\d+) (\d+)-(\d+) result (\d+) plies (\d+)$', l).groups()))
          for l in open('play.txt') if l.startswith('game ')]
games = open('t.pgn', encoding='latin-1').read().split('\n[Event ')
extracted = open('extracted.pgn', encoding='latin-1').read().count('[Event ')
errors = open('extract_errors.txt').read().strip()
replayed = open('replayed.txt').read().splitlines()
if len(played) != len(slots) or len(games) != len(slots) or extracted != len(slots):
    fail(f'{len(slots)} slots, {len(played)} games played, {len(games)} in the PGN, {extracted} read by pgn-extract')
if errors:
    fail('pgn-extract: ' + errors)
if len(replayed) != len(slots) or any(line.startswith('game ') for line in replayed):
    fail('chess.js did not replay every game:\n' + '\n'.join(replayed[:5]))
token = {1: '0-1', 10: '0-1', 12: '0-1', 2: '1-0', 11: '1-0', 13: '1-0'}
scores = {pid: 0 for pid in players}
for (slot, white, black, code, plies), text, moves in zip(played, games, replayed):
    if slots[slot][1:3] != (white, black) or slots[slot][3] != code:
        fail(f'slot {slot} is {slots[slot]}, the game played was {white}-{black} result {code}')
    tags = dict(re.findall(r'\[(\w+) "([^"]*)"\]', '[Event ' + text))
    expected = token.get(code, '1/2-1/2')
    if tags['Result'] != expected or tags['White'] != players[white]['name'] or tags['Black'] != players[black]['name']:
        fail(f'slot {slot}: tags {tags} for {white}-{black} result {code}')
    if len(moves.split()) != plies:
        fail(f'slot {slot}: chess.js replayed {len(moves.split())} plies of {plies}')
    gained = {'1-0': (10, 0), '0-1': (0, 10), '1/2-1/2': (5, 5)}[tags['Result']]
    scores[white] += gained[0]
    scores[black] += gained[1]
for pid, player in players.items():
    expected = scores[pid] + (10 if player['bye'] else 0)
    if player['score'] != expected:
        fail(f"player {pid}: standings say {player['score']}, the PGN says {expected}")
print(f'{len(slots)} games: pgn-extract and chess.js read them, results and standings agree')
PY
