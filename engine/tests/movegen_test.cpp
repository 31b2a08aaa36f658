// The search's move generators: perft against the published counts and the
// core, the order of the lists, legality edge cases, and the subsets that
// GenMax1 and GenQuis produce.
#include <gtest/gtest.h>

#include "board_test_util.h"
#include "movegen_side.h"
#include "postest.h"

using namespace board_test;

namespace {

uint64_t Perft(int ply, int depth) {
  const int n = GenLegal(&Spine.pos[ply]);
  if (depth == 1) return static_cast<uint64_t>(n);
  uint32_t moves[kGenOutputSize];
  std::memcpy(moves, GenOutput, n * sizeof moves[0]);
  uint64_t leaves = 0;
  for (int i = 0; i < n; ++i) {
    DoMove(moves[i], ply);
    leaves += Perft(ply + 1, depth - 1);
  }
  return leaves;
}

struct PerftCase {
  const char* fen;
  int depth;
  uint64_t leaves;
};

const PerftCase kPerftCases[] = {
    {kStartFen, 1, 20},          {kStartFen, 2, 400},          {kStartFen, 3, 8902},
    {kStartFen, 4, 197281},      {kStartFen, 5, 4865609},      {kKiwipeteFen, 1, 48},
    {kKiwipeteFen, 2, 2039},     {kKiwipeteFen, 3, 97862},     {kKiwipeteFen, 4, 4085603},
    {kEndgameFen, 1, 14},        {kEndgameFen, 2, 191},        {kEndgameFen, 3, 2812},
    {kEndgameFen, 4, 43238},     {kEndgameFen, 5, 674624},     {kPromotionFen, 1, 6},
    {kPromotionFen, 2, 264},     {kPromotionFen, 3, 9467},     {kPromotionFen, 4, 422333},
    {kTalkchessFen, 1, 44},      {kTalkchessFen, 2, 1486},     {kTalkchessFen, 3, 62379},
    {kTalkchessD2Fen, 1, 34},    {kTalkchessD2Fen, 2, 1154},   {kTalkchessD2Fen, 3, 39207},
};

void PrintTo(const PerftCase& c, std::ostream* os) { *os << c.fen << " depth " << c.depth; }

class SearchPerft : public ::testing::TestWithParam<PerftCase> {};

TEST_P(SearchPerft, MatchesPublishedCount) {
  const PerftCase& c = GetParam();
  SpineFromFen(c.fen);
  EXPECT_EQ(Perft(0, c.depth), c.leaves) << c.fen << " depth " << c.depth;
}

INSTANTIATE_TEST_SUITE_P(Published, SearchPerft, ::testing::ValuesIn(kPerftCases));

// ---------------------------------------------------------------------------
// At every node of a perft: the same moves as the core, and a position equal
// to the one built from scratch.

class CheckedPerft {
 public:
  void Run(const char* fen, int depth) {
    SpineFromFen(fen);
    Walk(0, depth, CoreFromFen(fen), 0);
  }
  int nodes = 0;

 private:
  void ExpectMatchesScratch(int ply, const cccpos& core, int nonpx) {
    static posi saved[kMaxPly];
    std::memcpy(saved, Spine.pos, (ply + 1) * sizeof(posi));
    CccpToSpine(&core);
    const posi scratch = Spine.pos[0];
    std::memcpy(Spine.pos, saved, (ply + 1) * sizeof(posi));
    ASSERT_TRUE(SameAsScratch(Spine.pos[ply], scratch, nonpx));
  }

