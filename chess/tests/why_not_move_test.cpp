/*
 * Compares whole answer strings of the move explanation with expected ones. A table of positions
 * and moves drives one parameterized test, and two plain tests cover squares off the board and the
 * message that names a piece on a square. A FixtureTexts object has to be alive during each call,
 * because it is the installed message service; through it the answers show message ids and
 * selectors instead of wording. Diagram commands such as {H:e5} arrive in the same string, so
 * their order and place are checked too.
 */
#include <gtest/gtest.h>

#include <string>

#include "chess_rules_test_support.h"
#include "diagram_commands.h"
#include "text_fixture.h"
#include "why_not_move.h"

using namespace board88;

namespace {

// One row of the table: the side to move comes from the FEN text, and both squares are given by
// name.
struct WhyNotCase {
  // Becomes the suffix of the test's name, so GoogleTest needs it unique and made of letters,
  // digits or underscores.
  const char* name;
  const char* fen;
  const char* from;
  const char* to;
  const char* expected;
};

// The texts member is built before the constructor body runs and destroyed after the destructor
// body, so the message service stays installed from the format setup through the diagram reset.
class WhyNotMove : public testing::TestWithParam<WhyNotCase> {
 protected:
  WhyNotMove() {
    // These messages have a piece phrase inserted. Without the format mark the fixture's text
    // would hold no %s, and the attacker or blocker would not show in the answer.
    for (unsigned id = 114; id <= 121; ++id) texts.setFormat(id);
  }
  ~WhyNotMove() override { eDiagramResetState(); }

