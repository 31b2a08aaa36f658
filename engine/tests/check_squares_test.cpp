// The check squares marked once for a position against the check test of
// single moves.
#include <gtest/gtest.h>

#include "board_test_util.h"
#include "check_squares.h"
#include "postest.h"

using namespace board_test;

namespace {

// Every ordinary legal move of many random positions, uncovered and double
// checks included: the marks answer as IsCheck does.
TEST(CheckSquares, AgreeWithIsCheck) {
  EnsureKeys();
  const std::vector<cccpos> positions =
      RandomGamePositions({kStartFen, kKiwipeteFen, kPromotionFen, kEndgameFen, kTalkchessFen,
                           "4k3/8/8/8/4N3/8/8/4R1K1 w - -", "b3k3/8/8/3P4/8/5N2/6Q1/K7 w - -"},
                          140, 100, 11);
  int moves = 0, checks = 0, double_checks = 0;
  for (const cccpos& pos : positions) {
    CccpToSpine(&pos);
    const posi* p = &Spine.pos[0];
    const CheckSquares marks(p);
    for (uint32_t move : CoreLegal(pos)) {
      if (move & kMoveSpecialMask) continue;
      const int check = IsCheck(move, p);
      const bool expected = check != 0;
      double_checks += check == 2;
      ASSERT_EQ(marks.Gives(move, p->board()), expected) << CccSMoveXboard(move) << " in game position " << moves;
      ++moves;
      checks += expected;
    }
  }
  EXPECT_GT(checks, 1000);
  EXPECT_GT(double_checks, 10);
  EXPECT_GT(moves, 100000);
}

}  // namespace
