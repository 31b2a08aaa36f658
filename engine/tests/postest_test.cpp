// Position tests of the search: check by a move, draws, reversed moves,
// legality of pseudo-legal moves, mate and material threats.
#include <gtest/gtest.h>

#include "board_test_util.h"
#include "postest.h"

using namespace board_test;

namespace {

// Plays coordinate moves on the search stack from ply 0.
void Play(const std::vector<const char*>& moves) {
  int ply = 0;
  for (const char* text : moves) {
    cccpos pos;
    PosiToCccp(&Spine.pos[ply], &pos);
    const std::vector<uint32_t> legal = CoreLegal(pos);
    const auto found = std::find_if(legal.begin(), legal.end(),
                                    [&](uint32_t move) { return std::string(CccSMoveXboard(move)) == text; });
    ASSERT_NE(found, legal.end()) << text;
    DoMove(*found, ply++);
  }
}

TEST(PositionTests, IsCheckFindsDirectAndDiscoveredChecks) {
  struct Case {
    const char* fen;
    int from, to;
    int expected;
  };
  const Case cases[] = {
      {"4k3/8/8/5N2/8/8/8/4K3 w - -", 46, 54, -21},  // Nf5-d6: the jump from e8 to d6
      {"4k3/8/3P4/8/8/8/8/4K3 w - -", 54, 64, -11},  // d6-d7
      {"4k3/8/8/8/8/3p4/8/4K3 b - -", 24, 14, 9},    // ...d3-d2 against e1
      {"4k3/8/8/8/8/8/8/1B2K3 w - -", 2, 57, -9},    // Bb1-g6 over an empty f7
      {"4k3/8/8/8/8/8/8/R3K3 w - -", 1, 71, -1},     // Ra1-a8 along the rank
      {"4k3/8/8/8/4P3/R7/8/4K3 w - -", 21, 25, 0},   // Ra3-e3 behind the own pawn
      {"4k3/8/8/8/4N3/8/8/4R1K1 w - -", 35, 43, -10},  // Ne4-c5 uncovers the rook
      {"4k3/8/8/8/4N3/8/8/4R1K1 w - -", 35, 54, 2},    // Ne4-d6 checks twice
      {"4k3/8/8/8/4R3/8/8/4Q1K1 w - -", 35, 45, -10},  // Re4-e5 stays on the line: direct only
      {"4k3/8/8/8/8/8/4K3/4R3 w - -", 15, 24, -10},    // the king uncovers the rook
      {"4k3/8/8/8/8/8/8/4K3 w - -", 5, 15, 0},         // a king never checks
  };
  for (const Case& c : cases) {
    const posi* p = SpineFromFen(c.fen);
    EXPECT_EQ(IsCheck(CccMakeMove(c.from, c.to), p), c.expected) << c.fen << " " << c.from << "-" << c.to;
  }
  ExpectFatal([] { IsCheck(CccMakeMove(5, 7, kMoveCastle), SpineFromFen("4k3/8/8/8/8/8/8/4K2R w K -")); },
              "IsCheck: special move");
}

TEST(PositionTests, RepetitionsCountWithEqualRights) {
  SpineFromFen(kStartFen);
  Play({"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "f6g8"});
  EXPECT_EQ(IsDraw(&Spine.pos[3], 3), 0);
  EXPECT_EQ(IsDraw(&Spine.pos[4], 4), 2);
  EXPECT_EQ(IsDraw(&Spine.pos[5], 5), 2);
  EXPECT_EQ(IsDraw(&Spine.pos[8], 8), 3);
  // Rooks that go and come back lose their castling rights: no repetition
  // with the first position, but with the one after the rights were lost.
  SpineFromFen("r3k3/8/8/8/8/8/8/R3K3 w Qq -");
  Play({"a1b1", "a8b8", "b1a1", "b8a8", "a1b1", "a8b8", "b1a1", "b8a8"});
  EXPECT_EQ(IsDraw(&Spine.pos[4], 4), 0);
  EXPECT_EQ(IsDraw(&Spine.pos[8], 8), 2);
}

TEST(PositionTests, RepetitionsReachIntoTheGame) {
  cccgame game;
  CccNewGame(&game);
  cccpos pos = game.start;
  for (const char* text : {"g1f3", "g8f6", "f3g1"}) {
    for (uint32_t move : CoreLegal(pos))
      if (std::string(CccSMoveXboard(move)) == text) game.moves[game.cur] = move;
    CccMove(&pos, game.moves[game.cur++], nullptr);
  }
  game.total = game.cur;
  EnsureKeys();
  CccgToSpine(&game);
  Play({"f6g8"});
  EXPECT_EQ(IsDraw(&Spine.pos[1], 1), 2);
}

TEST(PositionTests, FiftyMoveRule) {
  posi* p = SpineFromFen("4k3/8/8/8/8/8/8/R3K3 w - -");
  p->nonpx = 99;
  EXPECT_EQ(IsDraw(p, 0), 0);
  p->nonpx = 100;
  EXPECT_EQ(IsDraw(p, 0), 50);
  p->nonpx = 3;
  EXPECT_EQ(IsDraw(p, 0), 0);
}

TEST(PositionTests, ReversedMovesMakeThePositionDrawable) {
  SpineFromFen(kStartFen);
  Play({"g1f3", "g8f6", "f3g1"});
  EXPECT_EQ(IsDrawable(&Spine.pos[2], 2), 0);  // before ply 3
  EXPECT_NE(IsDrawable(&Spine.pos[3], 3), 0);
  SpineFromFen(kStartFen);
  Play({"g1f3", "e7e5", "f3g1"});
  EXPECT_EQ(IsDrawable(&Spine.pos[3], 3), 0);  // a pawn moved: nonpx 1
  SpineFromFen(kStartFen);
  Play({"g1f3", "g8f6", "f3g5"});
  EXPECT_EQ(IsDrawable(&Spine.pos[3], 3), 0);  // not a reversal
  SpineFromFen("r3k3/8/8/8/8/8/8/R3K3 w Qq -");
  Play({"a1b1", "e8d8", "b1a1"});
  EXPECT_EQ(IsDrawable(&Spine.pos[3], 3), 0);  // the rights changed
}

TEST(PositionTests, WasIllegalCatchesMovesThatExposeTheKing) {
  struct Case {
    const char* fen;
    uint32_t move;
    bool illegal;
  };
  const Case cases[] = {
      {"4k3/8/8/8/8/2b5/3B4/4K3 w - -", CccMakeMove(14, 23), false},  // along the pin, taking the pinner
      {"4k3/8/8/8/8/2b5/3B4/4K3 w - -", CccMakeMove(14, 25), true},   // off the pin
      {"4k3/8/8/8/8/8/3r4/4K3 w - -", CccMakeMove(5, 16), true},      // the king onto the rook's rank
      {"4k3/8/8/8/8/8/3r4/4K3 w - -", CccMakeMove(5, 6), false},
      {"4k3/8/8/8/8/8/8/r3K2N w - -", CccMakeMove(8, 27), true},      // in check, not answering it
      {"4k3/8/8/8/8/8/8/r3K2N w - -", CccMakeMove(5, 15), false},
      {"8/8/8/K2pP2r/8/8/8/7k w - d6", CccMakeMove(45, 54, kMoveEnPassant), true},
      {"4k3/8/8/8/8/8/8/R3K3 w - -", CccMakeMove(1, 11), false},      // nothing behind it on the rank
      {"4k3/4q3/8/8/8/8/4B3/4K3 w - -", CccMakeMove(15, 26), true},    // a bishop leaving the file
  };
  for (const Case& c : cases) {
    SpineFromFen(c.fen);
    DoMove(c.move, 0);
    EXPECT_EQ(WasIllegal(c.move, &Spine.pos[0]) != 0, c.illegal) << c.fen << " " << CccSMoveXboard(c.move);
  }
}

TEST(PositionTests, MateThreatFollowsTheAttackAroundTheKing) {
  // The queen joins the rook on g7: two attackers where there was one.
  SpineFromFen("7k/6pp/8/8/8/8/8/K2Q2R1 w - -");
  DoMove(CccMakeMove(4, 34), 0);
  EXPECT_NE(MateThreat(&Spine.pos[1]), 0);
  // A king move elsewhere changes nothing.
  SpineFromFen("7k/6pp/8/8/8/8/8/K2Q2R1 w - -");
  DoMove(CccMakeMove(1, 2), 0);
  EXPECT_EQ(MateThreat(&Spine.pos[1]), 0);
  // No last move to compare with at the root.
  EXPECT_EQ(MateThreat(SpineFromFen("7k/6pp/8/8/3Q4/8/8/K5R1 b - -")), 0);
  ExpectFatal([] { MateThreat(SpineFromFen("7k/6pp/8/8/8/8/8/K6r w - -")); }, "MateThreat: in check");
}

TEST(PositionTests, WoodThreatValuesTheLosses) {
  FillPlanTables(3);
  struct Case {
    const char* fen;
    int32_t vpass;
    int32_t expected;
  };
  const int32_t knight_e4 = PlanBoth[kIdxWN][35];
  const Case cases[] = {
      // The knight e4, attacked by a pawn: lost. With three pawns of its own
      // White is not down to its last pawns: no wild capture.
      {"4k3/8/8/3p4/4N3/5P2/PP6/4K3 w - -", 0, knight_e4},
      // With one pawn left the capture would be wild: 600 more.
      {"4k3/8/8/3p4/4N3/5P2/8/4K3 w - -", 0, knight_e4 + 600},
      // A black pawn on its seventh rank with the square ahead free.
      {"4k3/8/8/8/8/8/p7/4K3 w - -", 40, 790},
      {"4k3/8/8/8/8/8/p7/4K3 w - -", -40, 750},
      {"4k3/P7/8/8/8/8/8/4K3 b - -", -40, 790},
      {"4k3/P7/8/8/8/8/8/4K3 b - -", 40, 750},
      // Blocked and with nothing to take: no threat.
      {"4k3/8/8/8/8/8/p7/N3K3 w - -", 40, 0},
      // A rook attacked by a rook and defended by a pawn: an even exchange.
      {"4k3/8/8/8/r2R4/2P5/8/4K3 w - -", 0, 0},
  };
  for (const Case& c : cases) {
    posi* p = SpineFromFen(c.fen);
    p->vpass = c.vpass;
    EXPECT_EQ(WoodThreat(p), c.expected) << c.fen;
  }
  ExpectFatal([] { WoodThreat(SpineFromFen("4k3/8/8/8/8/8/8/4K2r w - -")); }, "WoodThreat: in check");
  ExpectFatal([] { WoodThreat(SpineFromFen("4k3/8/8/8/8/8/8/4K3 w - -")); }, "WoodThreat: vpass invalid");
}

}  // namespace
