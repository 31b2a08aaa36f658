/*
 * Checks the square lists and sentences that explain a position to a learner: covered squares,
 * pieces that can be taken, pins, skewers, special pawns and legal moves. The first half goes from
 * a FEN to a list of square names in a buffer. The second half hands ready-made square arrays to
 * the sentence builders and compares the text, including its diagram commands. Those builders
 * share a record of active overlays, so what one call draws decides what the next one clears; the
 * fixture empties that record around each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "chess_rules_test_support.h"
#include "diagram_commands.h"
#include "teaching_overlays.h"
#include "text_fixture.h"

using namespace board88;

namespace {

constexpr const char* kInitial = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Squares are numbered from a8, sixteen to a rank: a8 is 0, h8 is 7, a1 is 112. The same numbers
// appear in message 105 of the sentences below.
std::uint8_t sq(const char* name) { return static_cast<std::uint8_t>(squareFromName(name)); }

// Returns the covered squares as one string of two-character names, copied out before the local
// buffer goes away.
std::string coverage(const char* fen, std::uint8_t colour) {
  char out[kSquareListSize];
  return eCalcBoardCoverage(positionFromFen(fen).board, colour, out, sizeof out);
}

TEST(TeachingOverlays, CoverageOfTheInitialPosition) {
  // Squares held by white's own pieces are listed when another piece protects them. Nothing
  // protects the rooks in the corners, so a1 and h1 are absent.
  EXPECT_EQ(coverage(kInitial, kWhite), "a3b3c3d3e3f3g3h3a2b2c2d2e2f2g2h2b1c1d1e1f1g1");
  std::uint8_t table[128];
  char out[kSquareListSize];
  CalcBoardCoverage(positionFromFen(kInitial).board, kWhite, table, out, sizeof out);
  // The pawns on e2 and g2 cover f3 as well, but the knight on g1 comes after them and its square
  // is the one kept.
  EXPECT_EQ(table[sq("f3")], sq("g1"));  // the last piece found in board order
  EXPECT_EQ(table[sq("a1")], 255);
  // 255 marks a square that no piece covers. The pawn on e2 could advance to e4, but a pawn covers
  // only its capture squares.
  EXPECT_EQ(table[sq("e4")], 255);
  std::uint8_t influence[128];
  eCalcBoardInfluence(positionFromFen(kInitial).board, kWhite, influence);
  // Compares all 128 entries, so both functions must also agree on the ones that lie off the
  // board.
  EXPECT_EQ(std::memcmp(table, influence, sizeof table), 0);
}

TEST(TeachingOverlays, RaysRunThroughTheEnemyKingOnly) {
  const std::string covered = coverage("8/8/8/8/R2k1n2/8/8/7K w - - 0 1", kWhite);
  // The black king on d4 does not stop the rook, since stepping back along the rank would leave it
  // in check. The knight on f4 does stop it: its own square is covered and g4 is not.
  EXPECT_NE(covered.find("e4"), std::string::npos);
  EXPECT_NE(covered.find("f4"), std::string::npos);
  EXPECT_EQ(covered.find("g4"), std::string::npos);
  EXPECT_EQ(coverage("4k3/8/8/8/8/8/8/8 w - - 0 1", kWhite), "");
}

// One row for a list function. The shared signature takes no colour, and several rows expect
// pieces of both sides in one list.
struct SquareListCase {
  const char* name;
  const char* fen;
  char* (*list)(const Board88Type&, char*, std::size_t);
  const char* expected;
};

class TeachingSquareLists : public testing::TestWithParam<SquareListCase> {};

// InTake and Threat share a position. The pawn on f5 can be taken but is guarded by g6, so it is
// no threat; the knight on d5 is guarded too, yet is worth more than the pawn attacking it. For en
// passant the list names the pawn on d5, not the target square d6.
TEST_P(TeachingSquareLists, ListSquaresInBoardOrder) {
  char out[kSquareListSize];
  EXPECT_STREQ(GetParam().list(positionFromFen(GetParam().fen).board, out, sizeof out), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, TeachingSquareLists,
    testing::Values(
        SquareListCase{"InTake", "4k3/8/2p3p1/3n1p2/4P3/8/8/4K3 w - - 0 1", eLearnCalcInTake, "d5f5e4"},
        SquareListCase{"Threat", "4k3/8/2p3p1/3n1p2/4P3/8/8/4K3 w - - 0 1", eLearnCalcThreat, "d5e4"},
        SquareListCase{"InTakeEnPassant", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", eLearnCalcInTake, "d5"},
        SquareListCase{"Pins", "k3r3/8/8/8/8/8/4N3/4K3 w - - 0 1", eLearnCalcPins, "e2"},
        SquareListCase{"Skewers", "k2r4/8/8/3q4/8/8/8/3RK3 b - - 0 1", eLearnCalcSkewers, "d5"},
        SquareListCase{"NoPinsAtTheStart", kInitial, eLearnCalcPins, ""},
        SquareListCase{"PassedPawns", "4k3/p7/8/8/3P4/8/1P6/4K3 w - - 0 1", eLearnCalcPassedPawns, "d4"},
        SquareListCase{"IsolatedPawns", "4k3/p7/8/8/3P4/8/1P6/4K3 w - - 0 1", eLearnCalcIsolatedPawns, "a7d4b2"},
        SquareListCase{"PromotionThreats", "k7/4P3/8/8/8/8/6p1/K7 w - - 0 1", eLearnCalcPromoteThreats, "e7g2"}),
    [](const testing::TestParamInfo<SquareListCase>& info) { return std::string(info.param.name); });

TEST(TeachingOverlays, LegalMovesOfOnePiece) {
  char out[kSquareListSize];
  // Targets come in the order the moves are generated, not in board order, which would put a3
  // first.
  EXPECT_STREQ(eLearnCalcLegalMoves(positionFromFen(kInitial).board, kWhite, sq("b1"), out, sizeof out), "c3a3");
  EXPECT_STREQ(eLearnCalcLegalMoves(positionFromFen(kInitial).board, kWhite, sq("a1"), out, sizeof out), "");
  const Board88Type promotion = positionFromFen("4k3/P7/8/8/8/8/8/4K3 w - - 0 1").board;
  // One entry for each of the four promotion pieces, so the same square is repeated.
  EXPECT_STREQ(eLearnCalcLegalMoves(promotion, kWhite, sq("a7"), out, sizeof out), "a8a8a8a8");
  // A pinned knight has no legal move.
  const Board88Type pinned = positionFromFen("k3r3/8/8/8/8/8/4N3/4K3 w - - 0 1").board;
  EXPECT_STREQ(eLearnCalcLegalMoves(pinned, kWhite, sq("e2"), out, sizeof out), "");
}

// Gives the sentence tests their texts and buffer, and resets the active overlays before and after
// each test so that no clearing command leaks from one into another.
class ListSentences : public testing::Test {
 protected:
  void SetUp() override { eDiagramResetState(); }
  void TearDown() override { eDiagramResetState(); }
  FixtureTexts texts;
  char out[512];
};

TEST_F(ListSentences, PinnedPieceWithItsPin) {
  texts.set(44, kBlack, 22, "pinned: %s\\D");
  const Board88Type board = positionFromFen("4k3/8/2n5/1B6/8/8/8/4K3 b - - 0 1").board;
  // Slot 4 is the knight, the same order as in the evaluation's piece counts.
  const std::uint8_t histogram[6] = {1, 0, 0, 0, 1, 0};
  const std::uint8_t squares[] = {sq("c6")};
  const std::uint8_t pinners[] = {sq("b5")};
  const std::uint8_t shields[] = {sq("e8")};
  PinnedStr(board, histogram, 44, 1, squares, pinners, shields, 0, 1, 2, out, sizeof out);
  // The arrow runs from the pinning bishop on b5 through the highlighted knight to the king it
  // shields on e8.
  EXPECT_STREQ(out, "pinned: {H:c6}{A:Wb5e8}[m 25 24 2]");
}

TEST_F(ListSentences, PiecesShownAsGhostsAfterClearingTheLastOverlays) {
  texts.setFormat(48);
  char scratch[32];
  // Leaves a highlight and an arrow recorded as active. The sentence below is asked to clear
  // first, so its text opens with {C} for the highlight and {R} for the arrow.
  eDiagramHighlightSquare(0, 1, scratch, sizeof scratch);
  eDiagramArrow(0, 1, kArrowWhite, 1, scratch, sizeof scratch);
  const Board88Type board = positionFromFen("r3k2r/8/8/8/8/8/8/4K3 w - - 0 1").board;
  const std::uint8_t histogram[6] = {1, 0, 2, 0, 0, 0};
  const std::uint8_t squares[] = {sq("a8"), sq("h8")};
  PinnedStr(board, histogram, 48, 2, squares, nullptr, nullptr, 1, 0, 1, out, sizeof out);
  EXPECT_STREQ(out,
               "[m 48 0 11 <{C}{R}{G:BRa8}[m 23 2 1] [m 32 0 1] [m 105 0 1] [m 34 7 0] "
               "{G:BRh8}[m 23 2 1] [m 32 0 1] [m 105 7 1]>]");
}

TEST_F(ListSentences, PassedPawnsWithTheirPaths) {
  texts.set(66, 1, 2, "passed %s");
  const Board88Type board = positionFromFen("4k3/8/8/3P4/p7/7p/8/4K3 w - - 0 1").board;
  // The first byte is the number of pawns and their squares follow. The highlighted path includes
  // the pawn's own square.
  const std::uint8_t white[] = {1, sq("d5")};
  PassedPawnStr(66, board, white, kWhite, 1, 0, out, sizeof out);
  EXPECT_STREQ(out, "passed {G:WPd5}{H:d8d7d6d5}[m 105 51 2]");
  texts.setFormat(67);
  const std::uint8_t black[] = {2, sq("a4"), sq("h3")};
  PassedPawnStr(67, board, black, kBlack, 0, 1, out, sizeof out);
  // {C} and {O} remove the highlights and the ghost that the white call left active. Both paths
  // run down the board, so the black pawns' own squares come first.
  EXPECT_STREQ(out,
               "[m 67 0 11 <{C}{O}{G:BPa4}{H:a4a3a2a1}[m 105 64 1] [m 34 8 0] {G:BPh3}{H:h3h2h1}[m 105 87 1]>]");
}

TEST_F(ListSentences, OwnPiecesWithArrows) {
  texts.setFormat(44);
  const Board88Type board = positionFromFen("4k3/8/8/8/8/8/8/R3K2R w - - 0 1").board;
  const std::uint8_t histogram[6] = {1, 0, 2, 0, 0, 0};
  const std::uint8_t squares[] = {sq("a1"), sq("h1")};
  const std::uint8_t from[] = {sq("a1"), sq("h1")};
  const std::uint8_t to[] = {sq("a8"), sq("h8")};
  GenericOwnStr(board, 2, squares, from, to, histogram, 44, 1, out, sizeof out);
  // \001 is the arrow's colour byte. An octal escape ends after three digits, so the a of a1 is
  // not drawn into it.
  EXPECT_STREQ(out,
               "[m 44 1 12 <{G:WRa1}{A:\001a1a8}[m 22 2 1] [m 32 0 1] [m 105 112 1] [m 34 11 0] "
               "{G:WRh1}{A:\001h1h8}[m 22 2 1] [m 32 0 1] [m 105 119 2]>]");
}

TEST_F(ListSentences, SentencesAreCutToTheBuffer) {
  texts.setFormat(44);
  const Board88Type board = positionFromFen("4k3/8/8/8/8/8/8/R3K2R w - - 0 1").board;
  const std::uint8_t histogram[6] = {1, 0, 2, 0, 0, 0};
  const std::uint8_t squares[] = {sq("a1"), sq("h1")};
  char small[24];
  // Filled with a marker so that a write beyond the stated size can be seen.
  std::memset(small, '#', sizeof small);
  // The size passed is 20, though the array has 24 bytes: 19 characters and the terminator fit,
  // and index 20 must keep its marker.
  GenericOwnStr(board, 2, squares, squares, squares, histogram, 44, 1, small, 20);
  EXPECT_EQ(std::strlen(small), 19u);
  EXPECT_EQ(small[20], '#');
  const std::uint8_t pawns[] = {1, sq("a1")};
  // A size of 1 has room for the terminator alone, so the result is an empty string.
  PassedPawnStr(66, board, pawns, kWhite, 1, 0, small, 1);
  EXPECT_STREQ(small, "");
}

}  // namespace
