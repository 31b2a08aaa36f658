// The evaluation: option words from a personality, the planner's blended
// tables, material with its cache, the full and fast evaluations, the small
// estimators, symmetry and the personality's effect on the score.
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>
#include <vector>

#include "eval_test_util.h"
#include "postest.h"
#include "search.h"

namespace {

using eval_test::Eval;
using eval_test::Personality;
using eval_test::Root;
using eval_test::RootWithStage;

// Seven pawns and all pieces a side, five pieces a side at home: opening
// stage (o 256), so the planned values are the opening ones: pawn 66,
// knight 295, bishop 310, rook 470, queen 880. Counters 0x12227 on both
// sides. The tests pin that stage (OpeningRoot).
constexpr const char* kOpening = "r1bqkb1r/ppp2ppp/2n2n2/4p3/4P3/2N2N2/PPP2PPP/R1BQKB1R w KQkq -";
constexpr const char* kOpeningBlack = "r1bqkb1r/ppp2ppp/2n2n2/4p3/4P3/2N2N2/PPP2PPP/R1BQKB1R b KQkq -";
// King and pawn against king (stage 0, 0, 256).
constexpr const char* kPawnEnding = "4k3/8/8/8/8/8/4P3/4K3 w - -";
constexpr const char* kPawnEndingBlack = "4k3/8/8/8/8/8/4P3/4K3 b - -";

posi* OpeningRoot(const char* fen, const person& who = Personality()) { return RootWithStage(fen, 256, 0, 0, who); }

// ---------------------------------------------------------------------------
// Option words.

TEST(OptsTest, DefaultPersonalityGivesFullWeights) {
  const person who = Personality();
  OptsXlat(&who);
  for (const auto& block : Opts.block)
    for (int32_t word : block) EXPECT_EQ(word, 1024);
  EXPECT_EQ(Opts.trade_penalty, 0);
  EXPECT_EQ(Opts.noise, 0);
  EXPECT_EQ(Opts.random_bonus, 0);
  EXPECT_EQ(Opts.selectivity, 6);
  EXPECT_EQ(Opts.draw_offset, 0);
  EXPECT_EQ(Opts.max_depth, 999);
  EXPECT_EQ(Opts.analysis, 0);
  EXPECT_EQ(Opts.report_mark, 0);
}

TEST(OptsTest, PercentagesBecomeWeightsByBlock) {
  const person who = Personality({{kMyP, 150}, {kOpP, 50}, {kMyN, 1}, {kOpB, 99}, {kMyCc, 200}, {kOpMob, 75},
                                  {kMyKs, 0}, {kOpPp, 333}, {kMyPw, 120}, {kMyK, 500}});
  OptsXlat(&who);
  EXPECT_EQ(Opts.block[0][kOptPawn], 1536);        // (150 * 1024 + 50) / 100 = 153650 / 100
  EXPECT_EQ(Opts.block[1][kOptPawn], 512);         // (51200 + 50) / 100
  EXPECT_EQ(Opts.block[0][kOptKnight], 10);        // (1024 + 50) / 100
  EXPECT_EQ(Opts.block[1][kOptBishop], 1014);      // (101376 + 50) / 100
  EXPECT_EQ(Opts.block[0][kOptSpace], 2048);       // (204800 + 50) / 100
  EXPECT_EQ(Opts.block[1][kOptMobility], 768);     // (76800 + 50) / 100
  EXPECT_EQ(Opts.block[0][kOptKingSafety], 0);     // 50 / 100
  EXPECT_EQ(Opts.block[1][kOptPassed], 3410);      // (340992 + 50) / 100
  EXPECT_EQ(Opts.block[0][kOptStructure], 1229);   // (122880 + 50) / 100
  EXPECT_EQ(Opts.block[0][kOptKing], 1024);        // the king word is always 100 %
  EXPECT_EQ(Opts.block[1][kOptSpare1], 1024);
  EXPECT_EQ(Opts.block[1][kOptSpare2], 1024);
}

TEST(OptsTest, SearchWordsAndNoise) {
  struct Case {
    int32_t sop;
    int32_t noise;
  };
  // (100 - s)^3 / 200 + 3 (100 - s)
  const Case cases[] = {{100, 0}, {0, 5300}, {90, 35}, {50, 775}, {99, 3}, {-40, 5300}, {250, 0}};
  for (const Case& c : cases) {
    const person who = Personality({{kSop, c.sop}});
    OptsXlat(&who);
    EXPECT_EQ(Opts.noise, c.noise) << "sop " << c.sop;
  }
  const person who = Personality({{kAvd, 40}, {kRnd, 12}, {kSel, 9}, {kCfd, -30}, {kMd, 5}, {kAna, 1}, {30, 1}});
  OptsXlat(&who);
  EXPECT_EQ(Opts.trade_penalty, 40);
  EXPECT_EQ(Opts.random_bonus, 12);
  EXPECT_EQ(Opts.selectivity, 9);
  EXPECT_EQ(Opts.draw_offset, -30);
  EXPECT_EQ(Opts.max_depth, 5);
  EXPECT_EQ(Opts.analysis, 1);
  EXPECT_EQ(Opts.report_mark, 1);
}

TEST(OptsTest, OutOfRangeValuesAreHeldBeforeUse) {
  const person who = Personality({{kMyP, 2000000000}, {kOpN, -77}, {kRnd, -1}, {kSel, -4}, {kAvd, INT32_MAX},
                                  {kCfd, INT32_MIN}, {kMd, -3}});
  OptsXlat(&who);
  EXPECT_EQ(Opts.block[0][kOptPawn], 10240);  // 1000 % at most
  EXPECT_EQ(Opts.block[1][kOptKnight], 0);
  EXPECT_EQ(Opts.random_bonus, 0);  // a negative range would divide by zero in the root bonus
  EXPECT_EQ(Opts.selectivity, 0);
  EXPECT_EQ(Opts.trade_penalty, 1000);
  EXPECT_EQ(Opts.draw_offset, -1000);
  EXPECT_EQ(Opts.max_depth, 1);
}

TEST(OptsTest, InvalidTableIsFatal) {
  const person who = Personality({{kTableValid, 0}});
  EXPECT_EQ(FatalText([&] { OptsXlat(&who); }), "OptsXlat: BUG");
}

// ---------------------------------------------------------------------------
// Planner.

// Rook a7, kings g1 and e8, stage replaced by (64, 128, 64).
constexpr const char* kBlendRoot = "4k3/R7/8/8/8/8/8/6K1 w - -";

TEST(PlannerTest, BlendsValuesAndTablesByStageWithShifts) {
  RootWithStage(kBlendRoot, 64, 128, 64);
  // (64 v_o + 128 v_m + 64 v_e + 128) >> 8
  EXPECT_EQ(PlanWood[kIdxWP], 82);   // 4224 + 10240 + 6400 + 128 = 20992
  EXPECT_EQ(PlanWood[kIdxWN], 296);  // 18880 + 37760 + 19200 + 128 = 75968 -> 296.75
  EXPECT_EQ(PlanWood[kIdxWB], 308);  // 19840 + 39680 + 19200 + 128 = 78848
  EXPECT_EQ(PlanWood[kIdxWR], 485);  // 30080 + 62080 + 32000 + 128 = 124288 -> 485.5
  EXPECT_EQ(PlanWood[kIdxWQ], 893);  // 56320 + 115200 + 56960 + 128 = 228608 -> 893
  EXPECT_EQ(PlanWood[kIdxZK], 50);
  // Knight a1: -15, -16, -16 -> (-960 - 2048 - 1024 + 128) >> 8 = -3904 >> 8 = -16 (rounded down).
  EXPECT_EQ(PlanPcsq[kIdxWN][1], -16);
  EXPECT_EQ(PlanPcsq[kIdxZN][71], -16);  // black's table is white's mirrored by rank
  // Rook a7: 0, 33, 0 -> (4224 + 128) >> 8 = 17; black rook a2 the same.
  EXPECT_EQ(PlanPcsq[kIdxWR][61], 17);
  EXPECT_EQ(PlanPcsq[kIdxZR][11], 17);
  // King g1: 14, 9, -12 -> (896 + 1152 - 768 + 128) >> 8 = 1408 >> 8 = 5.
  EXPECT_EQ(PlanPcsq[kIdxWK][7], 5);
  EXPECT_EQ(PlanBoth[kIdxWN][1], 296 - 16);
  EXPECT_EQ(PlanBoth[kIdxZR][11], 485 + 17);
  // Root pcsq: rook a7 17 + king g1 5 - black king e8 (as e1: 0, -8, -6 -> -1280 >> 8 = -5) = 27.
  EXPECT_EQ(Spine.pos[0].pcsq, 27);
  EXPECT_EQ(PlanHash0, Spine.pos[0].hash_lo);
}

TEST(PlannerTest, EngineSideWeightsGoToTheColourToMove) {
  const person who = Personality({{kMyN, 150}});
  RootWithStage(kBlendRoot, 64, 128, 64, who);
  EXPECT_EQ(PlanWood[kIdxWN], 444);  // (296 * 1536 + 512) >> 10 = 455168 >> 10 = 444.5
  EXPECT_EQ(PlanWood[kIdxZN], 296);
  EXPECT_EQ(OptsTree.block[0][kOptKnight], 1536);
  RootWithStage("4k3/R7/8/8/8/8/8/6K1 b - -", 64, 128, 64, who);
  EXPECT_EQ(PlanWood[kIdxWN], 296);
  EXPECT_EQ(PlanWood[kIdxZN], 444);
  EXPECT_EQ(OptsTree.block[1][kOptKnight], 1536);
}

TEST(PlannerTest, DrawOffsetFromStageAndCfd) {
  struct Case {
    int o, m, e, cfd, offset;
  };
  const Case cases[] = {
      {256, 0, 0, 50, 50},    // (1024 * 50 + 512) >> 10 = 51712 >> 10
      {256, 0, 0, -1, -1},    // (-1024 + 512) >> 10 = -512 >> 10 = -1
      {64, 128, 64, 50, 28},  // (576 * 50 + 512) >> 10 = 29312 >> 10
      {64, 128, 64, -50, -28},
      {0, 0, 256, 100, 25},   // (25600 + 512) >> 10 = 25.5
  };
  for (const Case& c : cases) {
    RootWithStage(kBlendRoot, c.o, c.m, c.e, Personality({{kCfd, c.cfd}}));
    EXPECT_EQ(PlanDrawOffset, c.offset) << c.o << " " << c.m << " " << c.e << " cfd " << c.cfd;
  }
}

TEST(PlannerTest, UnsetStageIsFatal) {
  eval_test::EnsureTables();
  cccpos pos;
  CccFenToPos(kBlendRoot, &pos);
  CccpToSpine(&pos);
  Spine.pos[0].stage[0] = kStageUnset;
  EXPECT_EQ(FatalText([] { Planner(); }), "CalcPreset: fi unset");
}

// ---------------------------------------------------------------------------
// Material.

struct WoodCase {
  const char* root;
  int32_t avd;
  uint32_t white, black;
  int32_t value;
  const char* why;
};

TEST(MaterialTest, BalanceTradesLostQueenAndLead) {
  // Values 66, 295, 310, 470, 880; full pieces 3030 a side, seven pawns 462,
  // so min(3 * 462 >> 4, 100) = 86.
  const WoodCase cases[] = {
      {kOpening, 0, 0x12227, 0x12227, 0, "equal"},
      {kOpening, 0, 0x12227, 0x12217, 336, "r 295; 245 * (0 + 86) >> 9 = 41"},
      {kOpening, 100, 0x12227, 0x12217, 277, "x (100 + 1) >> 1 = 50: r 245; 195 * 86 >> 9 = 32"},
      {kOpening, 0, 0x02227, 0x02217, 430,
       "r 2150 - 1855 = 295; lost queen + min((295 >> 2) - 10, 100) = 358; 308 * (545 >> 4 = 34, + 86) >> 9 = 72"},
      {kOpening, 0, 0x02227, 0x12227, -991, "r -880; lost queen -10: -890; 512 * (250 >> 4 = 15, + 86) >> 9 = 101"},
      {kOpeningBlack, 0, 0x02217, 0x02227, -430, "black engine lost its queen: the mirror of 430"},
      {kOpeningBlack, 100, 0x12217, 0x12227, -277, "trade charge added for a black engine: -295 + 50, then -32"},
      {kOpeningBlack, 0, 0x02227, 0x12227, -981, "white lost its queen, the engine black kept its own: -880 - 101"},
      {kOpening, 0, 0x5, 0x3, 132, "only pawns: 330 - 198, no lead bonus"},
      {kOpening, 0, 0xF0000, 0, 7000, "clamped"},
      {kOpening, 0, 0, 0xF0000, -7000, "clamped"},
  };
  for (const WoodCase& c : cases) {
    OpeningRoot(c.root, Personality({{kAvd, c.avd}}));
    EXPECT_EQ(WoodXlat(c.white, c.black), c.value) << c.why;
  }
}

TEST(MaterialTest, CacheReturnsTheComputedValuesUnderEviction) {
  OpeningRoot(kOpening, Personality({{kAvd, 30}}));
  // Counter pairs, many of which share buckets; each value is first taken
  // from a cleared cache, then the pairs are asked again in a shuffled order
  // with the cache filling and evicting.
  std::vector<std::pair<uint32_t, uint32_t>> pairs;
  for (uint32_t w = 0; w < 40; ++w) {
    const uint32_t white = 0x12200 | (((w / 8) % 3) << 4) | (w % 8);
    pairs.emplace_back(white, 0x12220 | ((w * 3) % 8));
  }
  std::vector<int32_t> fresh;
  for (const auto& [w, b] : pairs) {
    WoodXClear();
    fresh.push_back(WoodXlat(w, b));
  }
  std::mt19937 random(7);
  WoodXClear();
  for (int round = 0; round < 400; ++round) {
    const size_t i = random() % pairs.size();
    ASSERT_EQ(WoodXlat(pairs[i].first, pairs[i].second), fresh[i]) << i;
  }
}

TEST(MaterialTest, PlannerMustHaveRunForThisRoot) {
  Root(kOpening);
  Spine.pos[0].hash_lo ^= 1;
  WoodXClear();
  EXPECT_EQ(FatalText([] { WoodXlat(0x12226, 0x12226); }), "WoodXlat: Planner not called");
}

// ---------------------------------------------------------------------------
// Piece-square balance.

TEST(AdjustPcsqTest, KingsBlendedByThePositionsOwnStage) {
  // Root stage 0, 0, 256. Pawn e2 -3, king g1 -12, black king e6 (as e3) 12:
  // pcsq -27. Kings again by the stage: (256 * (-12 - 12) + 128) >> 8 = -24.
  posi* p = Root("8/8/4k3/8/8/8/4P3/6K1 w - -");
  EXPECT_EQ(p->pcsq, -27);
  EXPECT_EQ(AdjustPcsq(p), -54);  // -27 + 12 + 12 - 24 = -27, doubled with only pawns
  posi copy = *p;
  copy.stage[0] = 128, copy.stage[1] = 128, copy.stage[2] = 0;
  // (128 * (14 + 99) + 128 * (9 + 12) + 128) >> 8 = 17280 >> 8 = 67: -27 + 24 + 67 = 64.
  EXPECT_EQ(AdjustPcsq(&copy), 128);
  // With a knight on a1 (endgame -16) nothing is doubled.
  p = Root("8/8/4k3/8/8/8/4P3/N5K1 w - -");
  EXPECT_EQ(AdjustPcsq(p), -43);
  copy = *p;
  copy.stage[0] = 128, copy.stage[1] = 128, copy.stage[2] = 0;
  EXPECT_EQ(AdjustPcsq(&copy), 48);
}

// ---------------------------------------------------------------------------
// Full evaluation, term by term, of king and pawn against king.

TEST(EvalFullTest, PawnEndingTermByTerm) {
  posi* p = Root(kPawnEnding);
  EvalBounds bounds;
  EXPECT_EQ(EvalFull(p, &bounds), 170);
  const int32_t expected[kEdatTerms] = {
      100,   // material: one endgame pawn
      -6,    // pcsq -3 (pawn e2), kings cancel; doubled with only pawns
      -7,    // isolated pawn -3, I[e2] 4
      0, 0, 0,
      14,    // passer e2: v -4, base 22 * 50 / 64 = 17; (17 * 54) >> 6 = 14, * 67 / 64 = 14
      0,
      100,   // no race, a lead of one pawn
      -8,    // ((-7 * 1024 + 512) >> 10 = -7) * 4864 + 2048 >> 12
      113,   // (((924 * 14 + 512) >> 10) + 100) * 512 + 256 >> 9
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
      2,     // tempo: (512 * 140 + 16384) >> 15
      201,   // -8 + 100 - 6 + 113 + 2
      201,
      170,   // pawns on one file: (201 * 3456 + 2048) >> 12
      170,
  };
  for (int i = 0; i < kEdatTerms; ++i) EXPECT_EQ(Edat[i], expected[i]) << "E" << i;
  EXPECT_EQ(p->vposn, -8);
  EXPECT_EQ(p->vpass, 113);
  EXPECT_EQ(bounds.lower, 0);  // black has nothing: it cannot win
  EXPECT_EQ(bounds.upper, 16000);
}

TEST(EvalFullTest, BlackToMoveReturnsBlacksViewWithSwappedBounds) {
  posi* p = Root(kPawnEndingBlack);
  EvalBounds bounds;
  // Tempo -2: E25 197, (197 * 3456 + 2048) >> 12 = 166.
  EXPECT_EQ(EvalFull(p, &bounds), -166);
  EXPECT_EQ(Edat[24], -2);
  EXPECT_EQ(Edat[28], 166);
  EXPECT_EQ(bounds.lower, -16000);
  EXPECT_EQ(bounds.upper, 0);
}

TEST(EvalFullTest, FiftyMoveScaling) {
  struct Case {
    int nonpx;
    int32_t score;
  };
  // (170 * max(0, 2300 - 23 n) + 1024) >> 11
  const Case cases[] = {{0, 170}, {11, 170}, {12, 168}, {50, 95}, {100, 0}, {255, 0}};
  for (const Case& c : cases) {
    posi* p = Root(kPawnEnding);
    p->nonpx = static_cast<uint8_t>(c.nonpx);
    EXPECT_EQ(Eval(p), c.score) << "nonpx " << c.nonpx;
  }
}

TEST(EvalFullTest, DrawOffsetFavoursTheEngineSide) {
  // cfd 100 in the endgame: D = (256 * 100 + 512) >> 10 = 25.
  posi* p = Root(kPawnEnding, Personality({{kCfd, 100}}));
  EXPECT_EQ(Eval(p), 191);  // 226: (226 * 3456 + 2048) >> 12
  p = Root(kPawnEndingBlack, Personality({{kCfd, 100}}));
  EXPECT_EQ(Eval(p), -145);  // 197 - 25 = 172 -> 145, black's view
  // In the opening every score moves by exactly D = 50 for the engine side.
  const int32_t plain = Eval(OpeningRoot(kOpening));
  EXPECT_EQ(Eval(OpeningRoot(kOpening, Personality({{kCfd, 50}}))), plain + 50);
  const int32_t plain_black = Eval(OpeningRoot(kOpeningBlack));
  EXPECT_EQ(Eval(OpeningRoot(kOpeningBlack, Personality({{kCfd, 50}}))), plain_black + 50);
}

TEST(EvalFullTest, NoiseIsBoundedAndFollowsTheKey) {
  const char* fens[] = {kOpening, kOpeningBlack, "r1bqkb1r/ppp2ppp/2n5/4p3/4P3/2N2N2/PPP2PPP/R1BQKB1R w KQkq -",
                        "r1bqk2r/ppp2ppp/2n2n2/2b1p3/4P3/2N2N2/PPP2PPP/R1BQKB1R w KQkq -"};
  for (const char* fen : fens) {
    const int32_t plain = Eval(OpeningRoot(fen));
    posi* p = OpeningRoot(fen, Personality({{kSop, 0}}));
    const int32_t noisy = Eval(p);
    // N 5300: add ((lo ^ hi) mod 5301) - 2650, as seen by the side to move.
    const int32_t noise = static_cast<int32_t>((p->hash_lo ^ p->hash_hi) % 5301u) - 2650;
    EXPECT_EQ(noisy, plain + (p->white_to_move() ? noise : -noise)) << fen;
    EXPECT_LE(std::abs(noise), 2650);
    EXPECT_EQ(Eval(OpeningRoot(fen, Personality({{kSop, 0}}))), noisy) << "deterministic";
    p = OpeningRoot(fen, Personality({{kSop, 90}}));  // N 35: -17 to +18
    const int32_t small = static_cast<int32_t>((p->hash_lo ^ p->hash_hi) % 36u) - 17;
    EXPECT_EQ(Eval(p), plain + (p->white_to_move() ? small : -small)) << fen;
  }
}

TEST(EvalFullTest, BishopPairAndBadBishop) {
  struct Case {
    const char* fen;
    int32_t bishops;
    const char* why;
  };
  const Case cases[] = {
      {"4k3/8/2b5/8/8/8/8/2B1KB2 w - -", 44, "two against one, no centre pawns: B[0]"},
      {"4k3/8/8/2bpp3/3P4/8/8/2B1KB2 w - -", 28, "three centre pawns: B[3]; black's bishop on dark squares"},
      {"2b1kb2/8/8/8/8/8/8/2BBKB2 w - -", -44, "three against two: black has the pair"},
      {"4k3/8/8/8/8/8/8/2B1K3 w - -", 0, "a lone bishop without pawns"},
      {"4k3/8/8/8/3P4/2P1P3/8/2B1K3 w - -", -12,
       "dark pawns c3 10, d4 14, e3 10: t = 8 * 34 = 272, (272 - 80) >> 4 = 12"},
      {"4k3/8/8/3p4/3P4/2P1P3/8/2B1K3 w - -", -19, "d4 blocked by d5 counts twice: t = 384, 304 >> 4"},
      {"4k3/8/8/8/3B4/2P1P3/8/4K3 w - -", -2, "bishop on rank 4: c3 + e3 = 20, t = 120, 40 >> 4"},
      {"4k3/8/2p1p3/3p4/8/8/8/2b1K3 w - -", 0, "black pawns on light squares, black bishop dark"},
      {"4k1b1/8/2p1p3/3p4/8/8/8/4K3 w - -", 12, "black bishop g8 (light): c6 10, e6 10, d5 14 mirrored -> +12"},
  };
  for (const Case& c : cases) {
    Eval(Root(c.fen));
    EXPECT_EQ(Edat[22], c.bishops) << c.fen << ": " << c.why;
  }
}

TEST(EvalFullTest, OpeningRulesScaledByTheOpeningWeight) {
  // White knight c3, pawns d4 and c2: -12.
  constexpr const char* fen = "4k3/8/8/8/3P4/2N5/2P5/4K3 w - -";
  Eval(RootWithStage(fen, 256, 0, 0));
  EXPECT_EQ(Edat[23], -12);
  Eval(RootWithStage(fen, 64, 192, 0));
  EXPECT_EQ(Edat[23], -6);  // (64 * -12 + 64) >> 7 = -704 >> 7 = -5.5
  Eval(RootWithStage(fen, 0, 256, 0));
  EXPECT_EQ(Edat[23], 0);
}

TEST(EvalFullTest, TempoOnlyWhenNotInCheck) {
  // Rook d1 mobility 29 (see the activity tests): (512 * 169 + 16384) >> 15 = 3.
  Eval(Root("8/8/7k/8/8/8/7K/3R4 w - -"));
  EXPECT_EQ(Edat[24], 3);
  Eval(Root("8/8/7k/8/8/8/7K/3R4 b - -"));
  EXPECT_EQ(Edat[24], -2);  // black's mobility 0: (512 * 140 + 16384) >> 15 = 2
  Eval(Root("8/8/8/8/8/5K2/8/3R3k b - -"));
  EXPECT_EQ(Edat[24], 0);  // black is in check
}

TEST(EvalFullTest, WeightsScaleMobilitySpaceAndKingSafety) {
  // Rook d1 against a bare king: E0 631 (500 + 450 * 150 >> 9), so f_w 768.
  // E15 = ((((768 * W + 512) >> 10) * 29 + 512) >> 10) * 9 * 256 + 2048 >> 12.
  Eval(Root("8/8/7k/8/8/8/7K/3R4 w - -"));
  EXPECT_EQ(Edat[0], 631);
  EXPECT_EQ(Edat[11], 29);
  EXPECT_EQ(Edat[15], 12);  // 768 * 29 = 22272 -> 22; 22 * 2304 = 50688 -> 12
  Eval(Root("8/8/7k/8/8/8/7K/3R4 w - -", Personality({{kMyMob, 200}})));
  EXPECT_EQ(Edat[15], 25);  // 1536 * 29 = 44544 -> 44; 101376 -> 25
  Eval(Root("8/8/7k/8/8/8/7K/3R4 b - -", Personality({{kMyMob, 200}})));
  EXPECT_EQ(Edat[15], 12);  // the engine plays black: white keeps 100 %

  // Knight d4: white space 13 (see the activity tests); stage (0, 256, 0).
  // E18 = (512 * ((W * 13 + 512) >> 10) + 256) >> 9.
  Eval(RootWithStage("7k/8/8/8/3N4/8/8/K7 w - -", 0, 256, 0));
  EXPECT_EQ(Edat[16], 13);
  EXPECT_EQ(Edat[18], 13);
  Eval(RootWithStage("7k/8/8/8/3N4/8/8/K7 w - -", 0, 256, 0, Personality({{kMyCc, 50}})));
  EXPECT_EQ(Edat[18], 7);  // W 512: (6656 + 512) >> 10 = 7; (3584 + 256) >> 9 = 7

  // Black queen a8 against a bare king, stage (0, 256, 0): E0 -1050
  // (-900 - 512 * 150 >> 9), f_w 1280, f_b 768; E19 -78, E20 -5 (activity tests).
  // E21 = (768 * -78 - 1280 * -5 + 512) >> 10 = -52992 >> 10 = -52.
  Eval(RootWithStage("q3k3/8/8/8/8/8/8/4K3 w - -", 0, 256, 0));
  EXPECT_EQ(Edat[0], -1050);
  EXPECT_EQ(Edat[19], -78);
  EXPECT_EQ(Edat[20], -5);
  EXPECT_EQ(Edat[21], -52);
  Eval(RootWithStage("q3k3/8/8/8/8/8/8/4K3 w - -", 0, 256, 0, Personality({{kMyKs, 200}})));
  EXPECT_EQ(Edat[21], -111);  // (1536 * -78 + 6400 + 512) >> 10 = -112896 >> 10 = -110.25 -> -111
}

TEST(EvalFullTest, UnsetStageIsFatal) {
  posi* p = Root(kPawnEnding);
  p->stage[0] = kStageUnset;
  EXPECT_EQ(FatalText([&] { Eval(p); }), "EvalFull: fi unset");
}

TEST(EvalReportTest, TermsAndFinalScore) {
  Eval(Root(kPawnEnding));
  const std::string text = EvalReport(0);
  EXPECT_NE(text.find(" wood+100"), std::string::npos) << text;
  EXPECT_NE(text.find(" .fin +170\n"), std::string::npos) << text;
  Eval(Root(kPawnEnding, Personality({{30, 1}, {kSop, 90}})));
  const std::string full = EvalReport(1);
  EXPECT_EQ(full.rfind("[40 40 40", 0), 0u) << full;
  EXPECT_NE(full.find("    nonpx   0 sop 35\n"), std::string::npos) << full;
  EXPECT_NE(full.find(" *fin"), std::string::npos) << full;
}

// ---------------------------------------------------------------------------
// Fast evaluation.

TEST(EvalFastTest, ReusesThePositionalTermsOfTheFullEvaluation) {
  posi* p = Root(kPawnEnding);
  Eval(p);
  EvalBounds bounds;
  // 100 - 6 + 113 - 8 + 6 = 205: (205 * 3456 + 2048) >> 12 = 173.
  EXPECT_EQ(EvalFast(p, &bounds), 173);
  EXPECT_EQ(bounds.lower, 0);
  p = Root(kPawnEndingBlack);
  Eval(p);
  // 100 - 6 + 113 - 8 - 6 = 193 -> 163, black's view.
  EXPECT_EQ(EvalFast(p, &bounds), -163);
  EXPECT_EQ(bounds.upper, 0);
}

TEST(EvalFastTest, UnsetFieldsAreFatal) {
  posi* p = Root(kPawnEnding);
  EvalBounds bounds;
  EXPECT_EQ(FatalText([&] { EvalFast(p, &bounds); }), "EvalFast: vpass unset");
  Eval(p);
  p->vposn = kNoValue;
  EXPECT_EQ(FatalText([&] { EvalFast(p, &bounds); }), "EvalFast: vposn unset");
  p->pcsq = kNoValue;
  EXPECT_EQ(FatalText([&] { EvalFast(p, &bounds); }), "EvalFast: pcsq unset");
}

// ---------------------------------------------------------------------------
// Estimators.

TEST(CapPredictTest, GainFromMaterialAndPositionalTerms) {
  posi* p = OpeningRoot(kOpening);
  p->vpass = 0, p->vposn = 0;
  const uint32_t nxe5 = CccMakeMove(26, 45);
  // WoodXlat(W, B - pawn): 462 - 396 = 66, + 16 * 86 >> 9 = 2: 68.
  EXPECT_EQ(CapPredict(nxe5, p), 118);
  p->vpass = -30;
  EXPECT_EQ(CapPredict(nxe5, p), 148);  // 50 + 30 for a pawn victim
  p->vpass = 0, p->vposn = -40;
  EXPECT_EQ(CapPredict(nxe5, p), 158);
  p->vposn = 40;
  EXPECT_EQ(CapPredict(nxe5, p), 118);

  p = OpeningRoot(kOpeningBlack);
  p->vpass = 30, p->vposn = 0;
  EXPECT_EQ(CapPredict(CccMakeMove(56, 35), p), 148);  // Nxe4: 50 + 30 + 68

  // Black's last pawn: + 800. Endgame pawn 100; only pawns, no lead bonus.
  p = Root("4k3/8/8/3p4/4P3/8/8/4K3 w - -");
  p->vpass = 0, p->vposn = 0;
  EXPECT_EQ(CapPredict(CccMakeMove(35, 44), p), 950);
  EXPECT_EQ(FatalText([&] { CapPredict(CccMakeMove(35, 45), p); }), "CapPredict: no capture");
}

TEST(MaxEstimateTest, SpecialMovesChecksCapturesAndQuietMoves) {
  posi* p = Root("4k3/8/8/8/8/8/8/R3K3 w - -");
  p->vposn = -50;
  EXPECT_EQ(MaxEstimate(CccMakeMove(1, 71), p, 100), 16000);             // Ra8+
  EXPECT_EQ(MaxEstimate(CccMakeMove(5, 7, kMoveCastle), p, 100), 16000);  // special
  EXPECT_EQ(MaxEstimate(CccMakeMove(1, 11), p, 100), 155);  // 100 + 30 + 50 / 2
  p->vposn = -1;
  EXPECT_EQ(MaxEstimate(CccMakeMove(1, 11), p, 100), 130);
  p->vposn = 50;
  EXPECT_EQ(MaxEstimate(CccMakeMove(1, 11), p, 100), 130);
  p = OpeningRoot(kOpening);
  p->vpass = 0, p->vposn = 0;
  EXPECT_EQ(MaxEstimate(CccMakeMove(26, 45), p, -20), 98);  // -20 + CapPredict 118
}

TEST(IsWildMoveTest, PromotionsAndCapturesThatChangeTheMaterialKind) {
  struct Case {
    const char* fen;
    uint32_t move;
    int wild;
  };
  const Case cases[] = {
      {"4k3/8/8/3p4/4P3/8/8/4K3 w - -", CccMakeMove(35, 44), 1},             // black's last pawn
      {"4k3/8/8/3p4/4P3/8/8/4K3 w - -", CccMakeMove(35, 45), 0},             // quiet
      {"4k3/1P6/8/8/8/8/8/4K3 w - -", CccMakeMove(62, 72, 0x400), 1},        // promotion
      {"4k3/8/1n1b4/2r5/3P4/8/8/4K3 w - -", CccMakeMove(34, 43), 0},         // no pawns but three pieces
      {"4k3/8/3b4/2r5/3P4/8/8/4K3 w - -", CccMakeMove(34, 43), 1},           // two pieces
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", CccMakeMove(45, 54, kMoveEnPassant), 1},  // en passant, last pawn
      {kOpening, CccMakeMove(26, 45), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(IsWildMove(c.move, Root(c.fen)), c.wild) << c.fen;
}

TEST(CalcSelTest, SelectiveDepthByIterationAndStage) {
  struct Case {
    int sel, depth, endgame, result;
  };
  const Case cases[] = {
      {6, 10, 0, 6},  {6, 8, 0, 5},    {6, 6, 0, 4},    {6, 5, 0, 3},    {6, 2, 0, 1},    {6, 12, 106, 4},
      {6, 12, 255, 1}, {10, 12, 0, 10}, {10, 9, 0, 8},  {10, 12, 105, 9}, {10, 12, 180, 8}, {10, 12, 181, 7},
      {10, 12, 230, 7}, {10, 12, 231, 6}, {10, 12, 254, 6}, {10, 12, 256, 5}, {2, 12, 0, 2}, {0, 12, 0, 0},
  };
  for (const Case& c : cases) {
    posi* p = Root(kPawnEnding, Personality({{kSel, c.sel}}));
    p->stage[2] = c.endgame;
    RootvMaxd = c.depth;
    EXPECT_EQ(CalcSel(p), c.result) << "sel " << c.sel << " d " << c.depth << " e " << c.endgame;
  }
}

// ---------------------------------------------------------------------------
// Symmetry and the engine side.

// The raw terms of one colour become the other colour's exactly. The
// weighted terms round by adding a half and shifting, so a term that lands
// exactly on a half rounds up for both colours: such a term may differ by
// one from the negated mirror, and the score by as many.
void ExpectMirroredTerms(const int32_t* a, const int32_t* b, const std::string& what) {
  static constexpr int kPairs[][2] = {{2, 3}, {4, 5}, {6, 7}, {11, 12}, {13, 14}, {16, 17}, {19, 20}};
  for (const auto& pair : kPairs) {
    EXPECT_EQ(a[pair[0]], b[pair[1]]) << what << " E" << pair[0];
    EXPECT_EQ(a[pair[1]], b[pair[0]]) << what << " E" << pair[1];
  }
  for (int exact : {0, 22, 24}) EXPECT_EQ(a[exact], -b[exact]) << what << " E" << exact;
  for (int rounded : {1, 8, 9, 10, 15, 18, 21, 23}) EXPECT_NEAR(a[rounded], -b[rounded], 1) << what << " E" << rounded;
}

TEST(SymmetryTest, MirroredPositionScoresTheSameForTheOtherSide) {
  const char* fens[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
      kOpening,
      "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ -",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
      "6k1/5ppp/8/8/8/8/5PPP/3R2K1 b - -",
      "4k3/8/8/4N3/3P4/8/8/4K3 w - -",
      "8/8/8/4P3/k7/8/8/4K3 w - -",
      "r4rk1/1pp2ppp/p1n5/3qp3/8/P1N2Q2/1PP2PPP/R4RK1 b - -",
      "4k3/8/2b5/8/8/8/8/2B1KB2 w - -",
      "2kr3r/ppp2ppp/2n5/2b1p3/4P1n1/2NP4/PPP2PPP/R1B2RK1 w - -",
      "8/5pk1/6p1/8/3B4/8/5PPP/6K1 w - -",
      "8/8/8/8/k7/8/4P3/4K3 b - -",
  };
  const person plain = Personality();
  const person lopsided = Personality({{kMyP, 150}, {kOpN, 80}, {kMyMob, 120}, {kOpKs, 70}, {kMyPp, 130},
                                       {kOpPw, 90}, {kMyCc, 110}, {kAvd, 20}, {kCfd, 30}});
  int exact = 0, total = 0;
  for (const person* who : {&plain, &lopsided}) {
    for (const char* fen : fens) {
      const std::string mirrored = eval_test::MirrorFen(fen);
      EvalBounds a, b;
      const int32_t score = Eval(Root(fen, *who), &a);
      int32_t terms[kEdatTerms];
      std::copy(Edat, Edat + kEdatTerms, terms);
      const int32_t other = Eval(Root(mirrored.c_str(), *who), &b);
      ExpectMirroredTerms(terms, Edat, std::string(fen) + " / " + mirrored);
      EXPECT_NEAR(score, other, 2) << fen << " / " << mirrored;
      EXPECT_NEAR(a.lower, b.lower, 2) << fen;
      EXPECT_NEAR(a.upper, b.upper, 2) << fen;
      exact += score == other;
      ++total;
    }
  }
  EXPECT_GE(2 * exact, total);  // ties are the exception
}

TEST(SymmetryTest, TermsThatFollowTheEngineSideBreakIt) {
  // White to move in both: king and pawn against king, and its mirror
  // reached by a white king move, so white is the engine in both.
  auto mirror_with_white_engine = [](const person& who) {
    posi* root = Root("4k3/4p3/8/8/8/8/8/3K4 w - -", who);
    (void)root;
    DoMove(CccMakeMove(4, 5), 0);  // Kd1-e1
    return Eval(&Spine.pos[1]);
  };
  EXPECT_EQ(Eval(Root(kPawnEnding)), 170);
  EXPECT_EQ(mirror_with_white_engine(Personality()), 170);
  // cfd 100 (D 25): the engine side white gets it in both positions.
  // Mirror: -201 + 25 = -176 -> (-176 * 3456 + 2048) >> 12 = -148.
  EXPECT_EQ(Eval(Root(kPawnEnding, Personality({{kCfd, 100}}))), 191);
  EXPECT_EQ(mirror_with_white_engine(Personality({{kCfd, 100}})), 148);
  // The engine's pawn weight follows the engine, not the colour.
  Eval(Root(kPawnEnding, Personality({{kMyP, 150}})));
  EXPECT_EQ(Edat[0], 150);  // (100 * 1536 + 512) >> 10
  mirror_with_white_engine(Personality({{kMyP, 150}}));
  EXPECT_EQ(Edat[0], -100);
}

// ---------------------------------------------------------------------------
// Personality effects.

TEST(PersonalityEffectTest, PawnWeightRaisesAnExtraPawn) {
  // White a pawn up in the opening (black's d-pawn gone), white the engine.
  constexpr const char* fen = "r1bqkb1r/ppp2ppp/2n2n2/8/4P3/2N2N2/PPP2PPP/R1BQKB1R w KQkq -";
  const int32_t plain = Eval(OpeningRoot(fen));
  EXPECT_EQ(Edat[0], 68);  // 66, + 16 * 86 >> 9
  const int32_t keen = Eval(OpeningRoot(fen, Personality({{kMyP, 150}})));
  // Pawn (66 * 1536 + 512) >> 10 = 99: 693 - 396 = 297; 247 * min(2079 >> 4, 100) >> 9 = 48.
  EXPECT_EQ(Edat[0], 345);
  EXPECT_GT(keen, plain);
}

TEST(PersonalityEffectTest, TradePenaltyChargesCapturesSinceTheRoot) {
  // After Nxe5 white is a pawn up; the capture is one trade since the root.
  for (int32_t avd : {0, 100}) {
    OpeningRoot(kOpening, Personality({{kAvd, avd}}));
    DoMove(CccMakeMove(26, 45), 0);
    Eval(&Spine.pos[1]);
    // avd 0: 66 + 2 = 68; avd 100: x = 101 >> 1 = 50, r = 16, no lead bonus.
    EXPECT_EQ(Edat[0], avd ? 16 : 68) << "avd " << avd;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Personalities at and beyond the ends of their ranges.

// Positions of random games from a few starts.
std::vector<cccpos> RandomPositions(int games, int plies, uint32_t seed) {
  const char* starts[] = {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
                          "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
                          "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -"};
  std::mt19937 random(seed);
  std::vector<cccpos> positions;
  for (int g = 0; g < games; ++g) {
    cccpos pos;
    CccFenToPos(starts[g % 3], &pos);
    for (int ply = 0; ply < plies; ++ply) {
      CccMoveCode list[kCccMoveListSize];
      const int n = CccGenLegal(&pos, list);
      if (n == 0) break;
      positions.push_back(pos);
      CccMove(&pos, list[random() % n], nullptr);
    }
  }
  return positions;
}

// Every slot the evaluation reads at the low or the high end of 32-bit
// values; OptsXlat holds them to their ranges.
person ExtremePersonality(std::mt19937& random) {
  person who = Personality();
  for (int slot = kMyP; slot <= kMd; ++slot) who.slot[slot] = (random() & 1) ? INT32_MAX : INT32_MIN;
  return who;
}

TEST(ExtremePersonalityTest, EvaluationAndEstimatorsStayInRange) {
  StOutErrorHandler guard(OutErrorThrowHandler);
  eval_test::EnsureTables();
  std::mt19937 random(11);
  for (const cccpos& pos : RandomPositions(12, 60, 5)) {
    const person who = ExtremePersonality(random);
    OptsXlat(&who);
    CccpToSpine(&pos);
    WoodXClear();
    PawnCacheClear();
    Planner();
    posi* root = &Spine.pos[0];
    EvalBounds bounds;
    const int32_t score = EvalFull(root, &bounds);
    ASSERT_LE(std::abs(score), 7900);
    ASSERT_LE(bounds.lower, bounds.upper);
    CccMoveCode list[kCccMoveListSize];
    const int n = CccGenLegal(&pos, list);
    for (int i = 0; i < n; ++i) {
      const uint32_t move = list[i];
      const bool capture = root->board()[CccMoveTo(move)] != kEmpty;
      if (capture && !(move & kMoveSpecialMask)) {
        ASSERT_LT(std::abs(CapPredict(move, root)), 20000);
      }
      IsWildMove(move, root);
      ASSERT_LE(MaxEstimate(move, root, score), 16000 + 20000);
      DoMove(move, 0);
      posi* next = &Spine.pos[1];
      ASSERT_LE(std::abs(EvalFast(next, &bounds)), 7900);
      ASSERT_LE(std::abs(EvalFull(next, &bounds)), 7900);
    }
  }
}
