// Legal moves of the chess core: order, special moves and check evasions.
#include <gtest/gtest.h>

#include <algorithm>

#include "core_test_util.h"

namespace {

using Moves = std::vector<std::string>;

// The lists are compared unsorted, so the order is part of the contract: pawns from a to h with
// the single step before the double, then the knight on b1 and the one on g1.
TEST(CoreMovegen, InitialPositionInGenerationOrder) {
  cccpos pos;
  CccStartPos(&pos);
  const Moves expected = {"a2a3", "a2a4", "b2b3", "b2b4", "c2c3", "c2c4", "d2d3", "d2d4", "e2e3", "e2e4",
                          "f2f3", "f2f4", "g2g3", "g2g4", "h2h3", "h2h4", "b1c3", "b1a3", "g1h3", "g1f3"};
  EXPECT_EQ(LegalXboard(pos), expected);
}

TEST(CoreMovegen, PromotionsComeAsQueenRookBishopKnight) {
  // The pawn on b7 can take on a8 or step to b8.
  const cccpos pos = PositionFromFen("r3k3/1P6/8/8/8/8/8/4K3 w - -");
  Moves pawn_moves;
  // The king's moves are in the list too. rfind with start 0 can match just at the beginning, so
  // this keeps the moves that start on b7, in their order.
  for (const std::string& move : LegalXboard(pos))
    if (move.rfind("b7", 0) == 0) pawn_moves.push_back(move);
  EXPECT_EQ(pawn_moves, (Moves{"b7a8q", "b7a8r", "b7a8b", "b7a8n", "b7b8q", "b7b8r", "b7b8b", "b7b8n"}));
}

struct ContainsCase {
  const char* name;
  const char* fen;
  const char* move;
  bool legal;
};

// In the second case e5xd6 takes both pawns off the fifth rank at once and opens the line from the
// rook on h5 to the king on a5. For long castling the king crosses d1 and c1, so an attack on b1
// does not matter but a piece on b1 does. The king on e2 shields e1 from the rook on e4 just as
// long as it stays there, so e1 has to be judged with the king removed.
const ContainsCase kContainsCases[] = {
    {"en passant", "4k3/8/8/3pP3/8/8/8/4K3 w - d6", "e5d6", true},
    {"en passant exposing the king along the rank", "8/8/8/K2pP2r/8/8/8/7k w - d6", "e5d6", false},
    {"castling through an attacked f1", "4k3/8/8/8/8/8/5r2/4K2R w K -", "e1g1", false},
    {"castling with b1 attacked", "4k3/8/8/8/8/8/1r6/R3K3 w Q -", "e1c1", true},
    {"castling with d1 attacked", "4k3/8/8/8/8/8/3r4/R3K3 w Q -", "e1c1", false},
    {"castling with b1 occupied", "4k3/8/8/8/8/8/8/RN2K3 w Q -", "e1c1", false},
    {"king stepping back along a checking line", "4k3/8/8/8/4r3/8/4K3/8 w - -", "e2e1", false},
    {"pinned bishop along its pin", "4k3/8/8/8/7q/8/5B2/4K3 w - -", "f2h4", true},
    {"pinned bishop off its pin", "4k3/8/8/8/7q/8/5B2/4K3 w - -", "f2e3", false},
    {"pinned knight", "4k3/4r3/8/8/8/8/4N3/4K3 w - -", "e2c3", false},
};

class CoreMovegenContains : public ::testing::TestWithParam<ContainsCase> {};

TEST_P(CoreMovegenContains, GeneratesExactlyTheLegalOnes) {
  const ContainsCase& c = GetParam();
  const Moves moves = LegalXboard(PositionFromFen(c.fen));
  // The comparison works both ways: a legal move must be in the list and an illegal one must be
  // missing.
  EXPECT_EQ(std::find(moves.begin(), moves.end(), c.move) != moves.end(), c.legal) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, CoreMovegenContains, ::testing::ValuesIn(kContainsCases));

TEST(CoreMovegen, SingleCheckAllowsCaptureBlockAndKingOnly) {
  // The rook on e8 checks along the e-file: the knight blocks on e2 or e6,
  // the rook on a1 cannot help, the king steps aside (not to e2).
  const cccpos pos = PositionFromFen("4r1k1/8/8/8/3N4/8/8/R3K3 w - -");
  const Moves moves = LegalXboard(pos);
  Moves expected = {"d4e2", "d4e6", "e1d1", "e1f1", "e1d2", "e1f2"};
  Moves sorted_moves = moves;
  // Which moves exist matters here, not their order, so both lists are sorted.
  std::sort(sorted_moves.begin(), sorted_moves.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(sorted_moves, expected);
}

TEST(CoreMovegen, KnightCheckAllowsNoBlocks) {
  const cccpos pos = PositionFromFen("4k3/8/8/8/8/5n2/8/R3K3 w - -");
  Moves moves = LegalXboard(pos);
  std::sort(moves.begin(), moves.end());
  // A check by a knight has no squares between to block. The king cannot go to d2, which the
  // knight on f3 attacks, and the rook cannot reach f3.
  EXPECT_EQ(moves, (Moves{"e1d1", "e1e2", "e1f1", "e1f2"}));
}

TEST(CoreMovegen, DoubleCheckAllowsKingMovesOnly) {
  // Rook e8 and knight d3 both check the king on e1; the queen could take either.
  const cccpos pos = PositionFromFen("4r1k1/8/8/8/8/3n4/8/Q3K3 w - -");
  for (const std::string& move : LegalXboard(pos)) EXPECT_EQ(move.substr(0, 2), "e1") << move;
  // 2 is the code for a double check. It cannot be mistaken for a direction, since no line step or
  // knight jump changes the square number by 2.
  EXPECT_EQ(CccCheckDir(&pos), 2);
}

// The result is the step in square numbers from the king towards the checker, with 10 per rank and
// 1 per file. A rook on h1 gives 1, the direction along the rank and not the distance of 3; a
// knight on f3 gives 2 * 10 + 1 = 21. No check gives 0.
TEST(CoreMovegen, CheckDirectionPointsAtTheChecker) {
  auto check = [](const char* fen) {
    const cccpos pos = PositionFromFen(fen);
    return CccCheckDir(&pos);
  };
  EXPECT_EQ(check("4k3/8/8/8/8/8/8/4K2r w - -"), 1);
  EXPECT_EQ(check("4k3/8/8/8/8/5n2/8/4K3 w - -"), 21);
  EXPECT_EQ(check("4k3/8/8/8/8/8/5p2/4K3 w - -"), 11);
  EXPECT_EQ(check("4k3/8/8/8/8/8/3p4/4K3 w - -"), 9);
  EXPECT_EQ(check("4k3/8/8/8/8/8/8/4K3 w - -"), 0);
  EXPECT_EQ(check("4k3/8/8/8/8/5n2/8/4K2r w - -"), 2);
}

TEST(CoreMovegen, DoubleStepSetsEnPassantOnlyBesideAnEnemyPawn) {
  cccpos pos = PositionFromFen("4k3/8/8/8/3p4/8/4P1P1/4K3 w - -");
  cccpos after;
  // With a third argument the new position goes there and pos stays as it was, so the second move
  // below starts from the same position.
  CccMove(&pos, FindXboardMove(pos, "e2e4"), &after);
  EXPECT_EQ(after.eps, CccSquare(5, 2));  // e3
  CccMove(&pos, FindXboardMove(pos, "g2g4"), &after);
  // No black pawn stands on f4 or h4, so nothing could take on g3.
  EXPECT_EQ(after.eps, 0);
}

TEST(CoreMovegen, ListHoldsTheLargestKnownMoveCount) {
  const cccpos pos = PositionFromFen("R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - -");
  // LegalMoves collects into an array of fixed size, so the count must fit there, and the exact
  // number shows that no move was dropped.
  EXPECT_EQ(LegalMoves(pos).size(), 218u);
}

TEST(CoreMovegen, FifteenQueensStayWithinTheList) {
  // Not a reachable position, but the core accepts it: every move must fit
  // (the count is confirmed by an independent generator).
  const cccpos pos = PositionFromFen("1Q2Q2Q/3Q4/Q5Q1/2Q2Q2/8/1Q3Q1Q/4Q3/k1Q4K w - -");
  const size_t count = LegalMoves(pos).size();
  EXPECT_EQ(count, 204u);
  EXPECT_LT(count, static_cast<size_t>(kCccMoveListSize));
}

TEST(CoreMovegen, PositionWithoutKingsHasNoCheckAndNoCrash) {
  const cccpos pos = PositionFromFen("8/8/8/8/8/8/4P3/8 w - -");
  EXPECT_EQ(CccCheckDir(&pos), 0);
  // Without a king there is nothing to expose, so both pawn steps count as legal.
  EXPECT_EQ(LegalXboard(pos), (Moves{"e2e3", "e2e4"}));
}

}  // namespace