  FixtureTexts texts;
};

TEST_P(WhyNotMove, ExplainsTheFirstReasonThatHolds) {
  const WhyNotCase& c = GetParam();
  const TestPosition position = positionFromFen(c.fen);
  char out[2000];
  EXPECT_STREQ(eWhyNotMove(position.board, position.side, squareFromName(c.from), squareFromName(c.to), out,
                           sizeof out),
               c.expected);
  // A new fixture starts with an empty unit name, so this holds only if the call selected the unit
  // itself.
  EXPECT_EQ(texts.selectedUnit(), "ENGMESS");
}

// Cells are numbered in rows of 16 from a8 = 0, so e5 is 3 * 16 + 4 = 52. In CastlingOutOfCheck
// the rook there attacks e1: the arrow {A:Be5e1} and the phrase "[m 200 52 7]" together replace
// the %s of message 117. In these rows the second selector of messages 114 to 121 follows the
// attacking or blocking piece: 2 rook, 3 bishop, 4 knight, 5 pawn.
INSTANTIATE_TEST_SUITE_P(
    Moves, WhyNotMove,
    testing::Values(
        WhyNotCase{"NoPiece", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", "d4", "d5", "[m 123 0 0]"},
        WhyNotCase{"OtherSidesPiece", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", "e8", "e7", "[m 124 0 0]"},
        WhyNotCase{"LegalMove", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", "e1", "e2", "[m 113 0 0]"},
        // Castling.
        WhyNotCase{"BishopBetweenKingAndRook", "4k3/8/8/8/8/8/8/4KB1R w K - 0 1", "e1", "g1",
                   "[m 121 1 3 <{H:f1}[m 200 117 7]>]"},
        WhyNotCase{"KnightBetweenKingAndQueensRook", "4k3/8/8/8/8/8/8/RN2K3 w Q - 0 1", "e1", "c1",
                   "[m 121 0 4 <{H:b1}[m 200 113 7]>]"},
        WhyNotCase{"CastlingOutOfCheck", "4k3/8/8/4r3/8/8/8/R3K3 w Q - 0 1", "e1", "c1",
                   "[m 117 0 2 <{A:Be5e1}[m 200 52 7]>]"},
        WhyNotCase{"CastlingIntoCheck", "2r1k3/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1", "c1",
                   "[m 115 0 2 <{A:Bc8c1}[m 200 2 7]>]"},
        WhyNotCase{"CastlingThroughAttack", "3rk3/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1", "c1",
                   "[m 118 0 2 <{A:Bd8d1}[m 200 3 7]>]"},
        WhyNotCase{"BlackCastlingThroughAttack", "r3k3/8/8/8/8/8/8/3RK3 b q - 0 1", "e8", "c8",
                   "[m 118 0 2 <{A:Wd1d8}[m 200 115 7]>]"},
        WhyNotCase{"CastlingRightsGone", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "e1", "c1", "[m 126 0 0]"},
        WhyNotCase{"CastlingThatIsLegal", "4k3/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1", "c1", "[m 113 0 0]"},
        WhyNotCase{"KingMovedTooFar", "4k3/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1", "b1", "{A:We1c1}[m 125 0 0]"},
        // The own king left attacked.
        WhyNotCase{"PinnedKnight", "k3r3/8/8/8/8/8/4N3/4K3 w - - 0 1", "e2", "c3",
                   "[m 114 0 2 <{A:Be8e1}[m 200 4 7]>]"},
        WhyNotCase{"KingStaysInCheck", "4k3/8/8/8/8/8/8/r3K3 w - - 0 1", "e1", "f1",
                   "[m 116 0 2 <{A:Ba1f1}[m 200 112 7]>]"},
        WhyNotCase{"OtherMoveLeavesTheCheck", "4k3/8/8/8/8/8/8/r3K2N w - - 0 1", "h1", "g3",
                   "[m 116 0 2 <{A:Ba1e1}[m 200 112 7]>]"},
        WhyNotCase{"KingIntoAttack", "4k3/8/8/8/8/8/r7/4K3 w - - 0 1", "e1", "e2",
                   "[m 115 0 2 <{A:Ba2e2}[m 200 96 7]>]"},
        // Other pieces.
        WhyNotCase{"RookOnADiagonal", "4k3/8/8/8/8/8/P7/R3K3 w - - 0 1", "a1", "c3", "{H:b1c1d1}[m 122 2 5]"},
        WhyNotCase{"RookBlocked", "4k3/8/8/8/8/8/P7/R3K3 w - - 0 1", "a1", "a5", "[m 120 0 5 <{H:a2}[m 200 96 7]>]"},
        WhyNotCase{"OwnPieceOnTheSquare", "4k3/8/8/8/8/8/P7/R3K3 w - - 0 1", "a1", "a2", "[m 131 0 0]"},
        WhyNotCase{"KnightOffItsStep", "4k3/8/8/8/8/8/8/1N2K3 w - - 0 1", "b1", "b3", "{H:c3d2a3}[m 122 4 1]"},
        // Pawns.
        WhyNotCase{"PawnSideways", "4k3/8/8/8/4P3/8/8/4K3 w - - 0 1", "e4", "f4", "{H:e5}[m 127 0 0]"},
        WhyNotCase{"PawnBackwards", "4k3/8/8/8/4P3/8/8/4K3 w - - 0 1", "e4", "e3", "{H:e5}[m 128 0 0]"},
        WhyNotCase{"BlackPawnBackwards", "4k3/8/4p3/8/8/8/8/4K3 b - - 0 1", "e6", "e7", "{H:e5}[m 128 0 0]"},
        WhyNotCase{"PawnTwoSquaresLate", "4k3/8/8/8/8/4P3/8/4K3 w - - 0 1", "e3", "e5", "{H:e4}[m 129 0 0]"},
        WhyNotCase{"PawnBlockedInFront", "4k3/8/8/8/8/4n3/4P3/4K3 w - - 0 1", "e2", "e4",
                   "[m 119 0 4 <{H:e3}[m 200 84 7]>]"},
        WhyNotCase{"PawnBlockedByOwnPiece", "4k3/8/8/8/4N3/8/4P3/4K3 w - - 0 1", "e2", "e4",
                   "[m 119 0 4 <{H:e4}[m 200 68 7]>]"},
        WhyNotCase{"PawnCannotTakeAhead", "4k3/8/8/4p3/4P3/8/8/4K3 w - - 0 1", "e4", "e5", "[m 130 0 0]"},
        WhyNotCase{"PawnNothingToTake", "4k3/8/8/8/4P3/8/8/4K3 w - - 0 1", "e4", "d5", "[m 133 0 0]"},
        WhyNotCase{"PawnNoEnPassantNow", "4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1", "e5", "d6", "[m 132 0 0]"},
        WhyNotCase{"PawnOntoOwnPiece", "4k3/8/8/3N4/4P3/8/8/4K3 w - - 0 1", "e4", "d5", "[m 131 0 0]"}),
    [](const testing::TestParamInfo<WhyNotCase>& info) { return std::string(info.param.name); });

TEST(WhyNotMoveSquares, SquaresOutsideTheBoard) {
  FixtureTexts texts;
  const TestPosition position = positionFromFen("4k3/8/8/8/4P3/8/8/R3K3 w - - 0 1");
  char out[500];
  // A starting square outside the board gets the same answer as an empty one, message 123.
  EXPECT_STREQ(eWhyNotMove(position.board, kWhite, 256, 0, out, sizeof out), "[m 123 0 0]");
  EXPECT_STREQ(eWhyNotMove(position.board, kWhite, -1, 0, out, sizeof out), "[m 123 0 0]");
  // Cell 8 lies just past h8, which is 7. The rook's reachable squares are still highlighted, and
  // the first rank ends at d1 because the own king stands on e1.
  EXPECT_STREQ(eWhyNotMove(position.board, kWhite, squareFromName("a1"), 8, out, sizeof out),
               "{H:a2a3a4a5a6a7a8b1c1d1}[m 122 2 0]");
  EXPECT_STREQ(eWhyNotMove(position.board, kWhite, squareFromName("e4"), 500, out, sizeof out), "{H:e5}[m 127 0 0]");
  // No fixture destructor does this for a plain test.
  eDiagramResetState();
}

TEST(WhyNotMoveSquares, PieceOnSquareMessagePrintsThePrefixAndTheSquare) {
  FixtureTexts texts;
  // The selectors must match exactly: the call's 0 and 2 become the two selectors of message 116,
  // and cell 52 the first selector of message 200. With other values the fixture would answer with
  // its bracketed text and the comparison would fail.
  texts.set(116, 0, 2, "The %s gives check.");
  texts.set(200, 52, 7, "rook on e5");
  char out[200];
  EXPECT_STREQ(PieceOnSquareMessage(2, 52, 116, 0, "{H:e5}", out, sizeof out), "The {H:e5}rook on e5 gives check.");
}

}  // namespace
