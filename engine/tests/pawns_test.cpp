// Pawn structure and its cache, strong squares, passed pawns and races, the
// endgame evaluator and the small endgames.
#include <gtest/gtest.h>

#include <cstring>

#include "eval_test_util.h"
#include "squares.h"

namespace {

using eval_test::Root;
using eval_test::RootWithStage;

// The pawn terms (Edat 2 to 8) of a position.
void PawnTerms(posi* p) {
  ReScan(p);
  std::memset(Edat, 0, sizeof Edat);
  EvalPawnY(p);
}

struct StructureCase {
  const char* fen;
  int32_t white;
  int32_t black;
  const char* why;
};

TEST(PawnStructureTest, ConnectionDoublingAndWeaknesses) {
  const StructureCase cases[] = {
      {"4k3/8/8/8/8/8/PP2P3/4K3 w - -", -3, 0, "a2, b2 connected +2 +2; e2 alone -3, isolated I 4"},
      {"4k3/8/8/8/8/4P3/P3P3/4K3 w - -", -41,
       0, "three lone pawns -9, doubled e-pawn without neighbours 19; isolated a2 5, e2 4, e3 4"},
      {"4k3/8/8/8/8/P7/P7/4K3 w - -", -50, 0, "-6, doubled rook pawn 34; isolated 5 + 5"},
      {"4k3/8/8/8/8/P7/PP6/4K3 w - -", -9, 0, "a2 +2, b2 +2, a3 0; doubled with one neighbour file 13"},
      {"4k3/8/8/8/2Pp4/r2P4/8/4K3 w - -", -5, -7,
       "d3 backward and blocked: attacked by the rook, undefended: 5; black d4 isolated -3, I 4"},
      {"4k3/8/8/4p3/2P5/3P4/8/4K3 w - -", -18, -12,
       "d3 backward, e5 attacks d4: K 6 + 2 * 25 / 4 = 12; black e5 isolated -3, I 4, 5 * (2 * 16 / 4) / 8 = 5"},
      {"4k3/8/5p2/8/3PP3/8/8/4K3 w - -", 4, -16,
       "d4 e4 +2 +2; e4 can step up as an even exchange: 0; black f6 -3, I 7, 5 * (2 * 20 / 4) / 8 = 6"},
      {"4k3/8/3p1p2/8/3PP3/8/8/4K3 w - -", 0, -30,
       "e5 attacked twice: 0 + 4; black d6 -3, 4 + 7; f6 -3, 7 + 6"},
      {"4k3/8/8/8/8/r1P4R/8/4K3 w - -", -23, 0, "isolated c3: I 10, rook against rook 5, tie-down 5 (4 free)"},
      {"4k3/8/8/8/8/r1PRB3/8/4K3 w - -", -38, 0, "rook d3 with no free square: tie-down 20"},
      {"4k3/8/8/8/8/r1P5/8/2R1K3 w - -", -38, 0, "rook c1 with one free square on the file: 10, doubled"},
  };
  for (const StructureCase& c : cases) {
    PawnTerms(Root(c.fen));
    EXPECT_EQ(Edat[2], c.white) << c.fen << ": " << c.why;
    EXPECT_EQ(Edat[3], c.black) << c.fen << ": " << c.why;
  }
}

TEST(PawnStructureTest, CacheKeepsTheStructureAndSkipsMovedPawns) {
  posi* p = Root("4k3/8/8/8/8/4P3/P3P3/4K3 w - -");
  PawnTerms(p);
  const PawnEntry* entry = PawnStructure(p);
  EXPECT_EQ(entry->hash, p->pawn_hash);
  EXPECT_EQ(entry->wscore, -28);  // -9 - 19; the weaknesses are charged per evaluation
  EXPECT_EQ(entry->wmask[1], 2);
  EXPECT_EQ(entry->wmask[5], 2 | 4);
  EXPECT_EQ(entry->wpawns[0], 11);
  EXPECT_EQ(entry->wpawns[3], 0);
  EXPECT_EQ(entry->flags[0] & kWeakMask, kWeakIsolated);
  EXPECT_EQ(entry->flags[1] & kPassedBit, 0);  // the rear doubled pawn is not passed
  EXPECT_EQ(entry->flags[2] & kPassedBit, kPassedBit);
  // A colliding position reads the entry: the cached pawns not on their
  // squares are skipped (here the a-pawn is gone).
  posi other = *p;
  other.board()[11] = kEmpty;
  other.scanned = 0;
  ReScan(&other);
  std::memset(Edat, 0, sizeof Edat);
  EvalPawnY(&other);
  EXPECT_EQ(Edat[2], -28 - 4 - 4);
}

TEST(PawnStructureTest, FatalWithoutAttackTables) {
  posi* p = Root("4k3/8/8/8/8/4P3/P3P3/4K3 w - -");
  EXPECT_EQ(FatalText([&] { EvalPawnY(p); }), "YPawn: not scanned");
  uint8_t saved[256];
  std::memcpy(saved, AttToNum, sizeof saved);
  std::memset(AttToNum, 0, sizeof AttToNum);
  ReScan(p);
  EXPECT_EQ(FatalText([&] { EvalPawnY(p); }), "EvalPawnY: AttToNum unset");
  std::memcpy(AttToNum, saved, sizeof saved);
}

TEST(StrongSquaresTest, OutpostsOfKnightsBishopsAndRooks) {
  struct Case {
    const char* fen;
    int32_t white;
    int32_t black;
    const char* why;
  };
  // Middlegame stage (0, 256, 0): the sums count in full.
  const Case cases[] = {
      {"4k3/8/8/4N3/3P4/8/8/4K3 w - -", 31, 0, "e5: (1 + 4 + 2) * 18 / 4"},
      {"4k3/8/4p3/4N3/3P4/8/8/4K3 w - -", 45, 0, "a black pawn in front: (1 + 4 + 3 + 2) * 18 / 4"},
      {"4k3/5p2/8/4N3/3P4/8/8/4K3 w - -", 0, 0, "f7 can chase the knight"},
      {"4k3/8/3R4/3B4/8/8/8/4K3 w - -", 40, 0, "bishop d5 22, safe rook d6 min(27, 18)"},
      {"4k3/8/8/3p4/4n3/8/8/4K3 b - -", 0, 31, "black knight e4 mirrored"},
  };
  for (const Case& c : cases) {
    PawnTerms(RootWithStage(c.fen, 0, 256, 0));
    EXPECT_EQ(Edat[4], c.white) << c.fen << ": " << c.why;
    EXPECT_EQ(Edat[5], c.black) << c.fen << ": " << c.why;
  }
  PawnTerms(RootWithStage("4k3/8/8/4N3/3P4/8/8/4K3 w - -", 0, 128, 128));
  EXPECT_EQ(Edat[4], 16);  // (31 * 128 + 128) >> 8
  PawnTerms(RootWithStage("4k3/8/8/4N3/3P4/8/8/4K3 w - -", 0, 16, 240));
  EXPECT_EQ(Edat[4], 0);  // opening + middlegame 16: not counted
}

TEST(PassedPawnTest, ProjectionAndPawnRace) {
  struct Case {
    const char* fen;
    int32_t white;
    int32_t black;
    int32_t race;
    const char* why;
  };
  const Case cases[] = {
      {"4k3/8/8/8/8/8/4P3/4K3 w - -", 14, 0, 0,
       "e2: v -4, base 22 * 50 / 64 = 17; m -13: 17 * 54 >> 6 = 14; h 3: * 67 / 64 = 14"},
      {"8/8/8/4P3/k7/8/8/4K3 w - -", 65, 0, 480,
       "e5: v 1, base 55 * 80 / 64 = 68; plies 5, m 1: (68 * 70 + 480) >> 6 = 81; h 9: * 52 / 64 = 65"},
      {"8/8/8/4P3/k7/8/8/4K3 b - -", 55, 0, 0, "plies 6, m 0: 68; h 10: * 52 / 64 = 55; no race kept"},
      {"8/7k/2P5/7K/8/2p5/8/8 w - -", -1, -1, 400,
       "white 3 plies, black 4; c8 sees c1, which black does not guard: black 6, white 3 ahead"},
      {"8/8/2P5/7K/8/2p5/1k6/8 w - -", -1, -1, 0, "the black king guards c1: white only 1 ply ahead"},
      {"3q2k1/8/P7/8/7p/8/8/1K1Q4 w - -", -1, -1, 37,
       "a queen each, steps 2 and 3: 200 - 72 + 20 = 148, halved twice for the lone pawn"},
      {"3q2k1/8/P7/8/7p/8/8/1K1Q4 b - -", -1, -1, 27, "128 - 20 = 108, halved twice"},
      {"3q2k1/8/8/P7/8/7p/8/1K1Q4 w - -", -1, -1, -27, "black faster: 72 - 200 + 20 = -108, halved twice"},
      {"3q2k1/8/P7/8/7p/8/8/1K1QR3 w - -", -1, -1, 0, "unequal pieces: no race"},
  };
  for (const Case& c : cases) {
    PawnTerms(Root(c.fen));
    if (c.white >= 0) {
      EXPECT_EQ(Edat[6], c.white) << c.fen << ": " << c.why;
    }
    if (c.black >= 0) {
      EXPECT_EQ(Edat[7], c.black) << c.fen << ": " << c.why;
    }
    EXPECT_EQ(Edat[8], c.race) << c.fen << ": " << c.why;
  }
  const std::string mirrored = eval_test::MirrorFen("8/7k/2P5/7K/8/2p5/8/8 w - -");
  PawnTerms(Root(mirrored.c_str()));
  EXPECT_EQ(Edat[8], -400);
}

TEST(PassedPawnTest, SeventhRankPasserAgainstALoneRook) {
  // a7: v 3 + 2 (a8 white's) = 5, base 99 * 110 / 64 = 170, * 10 / 8 = 212
  //   (b7 guards a8); plies 1, m 11; h 13 -> 52:
  //   ((212 * 83 + 1440) >> 6 = 297) * 52 / 64 = 241, + 400 (b7 beside) = 641.
  // b7: base 99 * 120 / 64 = 185, * 10 / 8 = 231; m 9; h 13:
  //   ((231 * 83 + 1440) >> 6 = 322) * 52 / 64 = 261, + 400 = 661.
  // (16 * 661 + 12 * 641 + 8) >> 4 = 1142.
  PawnTerms(Root("7k/PP6/8/8/8/7r/8/K7 w - -"));
  EXPECT_EQ(Edat[6], 1142);
}

// ---------------------------------------------------------------------------
// Endgame evaluator.

struct EndCase {
  const char* fen;
  int32_t score;   // white's view, into EndProc
  int32_t result;  // white's view
  const char* why;
};

int32_t RunEndProc(const char* fen, int32_t score, EvalBounds* bounds, int32_t vpass = 0) {
  posi* p = Root(fen);
  ReScan(p);
  p->vpass = vpass;
  *bounds = {-16000, 16000};
  return EndProc(score, p, bounds);
}

TEST(EndProcTest, PawnFrontWidthScalesTheLead) {
  const EndCase cases[] = {
      {"4k3/8/8/8/8/8/PPP5/4K3 w - -", 1000, 844, "three files: 1000 * 3456 / 4096"},
      {"4k3/8/8/8/8/8/P2P4/4K3 w - -", 1000, 906, "four files: 3712"},
      {"4k3/8/8/8/8/8/P3P3/4K3 w - -", 1000, 1000, "five files"},
      {"4k3/8/8/8/8/8/P4P2/4K3 w - -", 1000, 1047, "six files: 4288"},
  };
  EvalBounds bounds;
  for (const EndCase& c : cases) EXPECT_EQ(RunEndProc(c.fen, c.score, &bounds), c.result) << c.why;
  posi* p = RootWithStage("4k3/8/8/8/8/8/PPP5/4K3 w - -", 0, 32, 224);
  ReScan(p);
  bounds = {-16000, 16000};
  EXPECT_EQ(EndProc(1000, p, &bounds), 922);  // (1000 * (4096 - 320) + 2048) >> 12
  p->stage[1] = 65, p->stage[2] = 191;
  EXPECT_EQ(FatalText([&] { EndProc(1000, p, &bounds); }), "PawnWideness: not endgame");
}

TEST(EndProcTest, DrawishMaterial) {
  const EndCase cases[] = {
      {"4k3/8/8/8/8/8/8/1NN1K3 w - -", 500, 0, "two knights against a bare king"},
      {"4k3/4p3/8/8/8/8/8/1NN1K3 w - -", 500, 211, "(500 * 3456 + 2048) >> 12 = 422, against pawns / 2"},
      {"4k3/8/8/3b4/8/8/8/1NN1K3 w - -", 500, 105, "422 against a piece / 4"},
      {"4k3/8/8/3n4/8/8/8/R3K3 w - -", 800, 168, "rook against a piece: 675 / 4"},
      {"4k3/8/8/8/8/8/8/1NB1K3 w - -", 500, 630, "bishop and knight: 825 - 30 * 3 - 15 * 7"},
      {"1nb1k3/8/8/8/8/8/8/4K3 w - -", -500, -630, "black's bishop and knight"},
      {"4k3/8/8/8/8/8/8/2B1K3 w - -", 300, 0, "a lone bishop"},
  };
  EvalBounds bounds;
  for (const EndCase& c : cases) EXPECT_EQ(RunEndProc(c.fen, c.score, &bounds), c.result) << c.fen << ": " << c.why;
}

TEST(EndProcTest, OppositeBishopsHalveTheDistanceToThePassers) {
  EvalBounds bounds;
  // 400 -> 338 (two files); opposite bishops: (338 + 100) >> 1.
  EXPECT_EQ(RunEndProc("4k3/4p3/3b4/8/8/3B4/3PP3/4K3 w - -", 400, &bounds, 100), 219);
  EXPECT_EQ(RunEndProc("4k3/4p3/2b5/8/8/3B4/3PP3/4K3 w - -", 400, &bounds, 100), 338);
  // A rook each: (5 * 338 + 3 * 100) >> 3 = 248.
  EXPECT_EQ(RunEndProc("r3k3/4p3/8/8/8/8/3PP3/R3K3 w - -", 400, &bounds, 100), 248);
}

TEST(EndProcTest, SmallEndgamesBoundTheScore) {
  EvalBounds bounds;
  // King and rook pawn, the defending king in front: drawn, U = 10 - 3.
  EXPECT_EQ(RunEndProc("k7/8/8/8/P7/8/8/4K3 w - -", 800, &bounds), 7);
  EXPECT_EQ(bounds.upper, 7);
  EXPECT_EQ(bounds.lower, 0);
  // Outside the square: won, L = (169 >> 2) + 700 = 742.
  EXPECT_EQ(RunEndProc("8/8/8/4P3/8/8/8/k3K3 w - -", 200, &bounds), 742);
  EXPECT_EQ(bounds.lower, 742);
  // Rook pawn with the wrong bishop: U = 16 - 2 * 4.
  EXPECT_EQ(RunEndProc("k7/8/8/P7/8/8/8/2B1K3 w - -", 500, &bounds), 8);
  // Queen against c2 with its king beside: U = 3 * 675 >> 5 = 63.
  EXPECT_EQ(RunEndProc("6Q1/8/8/7K/8/8/1kp5/8 w - -", 800, &bounds), 63);
  EXPECT_EQ(bounds.upper, 63);
  // Lone rook whose king is too far from the pawn: 675 / 8.
  EXPECT_EQ(RunEndProc("K7/8/8/8/3pk3/8/8/7R w - -", 800, &bounds), 84);
  // Black ahead with king and pawn, the mirror of the won ending.
  EXPECT_EQ(RunEndProc("K3k3/8/8/8/4p3/8/8/8 b - -", -200, &bounds), -742);
  EXPECT_EQ(bounds.upper, -742);
}

// ---------------------------------------------------------------------------
// Small endgames, squares given directly.

enum : int {
  a1 = 1, b1, c1, d1, e1, f1, g1, h1,
  a2 = 11, b2, c2, d2, e2, f2, g2, h2,
  a3 = 21, b3, c3, d3, e3, f3, g3, h3,
  a4 = 31, b4, c4, d4, e4, f4, g4, h4,
  a5 = 41, b5, c5, d5, e5, f5, g5, h5,
  a6 = 51, b6, c6, d6, e6, f6, g6, h6,
  a7 = 61, b7, c7, d7, e7, f7, g7, h7,
  a8 = 71, b8, c8, d8, e8, f8, g8, h8,
};

TEST(EndgameRulesTest, KingAndPawnAgainstKing) {
  struct Case {
    int ak, pawn, dk, s, result;
    const char* why;
  };
  const Case cases[] = {
      {c6, b6, a7, 0, -1, "an exception"},
      {e1, e4, e5, 0, -1, "the defender takes the pawn"},
      {e1, e5, a1, 1, 1, "outside the square"},
      {c7, d6, f8, 0, 1, "the king escorts the pawn to promotion"},
      {h8, b2, c4, 0, -1, "the defender is much nearer"},
      {b6, a7, c8, 0, 1, "rook pawn, the defender shut out"},
      {e1, a4, a8, 1, -1, "rook pawn, the defender in front"},
      {d3, d4, c6, 0, -1, "opposition"},
      {e6, d4, d8, 0, 1, "the king two ranks ahead"},
      {c6, d6, d8, 0, -1, "sixth rank, the defender has the opposition"},
      {c6, d6, d8, 1, 1, "sixth rank, the attacker to move"},
      {e1, e2, e8, 1, 0, "unknown"},
  };
  for (const Case& c : cases) EXPECT_EQ(en_y(c.ak, c.pawn, c.dk, c.s), c.result) << c.why;
}

TEST(EndgameRulesTest, BishopAndKnightDrivesToTheRightCorner) {
  EXPECT_EQ(en_i(c1, e8, e1), 630);  // dark: corner h8 3 steps away, kings 7 apart
  EXPECT_EQ(en_i(c1, a1, c3), 765);  // in the corner, kings 4 apart
  EXPECT_EQ(en_i(d1, a1, e1), 555);  // light: a8 and h1 both 7 away, kings 4 apart
}

TEST(EndgameRulesTest, RookAndPawnAgainstRook) {
  EXPECT_EQ(en_bo(a8, a7, g7, a1), 1);
  EXPECT_EQ(en_bo(a8, a7, f7, a1), 0);
  EXPECT_EQ(en_bo(a1, e4, e8, h8), 1);  // defender in front, pawn not past rank 4
  EXPECT_EQ(en_bo(a1, e5, e8, a8), 1);  // rook four files away (mirrored: h8 from d5)
  EXPECT_EQ(en_bo(a1, e5, e8, h8), 0);
}

TEST(EndgameRulesTest, RookAgainstPawn) {
  // Pawn d4, its king e4: Q = 3 + 3 - 1 = 5; rook's king a8: R = 7 - t - 1.
  EXPECT_EQ(en_bt(a8, h1, e4, d4, 1), 1);
  EXPECT_EQ(en_bt(d6, h1, e4, d4, 1), 0);  // R = 5 - 2 = 3
  // Pawn d2, king e3: Q = 1 + 2 - 1 = 2. King g4 (12 beyond e3): R = 3 - 1 = 2.
  EXPECT_EQ(en_bt(g4, a8, e3, d2, 1), 1);
  EXPECT_EQ(en_bt(c4, a8, e3, d2, 1), 0);   // same distance, no shoulder: R = 1
  EXPECT_EQ(en_bt(b4, a8, d3, e2, 1), 1);   // mirrored by file
  // Pawn d4, king e3: Q = 3 + 2 - 1 = 4; king d5: R = 4 - 0 - 1 = 3, with the
  // rook on f1 and the king beside e2 one more.
  EXPECT_EQ(en_bt(d5, f1, e3, d4, 0), 1);
  EXPECT_EQ(en_bt(d5, g1, e3, d4, 0), 0);
}

TEST(EndgameRulesTest, QueenAgainstPawnOnTheSeventh) {
  EXPECT_EQ(en_bz(h5, h8, b2, c2, 0), 1);
  EXPECT_EQ(en_bz(d4, h8, b2, c2, 0), 0);  // queen's king too near
  EXPECT_EQ(en_bz(e4, h8, b1, a2, 0), 1);
  EXPECT_EQ(en_bz(d4, h8, b1, a2, 0), 0);  // a-pawn needs more than 3
  EXPECT_EQ(en_bz(h5, c8, a1, c2, 1), 0);  // the queen on the pawn's file, king not beside
  EXPECT_EQ(en_bz(h5, d8, a1, c2, 1), 1);
  EXPECT_EQ(en_bz(h5, h8, a3, b2, 0), 0);  // only a2 and c2
  EXPECT_EQ(en_bz(h5, c1, b2, c2, 0), 0);  // queen on the promotion square
  EXPECT_EQ(en_bz(h5, h8, b3, c2, 1), 0);  // rank 3 only when the pawn side moves
}

TEST(SquaresTest, DistanceAndLines) {
  EXPECT_EQ(Distance(a1, h8), 7);
  EXPECT_EQ(Distance(c2, d4), 2);
  EXPECT_TRUE(RangeQ(a1, h8));
  EXPECT_TRUE(RangeQ(c8, c1));
  EXPECT_TRUE(RangeQ(b2, h2));
  EXPECT_FALSE(RangeQ(c8, f1));
  EXPECT_EQ(Dark(a1), 1);
  EXPECT_EQ(Dark(b1), 0);
  EXPECT_EQ(Mirror18(c2), c7);
  EXPECT_EQ(MirrorAH(c2), f2);
}

}  // namespace
