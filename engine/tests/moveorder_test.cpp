// Move lists per ply and the four orderings.
#include <gtest/gtest.h>

#include "board_test_util.h"
#include "history.h"
#include "moveorder.h"

using namespace board_test;

namespace {

uint32_t MoveOf(const char* text) {
  cccpos pos;
  PosiToCccp(&Spine.pos[0], &pos);
  for (uint32_t move : CoreLegal(pos))
    if (std::string(CccSMoveXboard(move)) == text) return move;
  ADD_FAILURE() << "no move " << text;
  return 0;
}

int HistoryIndex(int piece, int to) { return piece * 80 + to; }

class MoveOrderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureKeys();
    HistoryClear();
    // Plain piece values: pawn 100, knight 300, bishop 310, rook 500, queen
    // 900, king 50; no piece-square values.
    const int32_t wood[12] = {100, 100, 300, 300, 310, 310, 500, 500, 900, 900, 50, 50};
    for (int index = 0; index < 12; ++index) {
      PlanWood[index] = wood[index];
      for (int square = 0; square < 80; ++square) {
        PlanPcsq[index][square] = 0;
        PlanBoth[index][square] = wood[index];
      }
    }
  }
};

TEST_F(MoveOrderTest, ListsFollowEachOtherPerPly) {
  uint32_t* ply0 = ListAlloc(0, 10);
  ASSERT_NE(ply0, nullptr);
  EXPECT_EQ(ListAlloc(1, 50), ply0 + 10);
  EXPECT_EQ(ListAlloc(2, 5), ply0 + 60);
  EXPECT_EQ(ListAlloc(1, 70), ply0 + 10);
  // Ply 2 has not allocated since ply 1 did: ply 3 starts behind ply 1's
  // new list, not behind the list ply 2 had before.
  EXPECT_EQ(ListAlloc(3, 4), ply0 + 80);
  EXPECT_EQ(ListAlloc(4, kListPoolSize - 84), ply0 + 84);
  EXPECT_EQ(ListAlloc(5, 1), nullptr);
  EXPECT_EQ(ListAlloc(4, kListPoolSize - 83), nullptr);
}

std::vector<std::string> Texts(const uint32_t* list, int n) {
  EXPECT_NE(list, nullptr);
  return list ? Xboard(list, n) : std::vector<std::string>{};
}

TEST_F(MoveOrderTest, SortMateTakesKillersThenHistory) {
  SpineFromFen(kStartFen);
  const int n = GenLegal(&Spine.pos[0]);
  Killer[0][0] = MoveOf("g1f3");
  Killer[0][1] = MoveOf("e2e4");
  XHistory[HistoryIndex(kIdxWP, 34)] = 5;  // d2-d4
  XHistory[HistoryIndex(kIdxWN, 23)] = 7;  // b1-c3
  EXPECT_EQ(Texts(SortMate(0, n), n),
            (std::vector<std::string>{"g1f3", "e2e4", "b1c3", "d2d4", "a2a3", "a2a4", "b2b3", "b2b4", "c2c3",
                                      "c2c4", "d2d3", "e2e3", "f2f3", "f2f4", "g2g3", "g2g4", "h2h3", "h2h4",
                                      "b1a3", "g1h3"}));
}

// Keys are given from the last move to the first and sorted in two
// insertion passes, six apart and then neighbours: one larger key among
// equal ones sends the element it passes in the first pass behind the others.
TEST_F(MoveOrderTest, TwoPassSortOrderAmongEqualKeys) {
  SpineFromFen(kStartFen);
  const int n = GenLegal(&Spine.pos[0]);
  for (int i = 0; i < n; ++i) XHistory[HistoryIndex(kIdxWP, CccMoveTo(GenOutput[i]))] = 1;
  for (int i = 0; i < n; ++i) XHistory[HistoryIndex(kIdxWN, CccMoveTo(GenOutput[i]))] = 1;
  XHistory[HistoryIndex(kIdxWP, 37)] = 2;  // g2-g4, the seventh key from the end
  EXPECT_EQ(Texts(SortMate(0, n), n),
            (std::vector<std::string>{"g2g4", "g1h3", "b1a3", "b1c3", "h2h4", "h2h3", "g1f3", "g2g3", "f2f4",
                                      "f2f3", "e2e4", "e2e3", "d2d4", "d2d3", "c2c4", "c2c3", "b2b4", "b2b3",
                                      "a2a4", "a2a3"}));
}

