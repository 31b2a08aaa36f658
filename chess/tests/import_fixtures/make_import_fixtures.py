#!/usr/bin/env python3
"""Makes the PGN fixtures of the game importer and book maker tests.

Debian's engines play each other (stockfish against itself, and fairymax
against stockfish), the moves go to a raw PGN file in coordinate notation, and
Debian's pgn-extract writes the fixtures from it:

  selfplay.pgn         every game, English short algebraic (pgn-extract's default layout)
  selfplay_uci.pgn     every game, coordinate moves (e2e4, e7e8q, e1g1)
  selfplay_de.pgn      the first games with German piece letters
  selfplay_fr.pgn      the first games with French piece letters
  selfplay_lalg.pgn    the first games in long algebraic notation (Ng1-f3, Bb5xc6)
  selfplay_narrow.pgn  the first games with lines of at most about 35 characters

Run once by hand from this folder (needs the packages stockfish, fairymax and
pgn-extract); the tests read the committed files and need no engine.
"""
import random
import subprocess
import sys

STOCKFISH = "/usr/games/stockfish"
FAIRYMAX = "/usr/games/fairymax"
PGN_EXTRACT = "/usr/games/pgn-extract"

STOCKFISH_GAMES = 160
FAIRYMAX_GAMES = 80
SUBSET = "1:30"
PLY_LIMIT = 110           # longer games are adjudicated by stockfish's score
VARIED_OPENING_PLIES = 12  # plies chosen among stockfish's good alternatives
NODES = 1500


class Uci:
    def __init__(self):
        self.process = subprocess.Popen([STOCKFISH], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.send("uci")
        self.wait_for("uciok")

    def send(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()

    def wait_for(self, prefix):
        lines = []
        while True:
            line = self.process.stdout.readline().strip()
            lines.append(line)
            if line.startswith(prefix):
                return lines

    def search(self, moves, nodes, multipv=1):
        self.send(f"setoption name MultiPV value {multipv}")
        self.send("position startpos moves " + " ".join(moves))
        self.send(f"go nodes {nodes}")
        lines = self.wait_for("bestmove")
        best = lines[-1].split()[1]
        scores = {}
        for line in lines:
            words = line.split()
            if "multipv" in words and "pv" in words and "score" in words:
                at = words.index("score")
                kind, value = words[at + 1], int(words[at + 2])
                score = value if kind == "cp" else (100000 if value > 0 else -100000) - value
                scores[int(words[words.index("multipv") + 1])] = (score, words[words.index("pv") + 1])
        return best, [scores[k] for k in sorted(scores)]

    def quit(self):
        self.send("quit")
        self.process.wait()


class Xboard:
    def __init__(self, depth):
        self.process = subprocess.Popen([FAIRYMAX], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.send("xboard")
        self.send("protover 2")
        self.send("new")
        self.send("force")
        self.send(f"sd {depth}")

    def send(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()

    def play(self):
        self.send("go")
        while True:
            words = self.process.stdout.readline().split()
            if len(words) == 2 and words[0] == "move":
                self.send("force")
                return words[1]

    def quit(self):
        self.send("quit")
        self.process.wait()


def terminal_result(uci, moves):
    """The result when the side to move has no move, else None."""
    uci.send("setoption name MultiPV value 1")
    uci.send("position startpos moves " + " ".join(moves))
    uci.send("go depth 1")
    lines = uci.wait_for("bestmove")
    if lines[-1].split()[1] != "(none)":
        return None
    if not any("score mate 0" in line for line in lines):
        return "1/2-1/2"
    return "0-1" if len(moves) % 2 == 0 else "1-0"


def adjudicate(uci, moves):
    _, scores = uci.search(moves, NODES)
    score = scores[0][0] if scores else 0
    if len(moves) % 2 == 1:
        score = -score
    if score > 300:
        return "1-0"
    if score < -300:
        return "0-1"
    return "1/2-1/2"


def stockfish_move(uci, moves, rng):
    if len(moves) < VARIED_OPENING_PLIES:
        _, lines = uci.search(moves, NODES, 4)
        best = lines[0][0]
        good = [move for score, move in lines if score >= best - 40]
        return rng.choice(good)
    return uci.search(moves, NODES)[0]


def play_game(uci, rng, fairymax_colour):
    """Moves, comments by ply and result of one game."""
    moves, comments = [], {}
    fairymax = Xboard(rng.choice([2, 3, 4])) if fairymax_colour is not None else None
    result = None
    while result is None:
        result = terminal_result(uci, moves)
        if result:
            break
        if len(moves) >= PLY_LIMIT:
            result = adjudicate(uci, moves)
            break
        if fairymax and len(moves) % 2 == fairymax_colour:
            move = fairymax.play()
        else:
            move = stockfish_move(uci, moves, rng)
            if fairymax:
                fairymax.send(move)
        if rng.random() < 0.03:
            comments[len(moves)] = f"{{stockfish {NODES} nodes}}"
        moves.append(move)
    if fairymax:
        fairymax.quit()
    return moves, comments, result


def raw_game(number, white, black, moves, comments, result):
    tags = [("Event", "Engine self-play"), ("Site", "Quorvin fixtures"),
            ("Date", f"2024.{1 + number % 12:02d}.{1 + number % 28:02d}"), ("Round", str(number)),
            ("White", white), ("Black", black), ("Result", result)]
    words = []
    for ply, move in enumerate(moves):
        words.append(move)
        if ply in comments:
            words.append(comments[ply])
    text = "".join(f'[{name} "{value}"]\n' for name, value in tags)
    return text + "\n" + " ".join(words) + " " + result + "\n\n"


def extract(raw, output, *options):
    subprocess.run([PGN_EXTRACT, "-s", *options, "-o", output, raw], check=True)


def main():
    global STOCKFISH_GAMES, FAIRYMAX_GAMES
    if len(sys.argv) == 3:  # a quick trial: python3 make_import_fixtures.py 2 2
        STOCKFISH_GAMES, FAIRYMAX_GAMES = int(sys.argv[1]), int(sys.argv[2])
    rng = random.Random(24)
    uci = Uci()
    games = []
    for number in range(1, STOCKFISH_GAMES + FAIRYMAX_GAMES + 1):
        fairymax_colour = None if number <= STOCKFISH_GAMES else number % 2
        moves, comments, result = play_game(uci, rng, fairymax_colour)
        names = ["Stockfish", "Stockfish"]
        if fairymax_colour is not None:
            names[fairymax_colour] = "Fairymax"
        games.append(raw_game(number, names[0], names[1], moves, comments, result))
        print(f"game {number}: {len(moves)} plies, {result}", file=sys.stderr)
    uci.quit()
    raw = "/tmp/quorvin_selfplay_raw.pgn"
    with open(raw, "w") as out:
        out.write("".join(games))
    extract(raw, "selfplay.pgn")
    extract(raw, "selfplay_uci.pgn", "-Wuci")
    extract(raw, "selfplay_de.pgn", "-WsanBSLTDK", "--selectonly", SUBSET)
    extract(raw, "selfplay_fr.pgn", "-WsanPCFTDR", "--selectonly", SUBSET)
    extract(raw, "selfplay_lalg.pgn", "-Wxolalg", "--selectonly", SUBSET)
    extract(raw, "selfplay_narrow.pgn", "-w35", "--selectonly", SUBSET)


if __name__ == "__main__":
    main()
