// Records of the engine's thinking: one thinking line and one status line
// as the engine link delivers them, and the per-move record of a game
// analysis that the auto-annotator turns into commentary.
#pragma once

#include <cstddef>
#include <cstdint>

#include "chess_move.h"

// Scores of a thinking line at or beyond this size (either sign) are mates:
// 10,001 minus the size is twice the number of moves to mate.
inline constexpr std::int32_t kEnginePostMateScore = 9100;
inline constexpr std::size_t kEnginePostDepthTextSize = 8;
inline constexpr std::size_t kEnginePostLineSize = 2048;

// One thinking line (2,072 bytes as saved games store it).
struct ENGINE_POST {
  char depthText[kEnginePostDepthTextSize];  // the line's first column as text
  std::int32_t ply;      // search depth; the program's own engine adds a second figure in the thousands
  std::int32_t score;    // centipawns from the side to move
  std::int32_t time;     // hundredths of a second
  std::uint32_t nodes;
  char pv[kEnginePostLineSize];  // principal variation, moves separated by blanks
};
static_assert(sizeof(ENGINE_POST) == 2072, "a thinking line is stored as 2,072 bytes");

inline constexpr std::size_t kEngineStatMoveSize = 2048;

// One status line of an engine ("stat01"), kept as a player's last status
// (2,068 bytes as saved games store it).
struct ENGINE_STAT {
  std::int32_t time;     // search time
  std::uint32_t nodes;   // nodes searched
  std::int32_t depth;    // current depth
  std::int32_t movesLeft;   // root moves still to search at this depth
  std::int32_t totalMoves;  // root moves in all
  char currentMove[kEngineStatMoveSize];  // text of the move being searched
};
static_assert(sizeof(ENGINE_STAT) == 2068, "a status line is stored as 2,068 bytes");

inline constexpr int kAnalysisLineSize = 50;
// lineLength of a position the game model marks as a book position.
inline constexpr std::int16_t kAnalysisBookPosition = -1;

// The engine's view of one position of an analysed game: record i describes
// the position before move i (one more record for the position after the
// last move). The game model fills the first five fields; the annotator
// writes the last three.
struct AnalysisType {
  // Centipawns from the side to move; above 9,000 a forced mate for it,
  // below -9,000 a forced mate against it.
  std::int16_t score;
  CHESSMOVE line[kAnalysisLineSize];  // the engine's best line, best move first
  std::int16_t lineLength;  // moves in line; 0 (or the book mark) when not analysed
  std::uint32_t thinkingTime;  // hundredths of a second
  std::uint32_t depth;
  std::int32_t bestScore;
  std::int32_t playedScore;
  std::int32_t scoreLoss;
};
