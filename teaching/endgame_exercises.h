// Endgame exercises: random starting positions of nine basic endings, White
// (the side with the material) to move, and the verdict the status bar shows
// after every move from the endgame tables. The defending king starts on
// c3-f6 in every ending but the pawn endings; the tables keep the rook
// against knight and the pawn endings from starting drawn (without a table
// for the material the first position that passes the piece tests is
// taken).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "board88.h"
#include "drill_builder.h"

namespace exercise {
inline constexpr int kKQvsK = 0;
inline constexpr int kKRvsK = 1;
inline constexpr int kKBNvsK = 2;
inline constexpr int kKQvsKN = 3;
inline constexpr int kKRvsKN = 4;
inline constexpr int kKQvsKR = 5;
inline constexpr int kKBBvsK = 6;
inline constexpr int kKPvsK = 7;
inline constexpr int kKPPvsK = 8;
inline constexpr int kKindCount = 9;

// How many times a build may start again from the defending king, and how
// many draws of one piece a build may make, before it gives up.
inline constexpr int kBuildAttempts = 2000;
inline constexpr int kPieceDraws = 200;
}  // namespace exercise

// Whether positions of the kind are checked against the endgame tables (to
// keep drawn ones out); the other kinds read no table.
bool exerciseReadsTables(int kind);

// Builds a position of the exercise kind on board (cleared first), drawing
// from random. False with the reason for a kind outside 0-8 or when the
// bounded draws found no position (the board is then cleared).
bool buildExercisePosition(int kind, const DrillRandom& random, Board88Type& board, std::string& error);

// What the status bar shows for a table value of the side to move: the
// moves to mate (string 201) above 9,099, the draw text (string 227) for 0,
// nothing for any other value or no value.
std::string exerciseVerdictText(std::optional<std::int32_t> value);
// The verdict of a board with its side to move, from the tables.
std::string exerciseVerdict(const Board88Type& board, std::uint8_t side);
