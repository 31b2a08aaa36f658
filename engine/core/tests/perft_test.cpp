// Leaf counts of the legal move generator against the published figures.
#include <gtest/gtest.h>

#include "core_test_util.h"

namespace {

// Checks the move generator by counting the leaf positions it reaches from fixed positions at
// fixed depths. Each table row becomes one run of the parameterised test, so a wrong count fails
// on its own and names its position and depth.
struct PerftCase {
  const char* fen;
  int depth;
  uint64_t leaves;
};

// For each position the depths start at 1, so the shallowest failing row gives the smallest tree
// to search for the error.
const PerftCase kCases[] = {
    {kStartFen, 1, 20},
    {kStartFen, 2, 400},
    {kStartFen, 3, 8902},
    {kStartFen, 4, 197281},
    {kStartFen, 5, 4865609},
    {kKiwipeteFen, 1, 48},
    {kKiwipeteFen, 2, 2039},
    {kKiwipeteFen, 3, 97862},
    {kKiwipeteFen, 4, 4085603},
    {kEndgameFen, 1, 14},
    {kEndgameFen, 2, 191},
    {kEndgameFen, 3, 2812},
    {kEndgameFen, 4, 43238},
    {kEndgameFen, 5, 674624},
    {kPromotionFen, 1, 6},
    {kPromotionFen, 2, 264},
    {kPromotionFen, 3, 9467},
    {kPromotionFen, 4, 422333},
};

class CorePerft : public ::testing::TestWithParam<PerftCase> {};

TEST_P(CorePerft, MatchesPublishedCount) {
  const PerftCase& c = GetParam();
  EXPECT_EQ(CorePerftCount(PositionFromFen(c.fen), c.depth), c.leaves) << c.fen << " depth " << c.depth;
}

INSTANTIATE_TEST_SUITE_P(Published, CorePerft, ::testing::ValuesIn(kCases));

}  // namespace