TEST_F(MoveOrderTest, SortFastOrdersCapturesByVictimThenMover) {
  SpineFromFen("4k3/8/8/3r1n2/4P3/8/8/3QK3 w - -");
  const int n = GenQuis(&Spine.pos[0]);
  ASSERT_EQ(Xboard(GenOutput, n), (std::vector<std::string>{"e4f5", "e4d5", "d1h5", "d1a4", "d1d5"}));
  XHistory[HistoryIndex(kIdxWQ, 31)] = 3;  // the check d1-a4
  // e4xd5: 500 * 65536 - (100 + 300); d1xd5: 500 * 65536 - 900; e4xf5:
  // 300 * 65536 - 400; then the check with history, then the one without.
  EXPECT_EQ(Texts(SortFast(0, n), n), (std::vector<std::string>{"e4d5", "d1d5", "e4f5", "d1a4", "d1h5"}));
}

TEST_F(MoveOrderTest, SortFullOrder) {
  SpineFromFen("4k3/8/8/3r1n2/4P3/8/8/3QK3 w - -");
  const int n = GenLegal(&Spine.pos[0]);
  Killer[0][0] = MoveOf("d1h5");
  Killer[0][1] = MoveOf("e1f2");
  Yistory[HistoryIndex(kIdxWQ, 31)] = 9;  // d1-a4
  Yistory[HistoryIndex(kIdxWK, 6)] = 2;   // e1-f1
  Yistory[HistoryIndex(kIdxWQ, 24)] = 1;  // d1-d3: below the threshold
  // The hash move; then the captures by gain: the queen takes the rook that
  // nothing defends (500 * 65536 - 72), the pawn too (500 * 65536 - 99), the
  // pawn takes the knight but is lost to the rook (200 * 65536 - 99); the
  // killers; the history; the rest in generation order.
  EXPECT_EQ(Texts(SortFull(0, n, MoveOf("e4e5")), n),
            (std::vector<std::string>{"e4e5", "d1d5", "e4d5", "e4f5", "d1h5", "e1f2", "d1a4", "e1f1", "d1e2",
                                      "d1f3", "d1g4", "d1c2", "d1b3", "d1d2", "d1d3", "d1d4", "d1c1", "d1b1",
                                      "d1a1", "e1e2"}));
  EXPECT_EQ(Spine.pos[0].scanned, 1);
}

TEST_F(MoveOrderTest, SortFullPutsALosingCaptureBehindTheKillers) {
  // The queen takes a pawn that a pawn defends: gain 0, key 2.
  SpineFromFen("4k3/8/2p5/3p4/8/8/8/3QK3 w - -");
  const int n = GenLegal(&Spine.pos[0]);
  Killer[0][0] = MoveOf("e1f1");
  Yistory[HistoryIndex(kIdxWQ, 14)] = 3;  // d1-d2
  const std::vector<std::string> texts = Texts(SortFull(0, n, 0), n);
  EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 3),
            (std::vector<std::string>{"e1f1", "d1d2", "d1d5"}));
  EXPECT_EQ(CapGain(MoveOf("d1d5"), &Spine.pos[0]), 0);
}

TEST_F(MoveOrderTest, SortFullKillerKeysGoToTheKillersAloneNotToTheirSquares) {
  // The first killer is the losing capture d1-d5; the king's move to d2 is
  // the second, and the queen's move there keeps its history.
  SpineFromFen("4k3/8/2p5/3p4/8/8/8/3QK3 w - -");
  const int n = GenLegal(&Spine.pos[0]);
  Killer[0][0] = MoveOf("d1d5");
  Killer[0][1] = MoveOf("e1d2");
  Yistory[HistoryIndex(kIdxWQ, 14)] = 3;  // d1-d2
  const std::vector<std::string> texts = Texts(SortFull(0, n, 0), n);
  EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 3),
            (std::vector<std::string>{"d1d5", "e1d2", "d1d2"}));
}

TEST_F(MoveOrderTest, SortFullPutsTheQueenNextToTheKingFirst) {
  // Queen d4 and knight f5 both reach g7 beside the king; the king alone
  // guards it.
  SpineFromFen("6k1/5p1p/8/5N2/3Q4/8/8/4K3 w - -");
  const int n = GenLegal(&Spine.pos[0]);
  EXPECT_EQ(Texts(SortFull(0, n, 0), 1), (std::vector<std::string>{"d4g7"}));
}

TEST_F(MoveOrderTest, CapGainNeedsTheAttackTables) {
  SpineFromFen("4k3/8/8/3r1n2/4P3/8/8/3QK3 w - -");
  ExpectFatal([] { CapGain(CccMakeMove(35, 44), &Spine.pos[0]); }, "CapGain: not scanned");
}

TEST_F(MoveOrderTest, SortNoMateTakesChecksFirst) {
  SpineFromFen("4k3/8/8/3r1n2/4P3/8/8/3QK3 w - -");
  const int n = GenLegal(&Spine.pos[0]);
  // The queen checks from h5 and a4 (equal keys: the later generated first);
  // captures by victim, the cheaper mover first; the rest in generation order.
  EXPECT_EQ(Texts(SortNoMate(0, n), n),
            (std::vector<std::string>{"d1a4", "d1h5", "e4d5", "d1d5", "e4f5", "e4e5", "d1e2", "d1f3", "d1g4",
                                      "d1c2", "d1b3", "d1d2", "d1d3", "d1d4", "d1c1", "d1b1", "d1a1", "e1f2",
                                      "e1e2", "e1f1"}));
}

