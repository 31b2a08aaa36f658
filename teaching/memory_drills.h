// Memory drills: the position drill shows a position to remember (a random
// one of few men, or one from a classic game), the blindfold drill
// announces the first half-moves of a classic game; both then ask the user
// to set the position up, and the answer is judged square by square and by
// the side to move. Positions are drawn a bounded number of times: a
// classic-games file that is missing, empty or without a fitting game gives
// a clear error.
#pragma once

#include <cstdint>
#include <string>

#include "board88.h"
#include "drill_builder.h"

namespace memorydrill {
inline constexpr int kLevels = 3;
// Draws of a random position, and of a game from the file, before giving up.
inline constexpr int kPositionDraws = 1000;
inline constexpr int kGameDraws = 200;
// Above this many men the position drill takes its position from a game.
inline constexpr int kMostRandomMen = 9;
}  // namespace memorydrill

struct MemoryPosition {
  Board88Type board{};
  std::uint8_t side = board88::kWhite;
};

// The men of the position drill (kings included): 4-6, 7-12 or 13-24 for
// levels 1 to 3; 0 for another level.
int memoryMenForLevel(int level, const DrillRandom& random);
// The half-moves the blindfold drill announces: 3-5, 6-10 or 11-32; 0 for
// another level.
int blindfoldHalfMovesForLevel(int level, const DrillRandom& random);

// A random position of men men (4 to 9): both kings, a pawn of each colour
// on ranks 2-7, the rest of random colour and kind with at most one queen,
// two rooks, one bishop and two knights a colour; legal, with the side not
// to move out of check.
bool randomMemoryPosition(int men, const DrillRandom& random, MemoryPosition& position, std::string& error);
// From a random game of the PGN file: the position one move after the
// first with exactly men men (that position itself at the game's end).
bool classicGameMemoryPosition(const std::string& pgnPath, int men, const DrillRandom& random,
                               MemoryPosition& position, std::string& error);
// The position drill of a level: random for up to nine men, else from the
// PGN file.
bool positionMemoryDrill(int level, const std::string& pgnPath, const DrillRandom& random, MemoryPosition& position,
                         std::string& error);
// The blindfold drill of a level: the position after the announced
// half-moves of a random game of the file that has that many.
bool blindfoldMemoryDrill(int level, const std::string& pgnPath, const DrillRandom& random, MemoryPosition& position,
                          std::string& error);

struct MemoryJudgement {
  bool right = false;
  // For a wrong answer: the heading and one line for each wrong square (a8
  // to h1) and for a wrong side to move.
  std::string report;
};
MemoryJudgement judgeMemoryAnswer(const MemoryPosition& remembered, const Board88Type& answer, std::uint8_t side);
