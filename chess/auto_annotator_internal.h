// The state of one annotation run, shared by the annotator's passes.
#pragma once

#include <cstdint>
#include <vector>

#include "auto_annotator.h"
#include "board88.h"
#include "chess_move.h"
#include "engine_records.h"
#include "position_evaluation.h"

namespace annotator {

// The bounds of the scores: a forced mate, and a won or lost position.
inline constexpr int kMateScore = 9000;
inline constexpr int kDecisiveScore = 450;

// Verdicts on a side's worst move.
inline constexpr int kVerdictOther = 0;
inline constexpr int kVerdictWalkedIntoMate = 1;
inline constexpr int kVerdictMateAvoided = 2;
inline constexpr int kVerdictMissedMate = 3;
inline constexpr int kVerdictTurnedLost = 4;
inline constexpr int kVerdictTurnedAgain = 5;
inline constexpr int kVerdictLetWinGo = 6;
inline constexpr int kVerdictSameClass = 7;

struct SideStats {
  std::int32_t missedMates = 0;
  std::int32_t allowedMates = 0;
  std::int32_t goodMoves = 0;
  std::int32_t weakMoves = 0;
  std::int32_t goodPercent = 0;
  std::int32_t lossSum = 0;
  std::int32_t recordedLossSum = 0;
  std::int32_t bookMoves = 0;
  std::int32_t bookExits = 0;
  std::int32_t allMatched = 1;
  std::int32_t allWithinSlight = 1;
  std::int32_t allWithinBetter = 1;
  std::int32_t badMoves = 0;
  std::int32_t worstIndex = -1;
  std::int32_t worstLoss = 0;
  std::int32_t verdict = 0;
};

// An analysis record's line as far as it is legal from its position, each
// move with the flags the generator gives it.
struct AnalysisLine {
  CHESSMOVE move[kAnalysisLineSize + 1];
  int length = 0;

  bool has(std::uint16_t flag) const {
    for (int i = 0; i < length; ++i)
      if (move[i].flags & flag) return true;
    return false;
  }
};

struct Run {
  std::uint8_t side = board88::kWhite;
  int count = 0;
  int firstIndex = 0;
  AnalysisType* records = nullptr;
  int notation = 0;
  int setting = 0;
  bool fromInitial = false;
  bool blunderMode = false;

  std::vector<CHESSMOVE> moves;        // the game's legal moves with their generated flags
  std::vector<CHESSMOVE> made;         // ... as made on their positions (with what they captured)
  std::vector<Board88Type> positions;  // before each move, and after the last
  std::vector<AnalysisLine> lines;     // one per record
  SideStats stats[2];                  // 0 black, 1 white
  int resultCode = 0;
  int firstBookExit = -1;
  bool mateAnnounced = false;

  std::uint8_t moverOf(int i) const { return i % 2 ? side ^ board88::kColourMask : side; }
  SideStats& statsOf(std::uint8_t colour) { return stats[evalIndex(colour)]; }
  const AnalysisLine& lineOf(int record) const { return lines[static_cast<std::size_t>(record)]; }
  bool hasLine(int record) const { return lineOf(record).length > 0; }
  bool isLast(int i) const { return i + 1 == count; }
};

// Writes the text of move i into buffer (kAnnotationTextSize bytes).
void writeMoveText(Run& run, int i, char* buffer);

}  // namespace annotator