TEST_F(MoveOrderTest, AnExhaustedPoolGivesNoList) {
  SpineFromFen(kStartFen);
  const int n = GenLegal(&Spine.pos[0]);
  ASSERT_NE(ListAlloc(0, kListPoolSize - 10), nullptr);
  EXPECT_EQ(SortFast(1, n), nullptr);
  EXPECT_EQ(SortMate(1, n), nullptr);
}

}  // namespace

// The chosen moves come in the full sort's order, ties among equal keys
// included: random positions, coarse history values (so that keys tie
// often) and every second, third or single move chosen.
TEST_F(MoveOrderTest, SortFullChosenKeepsTheFullOrder) {
  const std::vector<cccpos> positions =
      RandomGamePositions({kStartFen, kKiwipeteFen, kPromotionFen, kEndgameFen, kTalkchessFen}, 40, 60, 3);
  std::mt19937 random(17);
  int long_lists = 0;  // all moves chosen from more than the widest gap of the sort
  for (const cccpos& pos : positions) {
    CccpToSpine(&pos);
    for (int entry = 1; entry < kHistorySize; ++entry) Yistory[entry] = random() % 4 * 8;
    const int n = GenLegal(&Spine.pos[0]);
    if (n == 0) continue;
    const uint32_t hash_move = GenOutput[random() % n];
    Killer[0][0] = GenOutput[random() % n];
    const std::vector<uint32_t> generated(GenOutput, GenOutput + n);
    for (const int stride : {1, 2, 3}) {
      std::vector<uint16_t> chosen;
      for (int i = static_cast<int>(random() % stride); i < n; i += stride) chosen.push_back(static_cast<uint16_t>(i));
      std::vector<uint16_t> order(chosen.size());
      std::copy(generated.begin(), generated.end(), GenOutput);
      SortFullChosen(0, n, hash_move, chosen.data(), static_cast<int>(chosen.size()), order.data());
      std::vector<uint32_t> got;
      for (uint16_t index : order) got.push_back(generated[index]);

      std::copy(generated.begin(), generated.end(), GenOutput);
      const uint32_t* sorted = SortFull(0, n, hash_move);
      ASSERT_NE(sorted, nullptr);
      std::vector<uint32_t> expected;
      for (int i = 0; i < n; ++i) {
        for (uint16_t index : chosen)
          if (generated[index] == sorted[i]) expected.push_back(sorted[i]);
      }
      ASSERT_EQ(got, expected);
      long_lists += stride == 1 && n > 6;
    }
  }
  EXPECT_GT(long_lists, 100);
}

// The sort by demand holds every move from the start, SortFull's first move
// in front, and after Complete the whole list in SortFull's order, even when
// the history and the killers change in between (the search of the first
// move changes them). Coarse history values make the largest key tie often,
// and half the positions have no hash move.
TEST_F(MoveOrderTest, FullSortByDemandKeepsTheFullOrder) {
  const std::vector<cccpos> positions =
      RandomGamePositions({kStartFen, kKiwipeteFen, kPromotionFen, kEndgameFen, kTalkchessFen}, 40, 60, 5);
  std::mt19937 random(29);
  for (const cccpos& pos : positions) {
    CccpToSpine(&pos);
    for (int entry = 1; entry < kHistorySize; ++entry) Yistory[entry] = random() % 4 * 8;
    const int n = GenLegal(&Spine.pos[0]);
    if (n == 0) continue;
    const uint32_t hash_move = random() % 2 ? GenOutput[random() % n] : 0;
    Killer[0][0] = GenOutput[random() % n];
    const std::vector<uint32_t> generated(GenOutput, GenOutput + n);
    const uint32_t* sorted = SortFull(0, n, hash_move);
    ASSERT_NE(sorted, nullptr);
    const std::vector<uint32_t> expected(sorted, sorted + n);

    FullSortByDemand order(0, n, hash_move);
    ASSERT_NE(order.list(), nullptr);
    std::vector<uint32_t> before(order.list(), order.list() + n);
    EXPECT_EQ(before[0], expected[0]);
    std::sort(before.begin(), before.end());
    std::vector<uint32_t> all = generated;
    std::sort(all.begin(), all.end());
    EXPECT_EQ(before, all);

    for (int entry = 1; entry < kHistorySize; ++entry) Yistory[entry] = random() % 4 * 8;
    Killer[0][0] = GenOutput[random() % n];
    order.Complete();
    ASSERT_EQ(std::vector<uint32_t>(order.list(), order.list() + n), expected);
  }
}
