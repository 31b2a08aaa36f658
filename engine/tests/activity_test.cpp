// Mobility with trap penalties and x-rays, king danger, space, king safety
// with the shelter patterns and the castled position, and the opening rules.
#include <gtest/gtest.h>

#include <cstring>

#include "activity.h"
#include "eval_test_util.h"

namespace {

using eval_test::Root;
using eval_test::RootWithStage;

// Activity stops fatally on a board without attack tables, so ReScan has to come first. Edat is
// shared by all the cases, and clearing it here keeps an earlier row's scores out: an entry that
// the tested term leaves alone reads 0.
void Scanned(posi* p) {
  ReScan(p);
  std::memset(Edat, 0, sizeof Edat);
}

// The 2 comes off a piece that no own piece guards: the lone rook scores 31 - 2 = 29, while two
// rooks covering each other keep 30 + 30 = 60. Only white's sum, Edat[11], is compared.
TEST(MobilityTest, PiecesByTheSquaresTheyReach) {
  struct Case {
    const char* fen;
    int32_t white;
    const char* why;
  };
  // Endgame stage 256: g = 128.
  const Case cases[] = {
      {"4k3/8/8/8/8/1P6/2P5/N3K3 w - -", -8, "knight a1 boxed in: C[0] - 2 - 3 * T(a1) 2"},
      {"4k3/8/8/8/8/1P6/1pP5/N3K3 w - -", -34, "attacked by a pawn, undefended: -5 - 2 - 6 - 21"},
      {"4k3/8/8/8/3N4/8/8/4K3 w - -", 28,
       "knight d4, eight free squares of weight 114: ((228 * 3) >> 2) * 128 -> 86, C[86] 30, - 2"},
      {"8/8/7k/8/8/8/7K/3R4 w - -", 29,
       "rook d1: file 120 * 2 doubled = 480, rank 58 + 42: (580 * 5) >> 4 = 181 -> 91, C[91] 31, - 2"},
      {"8/8/7k/8/8/8/3R3K/3R4 w - -", 60,
       "d1 sees through d2 (weight 448 + 100 -> 86, C 30), d2 (448 + 46 + 42 -> 84, C 30); they guard each other"},
      {"4k3/8/8/8/8/4n3/8/2B1K3 w - -", 15,
       "bishop c1: d2 16, the knight e3 26, then f4, g5, h6 through it 76, b2 and a3 28: 146 -> 37, C 17, - 2"},
  };
  for (const Case& c : cases) {
    posi* p = Root(c.fen);
    Scanned(p);
    Activity(p);
    EXPECT_EQ(Edat[11], c.white) << c.fen << ": " << c.why;
  }
}

// Root alone leaves the attack tables unbuilt, and Activity must stop with this message instead of
// scoring. The call sits in a lambda so that FatalText can run it and hand back the text.
TEST(MobilityTest, FatalWithoutAttackTables) {
  posi* p = Root("4k3/8/8/8/3N4/8/8/4K3 w - -");
  EXPECT_EQ(FatalText([&] { Activity(p); }), "Activity: not scanned");
}

TEST(KingDangerTest, MarksOnTheKingsLines) {
  // The black queen a8 marks a1 (rank 1), e4 (e-file) and a5 (diagonal) of
  // the white king's lines, and h1: 4 * 16 - 12 = 52.
  posi* p = Root("q3k3/8/8/8/8/8/8/4K3 w - -");
  Scanned(p);
  Activity(p);
  EXPECT_EQ(Edat[13], 52);
  // White has only its king, so there are no marks, and the entry is 0, not 0 * 16 - 12 = -12.
  EXPECT_EQ(Edat[14], 0);
}

TEST(SpaceTest, CentreControlByAttackBytes) {
  // Knight d4 alone: c2 8, e2 12, f3 12, f5 20, c6 12, e6 16, each * 179:
  // 14320 >> 10 = 13.
  posi* p = Root("7k/8/8/8/3N4/8/8/K7 w - -");
  Scanned(p);
  Space(p);
  // The six weights add up to 80, and 14320 / 1024 = 13.98 is cut to 13. The knight's other two
  // squares, b3 and b5, add nothing.
  EXPECT_EQ(Edat[16], 13);
  EXPECT_EQ(Edat[17], 0);
}

TEST(ShelterTest, PatternsOfTheWing) {
  struct Case {
    const char* fen;
    int colour;
    int queen_side;
    int value;
  };
  // Values are from the sheltered side's own view: the last row is the first one mirrored to black
  // and scores the same +25, as does the row mirrored to the queen side.
  const Case cases[] = {
      {"4k3/8/8/8/8/8/5PPP/6K1 w - -", 0, 0, 25},
      {"4k3/8/8/8/8/8/5PPP/7K w - -", 0, 0, 14},
      {"4k3/8/8/8/8/8/5PPP/5K2 w - -", 0, 0, 15},
      {"4k3/8/8/8/8/8/5PPP/5BK1 w - -", 0, 0, 29},
      {"4k3/8/8/8/8/7P/5PP1/6K1 w - -", 0, 0, 18},
      {"4k3/8/8/8/8/6P1/5PP1/6K1 w - -", 0, 0, 20},
      {"4k3/8/8/8/8/8/7P/6K1 w - -", 0, 0, -10},
      {"4k3/8/8/8/8/6P1/5PBP/6K1 w - -", 0, 0, 14},
      {"4k3/8/8/8/8/8/PPP5/1K6 w - -", 0, 1, 25},
      {"6k1/5ppp/8/8/8/8/8/4K3 b - -", 1, 0, 25},
  };
  for (const Case& c : cases) EXPECT_EQ(et_de(Root(c.fen), c.colour, c.queen_side), c.value) << c.fen;
}

TEST(KingSafetyTest, ZoneShelterAndCastledPosition) {
  struct Case {
    const char* fen;
    int32_t white;
    int32_t black;
    const char* why;
  };
  // Middlegame stage (0, 256, 0): f 128, r 256.
  const Case cases[] = {
      {"4k3/8/8/8/8/8/8/4K3 w - -", -5, -5, "uncastled: (-5 * 256 + 128) >> 8"},
      {"q3k3/8/8/8/8/8/8/4K3 w - -", -78, -5,
       "danger 52, no shelter (-16 * 256), P doubled: (-13312 - 4096 - 2560 + 128) >> 8"},
      {"r3k3/8/8/8/8/8/5PPP/6K1 w - -", 27, -5,
       "danger 4 (a1); shelter 16 -> 12, halved: A 512; castled, rook gone: 25 -> (512 + 6400 + 128) >> 8"},
      {"r3k3/8/8/8/8/8/5PPP/6KR w - -", 2, -13,
       "the rook still on h1: P(g1) 0; black now faces a rook: no shelter -16, halved: (-2048 - 1280 + 128) >> 8"},
      {"4k2r/8/8/8/8/8/PPP5/1K6 w - -", 20, -5, "queen side: (3 * 25) >> 2 = 18 -> (512 + 4608 + 128) >> 8"},
  };
  for (const Case& c : cases) {
    // The stage is set by hand, since boards this bare would count as pure endgame by their
    // material.
    posi* p = RootWithStage(c.fen, 0, 256, 0);
    Scanned(p);
    Activity(p);
    // Activity has to run first, because its king danger enters this sum: one mark gives 16 - 12 =
    // 4, so the third row's A is 12 * 256 / 2 - 4 * 256 = 512.
    NewKingVal(p);
    EXPECT_EQ(Edat[19], c.white) << c.fen << ": " << c.why;
    EXPECT_EQ(Edat[20], c.black) << c.fen << ": " << c.why;
  }
}

TEST(OpeningRulesTest, KnightsPawnChainsAndTheFPawn) {
  struct Case {
    const char* fen;
    int32_t value;
  };
  // Scores are white minus black: the sixth row is the first one mirrored to black, and -12 turns
  // into 12. The second row adds a pawn on c4 to the first and comes out 7 higher.
  const Case cases[] = {
      {"4k3/8/8/8/3P4/2N5/2P5/4K3 w - -", -12},
      {"4k3/8/8/8/2PP4/2N5/2P5/4K3 w - -", -5},
      {"4k3/8/8/8/4PP2/5N2/8/4K3 w - -", 7},
      {"4k3/8/4p3/2P5/3P4/8/8/4K3 w - -", -18},
      {"4k3/8/8/2P5/3Pp3/8/8/4K3 w - -", -12},
      {"4k3/2p5/2n5/3p4/8/8/8/4K3 w - -", 12},
      {"4k3/8/8/3p4/2p5/8/4P3/4K3 w - -", 18},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(OpenVal(Root(c.fen)), c.value) << c.fen;
}

}  // namespace
