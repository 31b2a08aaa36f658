#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "drill_builder.h"
#include "drill_checks.h"
#include "drill_test_support.h"
#include "move_text_reading.h"

namespace {

// Builds per builder and piece: a quarter under the sanitizers (see
// kSanitizedBuild).
constexpr int kBuilds = kSanitizedBuild ? 50 : 200;

struct DrillCase {
  int kind;
  int piece;
};

std::string caseName(const testing::TestParamInfo<DrillCase>& info) {
  static const char* const kinds[] = {"HungPiece", "Fork", "Check", "Mate", "MateInTwo", "AvertMate", "MoveToSafety",
                                      "Pin"};
  static const char* const pieces[] = {"", "Queen", "Rook", "Bishop", "Knight", "AnyPiece"};
  return std::string(kinds[info.param.kind]) + pieces[info.param.piece];
}

std::vector<DrillCase> everyBuilderAndPiece() {
  std::vector<DrillCase> cases;
  for (int kind = 0; kind < drill::kKindCount; ++kind) {
    if (kind == drill::kAvertMate) {
      cases.push_back({kind, drill::kAnyPiece});  // no drill piece: the choice does not apply
      continue;
    }
    const int lastPiece = kind == drill::kPin ? 3 : 4;  // a pin with a knight cannot be built
    for (int piece = 1; piece <= lastPiece; ++piece) cases.push_back({kind, piece});
  }
  return cases;
}

class DrillPositions : public testing::TestWithParam<DrillCase> {};

// Every finished position, judged by the chess library alone: kings, kind
// cell, a legal solving move of the drill piece, and the one idea the drill
// teaches with its only solution.
TEST_P(DrillPositions, EveryPositionTeachesItsIdeaWithOneSolution) {
  const DrillCase drillCase = GetParam();
  SeededDrillBuilder seeded(static_cast<std::uint32_t>(1000 + 10 * drillCase.kind + drillCase.piece));
  int givenUp = 0;
  for (int build = 0; build < kBuilds; ++build) {
    Board88Type board{};
    if (buildDrill(seeded.builder, drillCase.kind, drillCase.piece, board).result != drill::kComplete) {
      ++givenUp;
      continue;
    }
    const std::vector<std::string> faults = drillPositionFaults(board, drillCase.kind, seeded.builder.drillPiece());
    ASSERT_TRUE(faults.empty()) << drillPositionFen(board) << " " << drillSolutionText(board) << ": " << faults.front();
  }
  EXPECT_EQ(givenUp, 0);
}

INSTANTIATE_TEST_SUITE_P(Builders, DrillPositions, testing::ValuesIn(everyBuilderAndPiece()), caseName);

// The judge sees a pin whose solution lets the other side mate at once
// (the queen pins, and Qf4 mates): such a position teaches a losing move.
TEST(DrillJudge, ASolutionThatAllowsMateInOneIsAFault) {
  Board88Type board{};
  std::uint8_t side = 0;
  int moveNumber = 0;
  ASSERT_EQ(eForsytheToBoard("1k1B4/6N1/4n2q/1p5P/6K1/n1Q2p1P/B7/5r2 w - - 0 1", board, side, moveNumber), 0);
  board[drill::kSolutionFromCell] = board88::squareAt(5, 2);  // c3
  board[drill::kSolutionToCell] = board88::squareAt(2, 2);    // c6
  board[drill::kKindCell] = drill::kPin;
  const std::vector<std::string> faults = drillPositionFaults(board, drill::kPin, board88::kQueen);
  EXPECT_NE(std::find(faults.begin(), faults.end(), "the solution c3c6 allows a mate in one"), faults.end())
      << (faults.empty() ? "no fault" : faults.front());
}

}  // namespace