  void Walk(int ply, int depth, const cccpos& core, int nonpx) {
    ++nodes;
    if (ply > 0) ExpectMatchesScratch(ply, core, nonpx);
    if (::testing::Test::HasFatalFailure()) return;
    const int n = GenLegal(&Spine.pos[ply]);
    ASSERT_EQ(SortedMoves(GenOutput, n), SortedMoves(CoreLegal(core).data(), static_cast<int>(CoreLegal(core).size())));
    if (depth == 0) return;
    uint32_t moves[kGenOutputSize];
    std::memcpy(moves, GenOutput, n * sizeof moves[0]);
    for (int i = 0; i < n && !::testing::Test::HasFatalFailure(); ++i) {
      cccpos next;
      const bool resets = CccAt(&core, CccMoveTo(moves[i])) != kEmpty || CccKindOf(CccAt(&core, CccMoveFrom(moves[i]))) == kPawn;
      CccMove(const_cast<cccpos*>(&core), moves[i], &next);
      DoMove(moves[i], ply);
      Walk(ply + 1, depth - 1, next, resets ? 0 : nonpx + 1);
    }
  }
};

TEST(SearchMoveGen, EveryPerftNodeMatchesTheCoreAndAScratchBoard) {
  FillPlanTables(11);
  for (const char* fen : {kKiwipeteFen, kPromotionFen, kTalkchessFen, kEndgameFen}) {
    SCOPED_TRACE(fen);
    CheckedPerft perft;
    perft.Run(fen, 3);
    EXPECT_GT(perft.nodes, 1000);
    if (HasFatalFailure()) return;
  }
}

// The generator answers the king's steps from the enemy's attack table once
// the tables are built: the same list, in the same order, as before them.
// compared counts the nodes whose lists were compared.
void ExpectSameListOnceScanned(int ply, int depth, int* compared) {
  posi* p = &Spine.pos[ply];
  if (!p->scanned) {
    const int n = GenLegal(p);
    const std::vector<uint32_t> before(GenOutput, GenOutput + n);
    Scan(p);
    const int m = GenLegal(p);
    ASSERT_EQ(std::vector<uint32_t>(GenOutput, GenOutput + m), before) << "ply " << ply;
    ++*compared;
  }
  if (depth == 0) return;
  const int n = GenLegal(p);
  uint32_t moves[kGenOutputSize];
  std::memcpy(moves, GenOutput, n * sizeof moves[0]);
  for (int i = 0; i < n && !::testing::Test::HasFatalFailure(); ++i) {
    DoMove(moves[i], ply);
    ExpectSameListOnceScanned(ply + 1, depth - 1, compared);
  }
}

TEST(SearchMoveGen, BuiltAttackTablesGiveTheSameLegalList) {
  // Kings next to sliders, knights and pawns, a king in check, and a side
  // with four knights, whose attack bytes may wrap and so are not used.
  for (const char* fen : {kKiwipeteFen, kPromotionFen, kTalkchessFen, kEndgameFen,
                          "4k3/8/8/8/3K4/2N1N3/2N1N3/7q w - -", "r3k2r/8/8/3q4/8/8/8/R3K2R w KQkq -"}) {
    SCOPED_TRACE(fen);
    SpineFromFen(fen);
    int compared = 0;
    ExpectSameListOnceScanned(0, 3, &compared);
    EXPECT_GT(compared, 100);
    if (HasFatalFailure()) return;
  }
}

// ---------------------------------------------------------------------------
// Order of the lists.

std::vector<std::string> LegalTexts(const char* fen) {
  const int n = GenLegal(SpineFromFen(fen));
  return Xboard(GenOutput, n);
}

TEST(SearchMoveGen, OrderOfAFullList) {
  EXPECT_EQ(LegalTexts("4k3/8/8/8/8/8/8/R3K2R w KQ -"),
            (std::vector<std::string>{"e1c1", "e1g1", "a1a2", "a1a3", "a1a4", "a1a5", "a1a6", "a1a7", "a1a8",
                                      "a1b1", "a1c1", "a1d1", "h1h2", "h1h3", "h1h4", "h1h5", "h1h6", "h1h7",
                                      "h1h8", "h1g1", "h1f1", "e1f2", "e1d2", "e1e2", "e1f1", "e1d1"}));
  EXPECT_EQ(LegalTexts("4k3/8/8/3pP3/8/8/1P6/1N2K1BQ w - d6"),
            (std::vector<std::string>{"e5d6", "b2b3", "b2b4", "e5e6", "b1c3", "b1a3", "b1d2", "g1h2", "g1f2",
                                      "g1e3", "g1d4", "g1c5", "g1b6", "g1a7", "h1g2", "h1f3", "h1e4", "h1d5",
                                      "h1h2", "h1h3", "h1h4", "h1h5", "h1h6", "h1h7", "h1h8", "e1f2", "e1d2",
                                      "e1e2", "e1f1", "e1d1"}));
}

TEST(SearchMoveGen, OrderOfCheckEvasions) {
  // The bishop b5 checks along b5-c6-d7-e8: the pawn push to c6 first, then
  // the knight and the rook onto the line, then the king.
  EXPECT_EQ(LegalTexts("4k3/2p5/r4n2/1B6/8/8/8/4K3 b - -"),
            (std::vector<std::string>{"c7c6", "f6d7", "a6c6", "e8f7", "e8e7", "e8f8", "e8d8"}));
}

TEST(SearchMoveGen, PromotionsComeAsQueenRookBishopKnight) {
  EXPECT_EQ(LegalTexts("4k3/P7/8/8/8/8/8/4K3 w - -"),
            (std::vector<std::string>{"a7a8q", "a7a8r", "a7a8b", "a7a8n", "e1f2", "e1d2", "e1e2", "e1f1", "e1d1"}));
  EXPECT_EQ(LegalTexts("4k3/8/8/8/8/8/p7/4K3 b - -"),
            (std::vector<std::string>{"a2a1q", "a2a1r", "a2a1b", "a2a1n", "e8d7", "e8f7", "e8e7", "e8f8", "e8d8"}));
}

// ---------------------------------------------------------------------------
// Legality.

bool Contains(const std::vector<std::string>& texts, const char* text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

std::vector<std::string> MovesFrom(const std::vector<std::string>& texts, const char* square) {
  std::vector<std::string> from;
  for (const std::string& t : texts)
    if (t.compare(0, 2, square) == 0) from.push_back(t);
  return from;
}

TEST(SearchMoveGen, EnPassantThatExposesTheKingIsNotGenerated) {
  const auto texts = LegalTexts("8/8/8/K2pP2r/8/8/8/7k w - d6");
  EXPECT_FALSE(Contains(texts, "e5d6"));
  EXPECT_TRUE(Contains(texts, "e5e6"));
}

TEST(SearchMoveGen, PinnedPiecesKeepToTheirLine) {
  EXPECT_EQ(MovesFrom(LegalTexts("4k3/8/8/8/8/2b5/3B4/4K3 w - -"), "d2"), (std::vector<std::string>{"d2c3"}));
  EXPECT_TRUE(MovesFrom(LegalTexts("4k3/8/8/8/8/2b5/3N4/4K3 w - -"), "d2").empty());
  // A rook pinned on the file moves along it, up to and onto the pinner.
  EXPECT_EQ(MovesFrom(LegalTexts("4r1k1/8/8/8/8/8/4R3/4K3 w - -"), "e2"),
            (std::vector<std::string>{"e2e3", "e2e4", "e2e5", "e2e6", "e2e7", "e2e8"}));
}

TEST(SearchMoveGen, KnightCheckIsAnsweredByCaptureOrKingMove) {
  const auto texts = LegalTexts("4k3/8/8/8/8/3n4/8/R3KB2 w - -");
  EXPECT_EQ(MovesFrom(texts, "f1"), (std::vector<std::string>{"f1d3"}));
  EXPECT_TRUE(MovesFrom(texts, "a1").empty());
}

TEST(SearchMoveGen, DoubleCheckLeavesOnlyKingMoves) {
  for (const std::string& text : LegalTexts("4k3/8/8/8/8/3n4/8/R3K2r w - -")) EXPECT_EQ(text.substr(0, 2), "e1");
}

TEST(SearchMoveGen, KingDoesNotStepAlongTheCheckingLine) {
  EXPECT_EQ(LegalTexts("4k3/8/8/8/8/8/8/r3K3 w - -"), (std::vector<std::string>{"e1f2", "e1d2", "e1e2"}));
}

TEST(SearchMoveGen, CastlingSquaresThatCount) {
  EXPECT_FALSE(Contains(LegalTexts("3rk3/8/8/8/8/8/8/R3K2R w KQ -"), "e1c1"));  // d1 attacked
  EXPECT_TRUE(Contains(LegalTexts("3rk3/8/8/8/8/8/8/R3K2R w KQ -"), "e1g1"));
  EXPECT_TRUE(Contains(LegalTexts("1r2k3/8/8/8/8/8/8/R3K2R w KQ -"), "e1c1"));  // b1 attacked only
  EXPECT_FALSE(Contains(LegalTexts("5rk1/8/8/8/8/8/8/R3K2R w KQ -"), "e1g1"));  // f1 attacked
  EXPECT_FALSE(Contains(LegalTexts("4k3/8/8/8/8/8/8/RN2K2R w KQ -"), "e1c1"));  // b1 occupied
}

TEST(SearchMoveGen, InconsistentCheckDirectionsAreFatal) {
  StOutErrorHandler handler(OutErrorThrowHandler);
  posi* p = SpineFromFen("4k3/8/8/8/8/8/4P3/4K3 w - -");
  p->chk = 10;  // claims a check along the file, where the own pawn stands
  EXPECT_THROW(
      {
        try {
          GenLegal(p);
        } catch (const CccFailure& failure) {
          EXPECT_STREQ(failure.what(), "ChkPawnW: in check not Ok");
          throw;
        }
      },
      CccFailure);
  p = SpineFromFen("4k3/4p3/8/8/8/8/8/4K3 b - -");
  p->chk = -10;
  EXPECT_THROW(
      {
        try {
          GenLegal(p);
        } catch (const CccFailure& failure) {
          EXPECT_STREQ(failure.what(), "ChkPawnZ: in check not Ok");
          throw;
        }
      },
      CccFailure);
  p = SpineFromFen(kStartFen);
  EXPECT_THROW(
      {
        try {
          GenMax1(p);
        } catch (const CccFailure& failure) {
          EXPECT_STREQ(failure.what(), "GenMax1: not in check");
          throw;
        }
      },
      CccFailure);
}

// ---------------------------------------------------------------------------
// GenMax1 and GenQuis against the legal moves.

std::vector<cccpos> ManyPositions() {
  return RandomGamePositions({kStartFen, kKiwipeteFen, kPromotionFen, kEndgameFen, kTalkchessFen,
                              "r1b1k2r/pPpp1ppp/8/4P3/1q1n4/2N5/P1PQ1PpP/R3K2R b KQkq -"},
                             120, 120, 5);
}

// The generators step by a compile-time copy of the board's offsets.
TEST(SearchMoveGen, StepTableMatchesTheBoardOffsets) {
  for (int d = 0; d < 16; ++d) EXPECT_EQ(kStep[d], CccOffset[d]) << "direction " << d;
}

TEST(SearchMoveGen, GenMax1CountsEvasionsUpToTwo) {
  EnsureKeys();
  int checks = 0;
  for (const cccpos& pos : ManyPositions()) {
    CccpToSpine(&pos);
    const posi* p = &Spine.pos[0];
    if (!p->chk) continue;
    ++checks;
    const std::vector<uint32_t> legal = CoreLegal(pos);
    const int n = GenMax1(p);
    const std::vector<uint32_t> found = SortedMoves(GenOutput, n);
    if (legal.size() < 2) {
      EXPECT_EQ(found, SortedMoves(legal.data(), static_cast<int>(legal.size())));
    } else {
      EXPECT_GE(n, 2);
      for (uint32_t move : found) EXPECT_NE(std::find(legal.begin(), legal.end(), move), legal.end());
    }
  }
  EXPECT_GT(checks, 100);
}

// Whether the piece on a square of a position attacks the king on another,
// by its own move rules on that board.
bool PieceAttacks(const cccpos& pos, int from, int king) {
  const uint8_t code = CccAt(&pos, from);
  const int diff = Diff(from, king);
  switch (CccKindOf(code)) {
    case kPawn: return king - from == (CccIsWhite(code) ? 11 : -11) || king - from == (CccIsWhite(code) ? 9 : -9);
    case kKnight: return (diff & kDiffKnight) != 0;
    case kBishop:
    case kRook:
    case kQueen: {
      const int kind = CccKindOf(code);
      if (!(diff & (kind == kBishop ? kDiffDiagonal : kind == kRook ? kDiffOrthogonal : kDiffLine))) return false;
      const int step = CccOffset[diff & kDiffIndex];
      for (int at = from + step; at != king; at += step)
        if (CccAt(&pos, at) != kEmpty) return false;
      return true;
    }
    default: return false;
  }
}

// The quiescence moves among the legal ones: en passant, captures (with a
// queen if they promote), queen promotions, and quiet moves of a knight,
// bishop, rook or queen, or single pawn steps, that attack the enemy king
// from their square.
bool IsQuiescenceMove(const cccpos& pos, uint32_t move) {
  if (move & kMoveEnPassant) return true;
  if (move & kMoveCastle) return false;
  if (const int promo = CccMovePromo(move)) return promo == 4;
  const int from = CccMoveFrom(move), to = CccMoveTo(move);
  if (CccAt(&pos, to) != kEmpty) return true;
  const uint8_t mover = CccAt(&pos, from);
  if (CccKindOf(mover) == kKing) return false;
  if (CccKindOf(mover) == kPawn && (to - from == 20 || from - to == 20)) return false;
  cccpos after;
  CccMove(const_cast<cccpos*>(&pos), move, &after);
  const int king = CccIsWhite(mover) ? after.zpieces[0] : after.wpieces[0];
  return PieceAttacks(after, to, king);
}

bool LeavesOwnKingAttacked(const cccpos& pos, uint32_t move) {
  cccpos after = pos;
  const int from = CccMoveFrom(move), to = CccMoveTo(move);
  CccAt(&after, to) = CccAt(&after, from);
  CccAt(&after, from) = kEmpty;
  if (move & kMoveEnPassant) CccAt(&after, pos.side ? to - 10 : to + 10) = kEmpty;
  CccFillSqrx(&after);
  const int king = pos.side ? after.wpieces[0] : after.zpieces[0];
  return (pos.side ? CccDirZatter(&after.board[20 + king]) : CccDirWatter(&after.board[20 + king])) != 0;
}

TEST(SearchMoveGen, GenQuisIsTheQuiescenceSubset) {
  EnsureKeys();
  int positions = 0;
  for (const cccpos& pos : ManyPositions()) {
    CccpToSpine(&pos);
    if (Spine.pos[0].chk) continue;
    ++positions;
    const int n = GenQuis(&Spine.pos[0]);
    const std::vector<uint32_t> quis = SortedMoves(GenOutput, n);
    ASSERT_EQ(std::adjacent_find(quis.begin(), quis.end()), quis.end()) << "a move twice";
    const std::vector<uint32_t> legal = CoreLegal(pos);
    std::vector<uint32_t> expected, legal_quis;
    for (uint32_t move : legal)
      if (IsQuiescenceMove(pos, move)) expected.push_back(move);
    for (uint32_t move : quis) {
      if (std::find(legal.begin(), legal.end(), move) != legal.end()) {
        legal_quis.push_back(move);
      } else {
        EXPECT_TRUE(LeavesOwnKingAttacked(pos, move)) << CccSMoveXboard(move);
      }
    }
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(legal_quis, expected);
  }
  EXPECT_GT(positions, 5000);
}

TEST(SearchMoveGen, OrderOfAQuiescenceList) {
  // White: en passant e5xd6; the pawn step f5-f6 onto the king's diagonal;
  // b7 promoting by a step and by taking; the knight checking from e6 and
  // taking on c6; the bishop checking from h6; the rook taking on a8; the
  // queen checking from g3 on the king's file; the king taking on g2.
  SpineFromFen("r3r3/1P4k1/2n5/3pPP2/3N4/8/3B2n1/R3QK2 w - d6");
  const int n = GenQuis(&Spine.pos[0]);
  EXPECT_EQ(Xboard(GenOutput, n), (std::vector<std::string>{"e5d6", "f5f6", "b7b8q", "b7a8q", "d4e6", "d4c6", "d2h6",
                                                            "a1a8", "e1g3", "f1g2"}));
}

}  // namespace
