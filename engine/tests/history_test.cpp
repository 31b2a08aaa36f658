// Killers and history counters.
#include <gtest/gtest.h>

#include "board_test_util.h"
#include "history.h"

using namespace board_test;

namespace {

class HistoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SpineFromFen("4k3/8/8/3p4/4N3/8/8/4K3 w - -");
    for (posi& p : Spine.pos) p = Spine.pos[0];  // the same position at every ply
    HistoryClear();
  }
  static constexpr uint32_t kNd6 = CccMakeMove(35, 54);
  static constexpr uint32_t kNf6 = CccMakeMove(35, 56);
  static constexpr uint32_t kNxd5 = CccMakeMove(35, 44);  // not a knight move, but a capture
  static constexpr uint32_t kKd2 = CccMakeMove(5, 14);
};

TEST_F(HistoryTest, KillersKeepTheLastQuietBestMoves) {
  StoreKiller(2, 6, kNd6);
  EXPECT_EQ(Killer[2][0], kNd6);
  EXPECT_EQ(Killer[2][1], 0u);
  StoreKiller(2, 6, kNf6);  // killer 1 is set: the new move becomes killer 2
  EXPECT_EQ(Killer[2][0], kNd6);
  EXPECT_EQ(Killer[2][1], kNf6);
  StoreKiller(2, 6, kNf6 | 0x190000);  // killer 2 again, with search marks: the two swap
  EXPECT_EQ(Killer[2][0], kNf6);
  EXPECT_EQ(Killer[2][1], kNd6);
  StoreKiller(2, 6, kKd2);  // a third move replaces killer 2
  EXPECT_EQ(Killer[2][0], kNf6);
  EXPECT_EQ(Killer[2][1], kKd2);
  StoreKiller(2, 6, kNf6);  // killer 1 again: nothing changes
  EXPECT_EQ(Killer[2][0], kNf6);
  EXPECT_EQ(Killer[2][1], kKd2);
  EXPECT_EQ(Killer[3][0], 0u);
}

TEST_F(HistoryTest, CapturesChangeNothing) {
  StoreKiller(0, 4, kNxd5);
  EXPECT_EQ(Killer[0][0], 0u);
  EXPECT_EQ(XHistory[kIdxWN * 80 + 44], 0u);
  EXPECT_EQ(Yistory[kIdxWN * 80 + 44], 0u);
  EXPECT_EQ(Yistory[0], 0u);
}

TEST_F(HistoryTest, CountersGrowWithTheRemainingDepth) {
  const int entry = kIdxWN * 80 + 54;
  struct Case {
    int ply, depth;
    uint32_t x_growth, y_growth;
  };
  const Case cases[] = {
      {0, 3, 8, 32},                  // 2^3; 8 * 4
      {0, 0, 1, 8},                   // 2^0; 8 * 1
      {1, 0, 1, 0},                   // below the horizon: 1; 8 * 0
      {0, 23, 0x800000, 192},         // 2^23
      {0, 30, 0x800000, 248},         // capped from 24 on
  };
  for (const Case& c : cases) {
    HistoryClear();
    StoreKiller(c.ply, c.depth, kNd6);
    EXPECT_EQ(XHistory[entry], c.x_growth) << c.ply << " " << c.depth;
    EXPECT_EQ(Yistory[entry], c.y_growth) << c.ply << " " << c.depth;
    EXPECT_EQ(Yistory[0], c.y_growth);
  }
}

TEST_F(HistoryTest, RunningTotalHalvesEverything) {
  const int entry = kIdxWN * 80 + 54;
  Yistory[kIdxWP * 80 + 33] = 7;
  Yistory[0] = 9990;
  StoreKiller(0, 1, kNd6);  // 16 more: the total passes 10,000
  EXPECT_EQ(Yistory[entry], 8u);
  EXPECT_EQ(Yistory[kIdxWP * 80 + 33], 4u);  // rounded up
  EXPECT_EQ(Yistory[0], 12u);
}

}  // namespace
