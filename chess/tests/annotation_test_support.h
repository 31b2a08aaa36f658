// Analysed games for the auto-annotator's tests: a game given as coordinate
// moves with one analysis record per position, and a collector of the texts
// the annotator hands out.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "auto_annotator.h"
#include "chess_rules_test_support.h"
#include "engine_records.h"

class AnalysedGame {
 public:
  AnalysedGame(const char* fen, const std::vector<std::string>& moves) : start_(positionFromFen(fen)) {
    TestPosition position = start_;
    positions_.push_back(position);
    for (const std::string& text : moves) {
      CHESSMOVE move = legalMove(position.board, position.side, text);
      moves_.push_back(move);
      eMakeMove(move, position.board);
      position.side ^= board88::kColourMask;
      positions_.push_back(position);
    }
    records_.resize(moves_.size() + 1);
    for (std::size_t i = 0; i < moves_.size(); ++i) record(static_cast<int>(i), 0, {coordinateText(moves_[i])});
    const std::vector<std::string> replies = legalMoveTexts(position.board, position.side);
    if (!replies.empty()) record(static_cast<int>(moves_.size()), 0, {replies.front()});
  }

  // Record i: the score of position i and the engine's line from it (no
  // line: the position was not analysed).
  AnalysedGame& record(int i, int score, const std::vector<std::string>& line) {
    AnalysisType& r = records_[static_cast<std::size_t>(i)];
    r = AnalysisType{};
    r.score = static_cast<std::int16_t>(score);
    TestPosition position = positions_[static_cast<std::size_t>(i)];
    for (const std::string& text : line) {
      CHESSMOVE move = legalMove(position.board, position.side, text);
      r.line[r.lineLength++] = move;
      eMakeMove(move, position.board);
      position.side ^= board88::kColourMask;
    }
    return *this;
  }
  // Record i without analysis (a book move).
  AnalysedGame& unanalysed(int i) {
    records_[static_cast<std::size_t>(i)] = AnalysisType{};
    return *this;
  }
  // Move i loses `loss` against the engine's choice of alternative, which it
  // scores at best; the next position's record keeps its line.
  AnalysedGame& weak(int i, const std::string& alternative, int best, int loss) {
    record(i, best, {alternative});
    AnalysisType& next = records_[static_cast<std::size_t>(i) + 1];
    next.score = static_cast<std::int16_t>(loss - best);
    return *this;
  }

  const Board88Type& board() const { return start_.board; }
  std::uint8_t side() const { return start_.side; }
  const std::vector<CHESSMOVE>& moves() const { return moves_; }
  std::vector<AnalysisType>& records() { return records_; }
  const Board88Type& positionBefore(int i) const { return positions_[static_cast<std::size_t>(i)].board; }

 private:
  TestPosition start_;
  std::vector<TestPosition> positions_;
  std::vector<CHESSMOVE> moves_;
  std::vector<AnalysisType> records_;
};

// The texts handed to the annotator's callback, by index.
struct CollectedTexts {
  std::map<int, std::string> byIndex;
  std::vector<int> order;

  static void collect(int index, const char* text, void* context) {
    auto* self = static_cast<CollectedTexts*>(context);
    self->byIndex[index] = text;
    self->order.push_back(index);
  }
  const std::string& text(int index) const {
    static const std::string none;
    const auto found = byIndex.find(index);
    return found == byIndex.end() ? none : found->second;
  }
  bool has(int index) const { return byIndex.count(index) != 0; }
};

// Braces that pair up, none inside another, and no placeholder left.
inline ::testing::AssertionResult WellFormedText(const std::string& text) {
  int depth = 0;
  for (char c : text) {
    if (c == '{' && ++depth > 1) return ::testing::AssertionFailure() << "nested command in " << text;
    if (c == '}' && --depth < 0) return ::testing::AssertionFailure() << "stray '}' in " << text;
  }
  if (depth != 0) return ::testing::AssertionFailure() << "open command in " << text;
  if (text.find("%s") != std::string::npos || text.find("%d") != std::string::npos)
    return ::testing::AssertionFailure() << "placeholder left in " << text;
  if (text.size() >= kAnnotationTextSize) return ::testing::AssertionFailure() << "text of " << text.size() << " bytes";
  return ::testing::AssertionSuccess();
}
