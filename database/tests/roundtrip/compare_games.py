#!/usr/bin/env python3
"""Compares the games a base exported with the games imported into it, both
as pgn-extract wrote them in coordinate moves (-Wuci):

    compare_games.py INPUT OUTPUT

Game for game: the moves are equal (the first 512 plies of a longer game),
the tags equal the input's cut to the lengths the base keeps them at, the
start position (FEN, without its move counters) is the same, and a game
without an ECO tag comes back with one (the key tree's code) when its first
move is in the tree. Exits 1 on any difference."""
import re
import sys

MAX_PLIES = 512
# Characters the base keeps of each tag (its records and the game's fields).
COMMON_FIRST_MOVES = [["e2e4"], ["d2d4"], ["c2c4"], ["g1f3"]]
KEPT = {"Event": 63, "Site": 127, "Date": 19, "Round": 11, "White": 31, "Black": 31, "Result": 7, "ECO": 3}


def read_games(path):
    games, tags, moves = [], {}, []
    with open(path, encoding="latin-1") as text:
        for line in text:
            line = line.strip()
            match = re.match(r'^\[(\w+) "(.*)"\]$', line)
            if match:
                if moves or (tags and "__moves" in tags):
                    games.append((tags, moves))
                    tags, moves = {}, []
                tags[match.group(1)] = match.group(2)
            elif line:
                tags["__moves"] = True
                moves += [word.lower() for word in line.split() if re.match(r"^[a-h][1-8][a-h][1-8][qrbnQRBN]?$", word)]
    if tags:
        games.append((tags, moves))
    return games


def position_of(fen):
    return " ".join(fen.split()[:4])


def main():
    inputs, outputs = read_games(sys.argv[1]), read_games(sys.argv[2])
    problems = []
    if len(inputs) != len(outputs):
        problems.append(f"{len(inputs)} games in, {len(outputs)} out")
    for number, ((tags_in, moves_in), (tags_out, moves_out)) in enumerate(zip(inputs, outputs), 1):
        where = f"game {number}"
        if moves_out != moves_in[:MAX_PLIES]:
            problems.append(f"{where}: moves differ ({len(moves_in)} in, {len(moves_out)} out)")
        for tag, kept in KEPT.items():
            if tag in tags_in and tags_in[tag][:kept] != tags_out.get(tag, "")[:kept]:
                problems.append(f"{where}: {tag} {tags_in[tag]!r} came back as {tags_out.get(tag)!r}")
        if "FEN" in tags_in and position_of(tags_in["FEN"]) != position_of(tags_out.get("FEN", "")):
            problems.append(f"{where}: FEN {tags_in['FEN']!r} came back as {tags_out.get('FEN')!r}")
        if "ECO" not in tags_in and "FEN" not in tags_in and moves_in[:1] in COMMON_FIRST_MOVES and not tags_out.get("ECO"):
            problems.append(f"{where}: no key code came back")
    for problem in problems[:20]:
        print(problem)
    print(f"{len(inputs)} games compared, {len(problems)} differences")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
