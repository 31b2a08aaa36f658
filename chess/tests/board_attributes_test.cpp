/*
 * Checks the board and move attribute calculators against hand-written positions whose expected
 * marks are spelled out square by square. Board tests run single calculators on a cleared table or
 * prepare a full one through positionAttributes. Move tests go through moveAttributes, which
 * parses a position, prepares its table, runs the move calculation and returns both the recorded
 * changes and the table for the resulting position. Larger groups are parameterized tables in
 * which a case carries its position and expectation. The cancel callback is global state, so the
 * test that installs it also has to remove it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "board_attributes.h"
#include "chess_rules_test_support.h"

using namespace board88;

namespace {

// Converts just the used part of a fixed-size list. Because the result has count entries,
// comparing it with the expected names checks the length and the order as well as the squares.
std::vector<std::string> squareNames(const std::uint8_t* squares, int count) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) names.push_back(squareName(squares[i]));
  return names;
}

// Narrows the square to the width of the attacker, pinner and shielded fields, so it can index a
// table or be compared with those fields directly.
std::uint8_t sq(const char* name) { return static_cast<std::uint8_t>(squareFromName(name)); }

// The attributes of a position with its side to move, as a caller prepares
// them before the moves.
BoardAttrType positionAttributes(const TestPosition& position) {
  BoardAttrType attr;
  // The table goes in without being cleared, unlike in the tests that run a single calculator, so
  // this relies on eCalcPositionAttr to set it up. The refresh then works on the filled table and
  // has to come second.
  eCalcPositionAttr(position.board, position.side, attr);
  eRefreshAttrForMoves(position.board, position.side, attr);
  return attr;
}

// Holds both outputs of one move calculation: attr records what the move changed, and after is the
// attribute table of the position it leads to.
struct MoveAttrResult {
  MoveAttrType attr;
  BoardAttrType after;
};

// Runs one move from its text form. The table for the position before the move is prepared first,
// because the calculation takes it as its input for telling new features from existing ones.
MoveAttrResult moveAttributes(const std::string& fen, const std::string& moveText) {
  const TestPosition position = positionFromFen(fen);
  const BoardAttrType before = positionAttributes(position);
  const CHESSMOVE move = legalMove(position.board, position.side, moveText);
  MoveAttrResult result;
  // The record must start from the template and not from zero bytes, because fields that name a
  // single square use 255 for none. Copying with memcpy also carries over padding bytes, which a
  // later memcmp of the whole record would otherwise trip over.
  std::memcpy(&result.attr, &ZeroMoveAttr, sizeof result.attr);
  const Board88Type board = position.board;
  eCalcMoveAttr(position.board, move, before, result.after, result.attr);
  // The calculation must leave the caller's board as it found it, down to the last cell. EXPECT is
  // used because a fatal ASSERT cannot return from a function that yields a value.
  EXPECT_EQ(std::memcmp(board.cell, position.board.cell, sizeof board.cell), 0);
  return result;
}

// One capture with its expected class: 1 when the king is taken or nothing recaptures, then 2, 4
// or 8 when the victim is worth more than, as much as or less than the capturer.
struct CaptureCase {
  const char* name;
  const char* fen;
  const char* move;
  int captureClass;
};

class CaptureClass : public testing::TestWithParam<CaptureCase> {};

TEST_P(CaptureClass, ComparesValuesWhenARecaptureExists) {
  const CaptureCase& c = GetParam();
  const TestPosition position = positionFromFen(c.fen);
  EXPECT_EQ(CharacterizeCapture(position.board, legalMove(position.board, position.side, c.move)), c.captureClass);
}

// The black pawn on c6 supplies the recapture on d5, and removing it turns the same pawn capture
// from class 2 into class 1. A king target is class 1 without any comparison of values. In the en
// passant cases the landing square d6 is empty beforehand, yet a pawn on c7 that can retake there
// makes the exchange pawn for pawn, class 4. The last argument turns the case name into the test
// name, so names must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Captures, CaptureClass,
    testing::Values(CaptureCase{"PawnTakesDefendedKnight", "4k3/8/2p5/3n4/4P3/8/8/4K3 w - - 0 1", "e4d5", 2},
                    CaptureCase{"PawnTakesDefendedPawn", "4k3/8/2p5/3p4/4P3/8/8/4K3 w - - 0 1", "e4d5", 4},
                    CaptureCase{"KnightTakesDefendedPawn", "4k3/8/2p5/3p4/8/4N3/8/4K3 w - - 0 1", "e3d5", 8},
                    CaptureCase{"UndefendedPiece", "4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1", "e4d5", 1},
                    CaptureCase{"KingTarget", "R3k3/8/8/8/8/8/8/4K3 w - - 0 1", "a8e8", 1},
                    CaptureCase{"EnPassantUndefended", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 1},
                    CaptureCase{"EnPassantDefended", "4k3/2p5/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 4}),
    [](const testing::TestParamInfo<CaptureCase>& info) { return std::string(info.param.name); });

// The colour argument names the side whose pieces are marked, not the attacker. The e4 pawn
// attacks two defended pieces: taking the knight on d5 gains value despite the recapture from c6,
// while taking the pawn on f5, guarded from g6, is an even trade and leaves just the attacked bit.
// The pawn on c6 is not attacked and stays at 0.
TEST(BoardAttributes, VulnerabilityMarksWinningCapturesOnly) {
  const TestPosition position = positionFromFen("4k3/8/2p3p1/3n1p2/4P3/8/8/4K3 w - - 0 1");
  BoardAttrType attr;
  eClearBoardAttr(attr);
  eEstablishVulnerability(position.board, kBlack, attr);
  const SquareAttrType& knight = attr[sq("d5")];
  EXPECT_EQ(knight.flags, boardattr::kAttacked | boardattr::kVulnerable);
  EXPECT_EQ(knight.attacker, sq("e4"));
  EXPECT_EQ(attr[sq("f5")].flags, boardattr::kAttacked);
  EXPECT_EQ(attr[sq("c6")].flags, 0);
}

// A capture of the king counts as winning whatever it is made with, so a plain check along the
// open e-file yields the vulnerable bit and the checking rook as attacker.
TEST(BoardAttributes, KingInCheckIsVulnerable) {
  const TestPosition position = positionFromFen("4k3/8/8/8/8/8/8/4RK2 b - - 0 1");
  BoardAttrType attr;
  eClearBoardAttr(attr);
  eEstablishVulnerability(position.board, kBlack, attr);
  EXPECT_TRUE(attr[sq("e8")].flags & boardattr::kVulnerable);
  EXPECT_EQ(attr[sq("e8")].attacker, sq("e1"));
}

TEST(BoardAttributes, EnPassantTargetAndGain) {
  BoardAttrType attr;
  eClearBoardAttr(attr);
  eEstablishVulnerability(positionFromFen("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1").board, kBlack, attr);
  // The marks belong on d5, where the pawn stands, not on d6, where the capture lands. Without a
  // recapture the gain bit is set too; with a pawn on c7 the trade is even and the target bit
  // stays alone.
  EXPECT_EQ(attr[sq("d5")].flags, boardattr::kEnPassantTarget | boardattr::kEnPassantGain);
  // The calculators add bits to whatever the table holds, so the gain bit of the first position
  // has to be wiped before the second.
  eClearBoardAttr(attr);
  eEstablishVulnerability(positionFromFen("4k3/2p5/8/3pP3/8/8/8/4K3 w - d6 0 1").board, kBlack, attr);
  EXPECT_EQ(attr[sq("d5")].flags, boardattr::kEnPassantTarget);
}

// A null pinner means the case expects no line piece, and then neither pinner nor shielded is
// examined.
struct PinCase {
  const char* name;
  const char* fen;
  const char* square;
  std::uint16_t pinBits;  // the free, pinned and skewered bits expected
  const char* pinner;
  const char* shielded;
};

class Pins : public testing::TestWithParam<PinCase> {};

TEST_P(Pins, MarkWhatEachPieceWouldExpose) {
  const PinCase& c = GetParam();
  const TestPosition position = positionFromFen(c.fen);
  // The entry is copied by value because the table is a temporary that is gone after this
  // statement; a reference into it would dangle.
  const SquareAttrType entry = positionAttributes(position)[sq(c.square)];
  // Masking to the three pin bits keeps attacked, vulnerable and other marks on the same square
  // from disturbing the comparison.
  EXPECT_EQ(entry.flags & (boardattr::kFree | boardattr::kPinned | boardattr::kSkewered), c.pinBits);
  if (c.pinner) {
    EXPECT_EQ(squareName(entry.pinner), c.pinner);
    EXPECT_EQ(squareName(entry.shielded), c.shielded);
  }
}

// Free means that some move exposes nothing, so it can stand beside a pin. A knight on e2 has to
// leave the e-file and is purely pinned, while a rook there can step to e3 and still cover its
// king. The queen on d5 is worth more than the rook behind it, which makes it skewered rather than
// pinned. A piece without a move, such as the rook on a1 in the initial position, gets no bit, not
// even free.
INSTANTIATE_TEST_SUITE_P(
    PinsAndSkewers, Pins,
    testing::Values(
        PinCase{"KnightBeforeItsKing", "k3r3/8/8/8/8/8/4N3/4K3 w - - 0 1", "e2", boardattr::kPinned, "e8", "e1"},
        PinCase{"RookPinnedOnItsFileKeepsAFreeMove", "k3r3/8/8/8/8/8/4R3/4K3 w - - 0 1", "e2",
                boardattr::kPinned | boardattr::kFree, "e8", "e1"},
        PinCase{"QueenBeforeAnUndefendedRook", "k2r4/8/8/3q4/8/8/8/3RK3 b - - 0 1", "d5",
                boardattr::kSkewered | boardattr::kFree, "d1", "d8"},
        PinCase{"InitialPositionKnightIsFree", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "g1",
                boardattr::kFree, nullptr, nullptr},
        PinCase{"PieceWithoutMovesHasNoBits", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "a1", 0,
                nullptr, nullptr}),
    [](const testing::TestParamInfo<PinCase>& info) { return std::string(info.param.name); });

// The knight on a8 is attacked by the king on b7 and can jump to b6 or c7 alone. The king covers
// both, and the a7 pawn covers b6 as well, so no move rescues it. Neither king is in danger, so
// both can carry the saveable bit even though nothing threatens them.
TEST(BoardAttributes, TrappedPieceIsVulnerableWithoutTheSaveableBit) {
  const TestPosition position = positionFromFen("N7/pk6/8/8/8/8/8/6K1 w - - 0 1");
  const BoardAttrType attr = positionAttributes(position);  // the saveable bits of black
  BoardAttrType white;
  // The two sides' saveable bits are computed separately: the prepared table has the bit for black
  // on b7 but not for white on g1. White's bits therefore need a second table and an explicit
  // eCalcTraps call.
  eCalcPositionAttr(position.board, kBlack, white);
  eCalcTraps(position.board, kWhite, white);
  EXPECT_TRUE(white[sq("a8")].flags & boardattr::kVulnerable);
  EXPECT_FALSE(white[sq("a8")].flags & boardattr::kSaveable);
  EXPECT_TRUE(white[sq("g1")].flags & boardattr::kSaveable);
  EXPECT_TRUE(attr[sq("b7")].flags & boardattr::kSaveable);
  EXPECT_FALSE(attr[sq("g1")].flags & boardattr::kSaveable);
}

struct PawnCase {
  const char* name;
  const char* fen;
  const char* square;
  std::uint16_t bit;
  bool expected;
};

class PawnStructure : public testing::TestWithParam<PawnCase> {};

// The three pawn calculators write into one cleared table, and the test then reads a single bit of
// a single square. One body can therefore serve passed, isolated and promotion cases, and bits set
// by the other two do not matter.
TEST_P(PawnStructure, MarksPawns) {
  const PawnCase& c = GetParam();
  const TestPosition position = positionFromFen(c.fen);
  BoardAttrType attr;
  eClearBoardAttr(attr);
  eCalcPassedPawns(position.board, attr);
  eCalcIsolatedPawns(position.board, attr);
  eCalcPromoteThreat(position.board, attr);
  EXPECT_EQ((attr[sq(c.square)].flags & c.bit) != 0, c.expected);
}

// A passed pawn has no enemy pawn ahead on its own or a neighbouring file; one behind or level
// does not count. The exception is a double step just made: with e3 recorded as the en passant
// square, the d4 pawn can still take the e4 pawn, so it is not passed. Isolation looks for a
// friendly pawn on a neighbouring file at whatever rank. A promotion threat needs either a free
// square ahead or something to capture: with e8 blocked, the e7 pawn still threatens through d8.
INSTANTIATE_TEST_SUITE_P(
    Pawns, PawnStructure,
    testing::Values(PawnCase{"Passed", "4k3/8/8/8/3P4/8/8/4K3 w - - 0 1", "d4", boardattr::kPassed, true},
                    PawnCase{"EnemyPawnOnNeighbourFileAhead", "4k3/2p5/8/8/3P4/8/8/4K3 w - - 0 1", "d4",
                             boardattr::kPassed, false},
                    PawnCase{"EnemyPawnAheadOnTheNeighbourFileForBlack", "4k3/2p5/8/8/3P4/8/8/4K3 w - - 0 1", "c7",
                             boardattr::kPassed, false},
                    PawnCase{"EnemyPawnBehind", "4k3/8/8/8/3P4/8/2p5/4K3 w - - 0 1", "d4", boardattr::kPassed, true},
                    PawnCase{"JustAdvancedBesideEnemyPawn", "4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1", "e4",
                             boardattr::kPassed, false},
                    PawnCase{"SameWithoutTheDoubleStep", "4k3/8/8/8/3pP3/8/8/4K3 b - - 0 1", "e4",
                             boardattr::kPassed, true},
                    PawnCase{"Isolated", "4k3/8/8/8/3P4/8/P7/4K3 w - - 0 1", "a2", boardattr::kIsolated, true},
                    PawnCase{"NeighbourOnAnyRankIsEnough", "4k3/8/8/1P6/8/8/P7/4K3 w - - 0 1", "a2",
                             boardattr::kIsolated, false},
                    PawnCase{"EnemyNeighbourDoesNotCount", "4k3/8/8/1p6/8/8/P7/4K3 w - - 0 1", "a2",
                             boardattr::kIsolated, true},
                    PawnCase{"SeventhRankFreeSquare", "k7/4P3/8/8/8/8/8/K7 w - - 0 1", "e7",
                             boardattr::kPromotionThreat, true},
                    PawnCase{"SeventhRankBlockedCanCapture", "3rk3/4P3/8/8/8/8/8/K7 w - - 0 1", "e7",
                             boardattr::kPromotionThreat, true},
                    PawnCase{"SeventhRankBlocked", "4k3/4P3/8/8/8/8/8/K7 w - - 0 1", "e7",
                             boardattr::kPromotionThreat, false},
                    PawnCase{"BlackSecondRank", "k7/8/8/8/8/8/6p1/K7 b - - 0 1", "g2", boardattr::kPromotionThreat,
                             true}),
    [](const testing::TestParamInfo<PawnCase>& info) { return std::string(info.param.name); });

// Rights alone are not enough for an entry: the castling move must be legal at this moment. Both
// colours are evaluated, although white is on move in the two positions.
TEST(BoardAttributes, CastlingEntriesNeedALegalCastlingMove) {
  BoardAttrType attr;
  eClearBoardAttr(attr);
  eCalcCastleMoveExists(attr, positionFromFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1").board);
  EXPECT_EQ(attr[kCastleEntryWhiteKingSide].flags, 1);
  EXPECT_EQ(attr[kCastleEntryWhiteQueenSide].flags, 1);
  EXPECT_EQ(attr[kCastleEntryBlackKingSide].flags, 1);
  EXPECT_EQ(attr[kCastleEntryBlackQueenSide].flags, 1);
  // The black rook on f8 covers f1 and blocks the black king's side.
  eCalcCastleMoveExists(attr, positionFromFen("r3kr2/8/8/8/8/B7/8/R3K2R w KQq - 0 1").board);
  // The table still holds the four ones of the first call, so the zeros here also prove that the
  // calculation resets entries and does not merely set them.
  EXPECT_EQ(attr[kCastleEntryWhiteKingSide].flags, 0);
  EXPECT_EQ(attr[kCastleEntryWhiteQueenSide].flags, 1);
  EXPECT_EQ(attr[kCastleEntryBlackKingSide].flags, 0);
  EXPECT_EQ(attr[kCastleEntryBlackQueenSide].flags, 1);
}

// The colour to test is passed separately from the side on move. In the first position the king's
// own pawns on f7, g7 and h7 close its escape from the rook on a8. In the second the queen on b6
// covers a7, b7 and b8 without giving check. White, asked about the same position, has moves and
// is neither mated nor stalemated.
TEST(BoardAttributes, MateAndStalemate) {
  const Board88Type mated = positionFromFen("R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1").board;
  EXPECT_EQ(eColorIsMated(mated, kBlack), 1);
  EXPECT_EQ(eColorIsStaleMated(mated, kBlack), 0);
  const Board88Type stalemated = positionFromFen("k7/8/1Q6/8/8/8/8/K7 b - - 0 1").board;
  EXPECT_EQ(eColorIsMated(stalemated, kBlack), 0);
  EXPECT_EQ(eColorIsStaleMated(stalemated, kBlack), 1);
  EXPECT_EQ(eColorIsMated(stalemated, kWhite), 0);
  EXPECT_EQ(eColorIsStaleMated(stalemated, kWhite), 0);
}

TEST(BoardAttributes, PartialClearKeepsOtherBitsAndTheCastlingEntries) {
  BoardAttrType attr;
  eClearBoardAttr(attr);
  attr[sq("e4")].flags = boardattr::kSaveable | boardattr::kPassed;
  attr[kCastleEntryWhiteKingSide].flags = 1;
  // The mask includes 1, the very value stored in the castling entry, yet that entry has to
  // survive. Partial clearing is thus confined to real board squares and removes the masked bits
  // alone, leaving the passed bit on e4.
  eClearPartialBoardAttr(attr, boardattr::kSaveable | 1);
  EXPECT_EQ(attr[sq("e4")].flags, boardattr::kPassed);
  EXPECT_EQ(attr[kCastleEntryWhiteKingSide].flags, 1);
}

// Mate ends the calculation early, so apart from mates the record must equal the template byte for
// byte. The expected record is built with memcpy for the same reason as in moveAttributes.
TEST(MoveAttributes, MateFillsOnlyTheMateFields) {
  const MoveAttrResult result = moveAttributes("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "a1a8");
  MoveAttrType expected;
  std::memcpy(&expected, &ZeroMoveAttr, sizeof expected);
  expected.mates = 1;
  EXPECT_EQ(std::memcmp(&result.attr, &expected, sizeof expected), 0);
  // The returned table is never initialized by the helper, so the calculation itself must clear it
  // even when it stops at mate.
  BoardAttrType cleared;
  eClearBoardAttr(cleared);
  EXPECT_EQ(std::memcmp(&result.after, &cleared, sizeof cleared), 0);
}

// The bishop on c6 checks the king on h1 along the long diagonal. The knight takes it and at the
// same time opens the eighth rank for the rook on h8, which mates. The threat list stays empty,
// although the king is attacked, because mate stops the calculation before threats are listed.
TEST(MoveAttributes, CheckAnsweredByMate) {
  const MoveAttrResult result = moveAttributes("k2N3R/pp6/2b5/8/8/8/8/7K w - - 0 1", "d8c6");
  EXPECT_EQ(result.attr.mates, 1);
  EXPECT_EQ(result.attr.checkAnsweredByCheck, 1);
  EXPECT_EQ(result.attr.threatCount, 0);
}

TEST(MoveAttributes, StalemateEndsTheCalculation) {
  const MoveAttrResult result = moveAttributes("k7/8/8/8/8/8/8/KQ6 w - - 0 1", "b1b6");
  EXPECT_EQ(result.attr.stalemates, 1);
  EXPECT_EQ(result.attr.mates, 0);
  // 255 is the template's mark for no square, so this field was left untouched.
  EXPECT_EQ(result.attr.blockadedPawn, 255);
}

// The expectation is a function rather than a value, since cases look at different fields and
// often at several of them.
struct MoveCase {
  const char* name;
  const char* fen;
  const char* move;
  std::function<void(const MoveAttrType&)> check;
};

class MoveAttributeCases : public testing::TestWithParam<MoveCase> {};

TEST_P(MoveAttributeCases, RecordWhatTheMoveChanged) {
  const MoveCase& c = GetParam();
  // The result is a temporary, but it lives until the end of this full expression, so the check
  // may hold a reference to its attr member.
  GetParam().check(moveAttributes(c.fen, c.move).attr);
}

using Names = std::vector<std::string>;

// Lists in the record are parallel arrays sharing one count, so the nth entries belong together:
// for a pin, the piece, the piece pinning it and the piece behind it. Where a list is expected to
// have two entries, the braces are wrapped in parentheses; otherwise the preprocessor would split
// the macro argument at the comma.
INSTANTIATE_TEST_SUITE_P(
    Moves, MoveAttributeCases,
    testing::Values(
        MoveCase{"QuietMoveThreatensMate", "6k1/5ppp/8/8/8/P7/R7/6K1 w - - 0 1", "a2e2",
                 [](const MoveAttrType& a) {
                   // The rook move gives no check, but from e2 it could mate on e8 next, because
                   // the black king is shut in by its own pawns. The follow-up move is recorded
                   // with its mate flag.
                   EXPECT_EQ(a.threatensMate, 1);
                   EXPECT_EQ(coordinateText(a.matingMove), "e2e8");
                   EXPECT_TRUE(a.matingMove.flags & moveflags::kMate);
                 }},
        MoveCase{"RookTakesTheOnlyOpenFile", "4k3/ppp1pppp/8/8/8/8/PPP1PPPP/R3K3 w - - 0 1", "a1d1",
                 [](const MoveAttrType& a) { EXPECT_EQ(a.takesOnlyOpenFile, 1); }},
        MoveCase{"TwoOpenFiles", "4k3/pp2pppp/8/8/8/8/PP2PPPP/R3K3 w - - 0 1", "a1d1",
                 [](const MoveAttrType& a) { EXPECT_EQ(a.takesOnlyOpenFile, 0); }},
        MoveCase{"EscapeToDefendedSquare", "4k3/8/8/1n1p4/4N3/8/1P6/4K3 w - - 0 1", "e4c3",
                 [](const MoveAttrType& a) {
                   // The d5 pawn attacks the knight on e4. On c3 the knight from b5 can still take
                   // it, but the b2 pawn recaptures for an even trade, so it counts as defended
                   // and does not hang.
                   EXPECT_EQ(a.escapedToDefended, 1);
                   EXPECT_EQ(a.escapedToSafety, 0);
                   EXPECT_EQ(a.hangingCount, 0);
                 }},
        MoveCase{"EscapeToSafety", "4k3/8/8/1n1p4/4N3/8/1P6/4K3 w - - 0 1", "e4g3",
                 [](const MoveAttrType& a) {
                   // Nothing attacks g3, so the same escape counts as safety instead, and the two
                   // fields exclude each other here.
                   EXPECT_EQ(a.escapedToSafety, 1);
                   EXPECT_EQ(a.escapedToDefended, 0);
                 }},
        MoveCase{"DefendingRescues", "4k3/8/5n2/8/4N3/8/3P4/4K3 w - - 0 1", "d2d3",
                 [](const MoveAttrType& a) { EXPECT_EQ(squareNames(a.rescued, a.rescuedCount), Names{"e4"}); }},
        MoveCase{"MovedPieceHangs", "4k3/8/8/8/3p4/8/8/1N2K3 w - - 0 1", "b1c3",
                 [](const MoveAttrType& a) { EXPECT_EQ(squareNames(a.hanging, a.hangingCount), Names{"c3"}); }},
        MoveCase{"MovedPieceFirstThenTheUndefended", "4k3/8/5n2/2p5/4N3/3P4/8/4K3 w - - 0 1", "d3d4",
                 [](const MoveAttrType& a) {
                   // The pawn on d4 can be taken from c5 without a recapture. By leaving d3 it
                   // also gave up guarding e4, where the knight on f6 now attacks the white
                   // knight.
                   EXPECT_EQ(squareNames(a.hanging, a.hangingCount), (Names{"d4", "e4"}));
                 }},
        MoveCase{"PinAgainstTheKing", "4k3/8/2n5/8/8/8/8/4KB2 w - - 0 1", "f1b5",
                 [](const MoveAttrType& a) {
                   // The bishop looks through c6 and d7 at the king on e8. A knight cannot move
                   // along that diagonal, so it has no free move and goes into the full pin list.
                   EXPECT_EQ(squareNames(a.enemyPinned, a.enemyPinnedCount), Names{"c6"});
                   EXPECT_EQ(squareNames(a.enemyPinnedBy, a.enemyPinnedCount), Names{"b5"});
                   EXPECT_EQ(squareNames(a.enemyPinnedShield, a.enemyPinnedCount), Names{"e8"});
                   EXPECT_EQ(a.enemyHalfPinnedCount, 0);
                 }},
        MoveCase{"HalfPinKeepsMovesAlongTheLine", "4k3/4r3/8/8/8/8/8/R5K1 w - - 0 1", "a1e1",
                 [](const MoveAttrType& a) {
                   // The rook on e7 can still move along the e-file towards e1 without exposing
                   // its king. It therefore belongs in the half pin list, and the full pin list
                   // stays empty.
                   EXPECT_EQ(squareNames(a.enemyHalfPinned, a.enemyHalfPinnedCount), Names{"e7"});
                   EXPECT_EQ(squareNames(a.enemyHalfPinnedBy, a.enemyHalfPinnedCount), Names{"e1"});
                   EXPECT_EQ(squareNames(a.enemyHalfPinnedShield, a.enemyHalfPinnedCount), Names{"e8"});
                   EXPECT_EQ(a.enemyPinnedCount, 0);
                 }},
        MoveCase{"Skewer", "k2r4/8/8/3q4/8/8/8/R3K3 w - - 0 1", "a1d1",
                 [](const MoveAttrType& a) {
                   // The queen stands in front of the less valuable rook on d8, the reverse of a
                   // pin's order of values.
                   EXPECT_EQ(squareNames(a.enemySkewered, a.enemySkeweredCount), Names{"d5"});
                   EXPECT_EQ(squareNames(a.enemySkeweredBy, a.enemySkeweredCount), Names{"d1"});
                   EXPECT_EQ(squareNames(a.enemySkeweredShield, a.enemySkeweredCount), Names{"d8"});
                 }},
        MoveCase{"KnightForkOfKingAndRook", "r3k3/8/8/1N6/8/8/8/4K3 w - - 0 1", "b5c7",
                 [](const MoveAttrType& a) {
                   // Targets are distinct pieces, while threatFrom and threatTo have one entry for
                   // each capture. Here two targets with one hit apiece add up to a threatCount of
                   // 2.
                   EXPECT_EQ(squareNames(a.threatTarget, a.threatTargetCount), (Names{"a8", "e8"}));
                   EXPECT_EQ(squareNames(a.threatFrom, a.threatCount), (Names{"c7", "c7"}));
                   EXPECT_EQ(squareNames(a.threatTo, a.threatCount), (Names{"a8", "e8"}));
                   EXPECT_EQ(a.threatTargetHits[0], 1);
                   EXPECT_EQ(a.threatTargetHits[1], 1);
                   EXPECT_EQ(a.discoveredCheck, 0);
                   EXPECT_EQ(a.threatensMate, 0);
                 }},
        MoveCase{"DiscoveredCheck", "4k3/8/8/8/4N3/8/8/4R1K1 w - - 0 1", "e4c5",
                 [](const MoveAttrType& a) {
                   // The knight does not attack e8 from c5; the check comes from the rook on e1,
                   // whose file it has just cleared.
                   EXPECT_EQ(a.discoveredCheck, 1);
                   EXPECT_EQ(squareNames(a.threatTarget, a.threatTargetCount), Names{"e8"});
                 }},
        MoveCase{"TwoCapturesOfOneTarget", "4k3/8/8/3n4/2R5/8/B7/4K3 w - - 0 1", "c4c5",
                 [](const MoveAttrType& a) {
                   // The rook attacks d5 along the fifth rank, and by leaving c4 it also opens the
                   // diagonal from a2. That makes one target but two captures, so the hits are 2
                   // and threatFrom has both pieces.
                   EXPECT_EQ(squareNames(a.threatTarget, a.threatTargetCount), Names{"d5"});
                   EXPECT_EQ(a.threatTargetHits[0], 2);
                   EXPECT_EQ(squareNames(a.threatFrom, a.threatCount), (Names{"c5", "a2"}));
                 }},
        MoveCase{"Fianchetto", "4k3/8/8/8/8/6P1/5P1P/4KB2 w - - 0 1", "f1g2",
                 [](const MoveAttrType& a) { EXPECT_EQ(a.fianchetto, 1); }},
        MoveCase{"KnightToRim", "4k3/8/8/8/8/2N5/8/4K3 w - - 0 1", "c3a4",
                 [](const MoveAttrType& a) {
                   // The a-file is the rim. A knight on b1 also stands at the edge of the board,
                   // but leaving it is expected not to count, as a later case shows.
                   EXPECT_EQ(a.knightToRim, 1);
                   EXPECT_EQ(a.knightLeavesRim, 0);
                 }},
        MoveCase{"KnightLeavesRim", "4k3/8/8/8/8/N7/8/4K3 w - - 0 1", "a3c4",
                 [](const MoveAttrType& a) { EXPECT_EQ(a.knightLeavesRim, 1); }},
        MoveCase{"KnightLeavingItsInitialSquare", "4k3/8/8/8/8/8/8/1N2K3 w - - 0 1", "b1c3",
                 [](const MoveAttrType& a) { EXPECT_EQ(a.knightLeavesRim, 0); }},
        MoveCase{"QueenLeavesCorner", "4k3/8/8/8/8/8/8/Q3K3 w - - 0 1", "a1a2",
                 [](const MoveAttrType& a) {
                   EXPECT_EQ(a.queenLeavesCorner, 1);
                   EXPECT_EQ(a.queenToCorner, 0);
                 }},
        MoveCase{"QueenToCorner", "4k3/8/8/8/3Q4/8/8/4K3 w - - 0 1", "d4a1",
                 [](const MoveAttrType& a) { EXPECT_EQ(a.queenToCorner, 1); }},
        MoveCase{"KingMove", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", "e1e2",
                 [](const MoveAttrType& a) { EXPECT_EQ(a.kingMove, 1); }},
        MoveCase{"BlockadedPawn", "4k3/8/3p4/8/8/4N3/8/4K3 w - - 0 1", "e3d5",
                 [](const MoveAttrType& a) { EXPECT_EQ(squareName(a.blockadedPawn), "d6"); }},
        MoveCase{"CaptureMakesAPassedPawn", "4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", "e4d5",
                 [](const MoveAttrType& a) {
                   // Before the capture the black pawn on d5 stood ahead on the neighbouring file,
                   // so the white pawn becomes passed with this very move. That makes it a new
                   // passed pawn and not an advance of one.
                   EXPECT_EQ(squareNames(a.ownNewPassed, a.ownNewPassedCount), Names{"d5"});
                   EXPECT_EQ(a.passedPawnAdvance, 255);
                 }},
        MoveCase{"PassedPawnAdvances", "4k3/8/8/8/4P3/8/8/4K3 w - - 0 1", "e4e5",
                 [](const MoveAttrType& a) {
                   // This pawn was passed already, so the move is an advance and not a new passed
                   // pawn. On e5 it is still too far from the last rank for a promotion threat.
                   EXPECT_EQ(squareName(a.passedPawnAdvance), "e5");
                   EXPECT_EQ(a.ownNewPassedCount, 0);
                   EXPECT_EQ(a.newPromotionThreat, 255);
                 }},
        MoveCase{"NewPromotionThreat", "k7/8/4P3/8/8/8/8/K7 w - - 0 1", "e6e7",
                 [](const MoveAttrType& a) {
                   // One move can fill both fields: the pawn was already passed on e6, and from e7
                   // it has a free square ahead.
                   EXPECT_EQ(squareName(a.newPromotionThreat), "e7");
                   EXPECT_EQ(squareName(a.passedPawnAdvance), "e7");
                 }},
        MoveCase{"KingBlocksThePromotion", "8/3kP3/8/8/8/8/8/K7 b - - 0 1", "d7e8",
                 [](const MoveAttrType& a) { EXPECT_EQ(squareName(a.promotionThreatRemoved), "e7"); }},
        MoveCase{"CaptureIsolatesAndPasses", "4k3/8/3pp3/2P5/8/8/8/4K3 w - - 0 1", "c5d6",
                 [](const MoveAttrType& a) {
                   // Taking on d6 removes the only neighbour of the e6 pawn. The white pawn
                   // becomes passed because e6 is now level with it and not ahead. It had no
                   // neighbour before the move either, so it is not newly isolated.
                   EXPECT_EQ(squareNames(a.enemyNewIsolated, a.enemyNewIsolatedCount), Names{"e6"});
                   EXPECT_EQ(squareNames(a.ownNewPassed, a.ownNewPassedCount), Names{"d6"});
                   EXPECT_EQ(a.ownNewIsolatedCount, 0);
                 }},
        MoveCase{"CaptureLeavesOwnPawnsIsolated", "4k3/8/8/8/3P4/1p6/2P5/4K3 w - - 0 1", "c2b3",
                 [](const MoveAttrType& a) {
                   // The pawns on c2 and d4 were neighbours. After the capture they stand on the
                   // b- and d-files, so one move isolates both the pawn that moved and the one
                   // that stayed.
                   EXPECT_EQ(squareNames(a.ownNewIsolated, a.ownNewIsolatedCount), (Names{"b3", "d4"}));
                 }},
        MoveCase{"PawnLeavesTheFileAheadOfAnEnemyPawn", "4k3/8/8/3p4/5n2/4P3/8/4K3 w - - 0 1", "e3f4",
                 [](const MoveAttrType& a) {
                   // The pawns on d5 and e3 were holding each other back across neighbouring
                   // files. Moving to the f-file leaves a file between them, so both become
                   // passed.
                   EXPECT_EQ(squareNames(a.enemyNewPassed, a.enemyNewPassedCount), Names{"d5"});
                   EXPECT_EQ(squareNames(a.ownNewPassed, a.ownNewPassedCount), Names{"f4"});
                 }},
        MoveCase{"RookBehindPassedPawn", "4k3/8/8/3P4/8/8/8/R3K3 w - - 0 1", "a1d1",
                 [](const MoveAttrType& a) { EXPECT_EQ(squareName(a.rookBehindPassedPawn), "d5"); }},
        MoveCase{"RookBehindEnemyPassedPawn", "R7/7k/8/8/3p4/8/8/4K3 w - - 0 1", "a8d8",
                 [](const MoveAttrType& a) { EXPECT_EQ(squareName(a.rookBehindPassedPawn), "d4"); }},
        MoveCase{"RookStayingOnItsFile", "4k3/8/8/3P4/8/8/8/3RK3 w - - 0 1", "d1d2",
                 [](const MoveAttrType& a) { EXPECT_EQ(a.rookBehindPassedPawn, 255); }},
        MoveCase{"BishopMoveEnablesCastling", "4k3/8/8/8/8/8/8/4KB1R w K - 0 1", "f1e2",
                 [](const MoveAttrType& a) {
                   // Leaving f1 clears the path between king and rook. The position grants white
                   // the king's side right alone, so the other field stays 0.
                   EXPECT_EQ(a.enablesCastleKingSide, 1);
                   EXPECT_EQ(a.enablesCastleQueenSide, 0);
                 }},
        MoveCase{"BishopPreventsCastling", "4k2r/8/8/8/8/8/8/2B1K3 w k - 0 1", "c1a3",
                 [](const MoveAttrType& a) {
                   // From a3 the bishop covers f8, a square the black king has to cross. Black had
                   // no queen's side right, so there was nothing to prevent there.
                   EXPECT_EQ(a.preventsCastleKingSide, 1);
                   EXPECT_EQ(a.preventsCastleQueenSide, 0);
                 }}),
    [](const testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

TEST(MoveAttributes, ListsKeepSevenEntriesAndSayWhenFull) {
  // The black queen attacks eight undefended white pieces; taking it rescues all.
  const MoveAttrResult result = moveAttributes("3B4/7k/1NP1P3/2PqP3/8/1P1P1P2/8/7K w - - 0 1", "b6d5");
  EXPECT_EQ(result.attr.rescuedCount, 7);
  EXPECT_EQ(result.attr.fullLists, moveattrlist::kRescued);
  // Squares are listed from the eighth rank down and from the a-file on, so the piece that no
  // longer fits is the eighth, the pawn on f3.
  EXPECT_EQ(squareNames(result.attr.rescued, 7), (Names{"d8", "c6", "e6", "c5", "e5", "b3", "d3"}));
}

// Rebuilds the table from scratch on the board after the move and requires the after output to
// match it byte for byte.
TEST(MoveAttributes, AfterHoldsTheNextPositionsAttributes) {
  const TestPosition position = positionFromFen("4k3/8/2n5/8/8/8/8/4KB2 w - - 0 1");
  const MoveAttrResult result = moveAttributes("4k3/8/2n5/8/8/8/8/4KB2 w - - 0 1", "f1b5");
  Board88Type next = position.board;
  CHESSMOVE move = legalMove(position.board, position.side, "f1b5");
  eMakeMove(move, next);
  BoardAttrType expected;
  // White has just moved, so the side passed here is the one no longer on move, whereas the traps
  // are computed for black, who moves next.
  eCalcPositionAttr(next, kWhite, expected);
  eCalcTraps(next, kBlack, expected);
  eCalcCastleMoveExists(expected, next);
  EXPECT_EQ(std::memcmp(&result.after, &expected, sizeof expected), 0);
}

// Unusual material never upsets the calculators.
TEST(MoveAttributes, UnusualPositionsComplete) {
  const char* fens[] = {
      "QQQQQQQQ/8/8/8/3k4/8/8/Q6K w - - 0 1",  // nine queens, the black king in check
      "4k3/8/8/8/8/8/8/4K3 w - - 0 1",           // bare kings
      "rnbqkbnr/8/8/8/8/8/8/RNBQKBNR w KQkq - 0 1",  // no pawns
      "8/8/8/8/8/8/8/8 w - - 0 1",               // nothing at all
  };
  for (const char* fen : fens) {
    SCOPED_TRACE(fen);
    const TestPosition position = positionFromFen(fen);
    const BoardAttrType before = positionAttributes(position);
    CHESSMOVE list[kMoveListCapacity];
    std::uint16_t count = 0;
    std::uint16_t legalCount = 0;
    eGenerateLegalMoves(position.board, list, count, legalCount, position.side, 1);
    // No results are checked; it is enough that the calculation finishes for all generated moves.
    // On the empty board the list has no entries, and just the position attributes are exercised.
    for (int i = 0; i < count; ++i) {
      // A fresh copy of the template for each move keeps counts and squares of the previous one
      // out of the record.
      MoveAttrType attr = ZeroMoveAttr;
      BoardAttrType after;
      eCalcMoveAttr(position.board, list[i], before, after, attr);
    }
  }
}

// Puts pawns on ranks where they have no square ahead, so a scan forward has nowhere to go. The
// pieces are set by hand, and eCharacterizeBoard comes after the last of them so that it sees the
// finished position.
TEST(MoveAttributes, PawnsOnTheEdgeRanksAreHandled) {
  Board88Type board;
  eInitializeBoard(board);
  board[sq("a8")] = kWhite | kPawn;
  board[sq("h1")] = kBlack | kPawn;
  board[sq("b8")] = kBlack | kPawn;
  board[sq("e4")] = kWhite | kKing;
  board[sq("e6")] = kBlack | kKing;
  eCharacterizeBoard(board);
  BoardAttrType attr;
  eCalcPositionAttr(board, kWhite, attr);
  eRefreshAttrForMoves(board, kWhite, attr);
  // Nothing can lie ahead of a white pawn on a8, and the black pawn on b8 is beside it, so it
  // counts as passed.
  EXPECT_TRUE(attr[sq("a8")].flags & boardattr::kPassed);
}

// The callback receives nothing but an int, so its count has to live outside the function.
int cancelCalls = 0;
int countCancelCalls(int argument) {
  EXPECT_EQ(argument, 0);
  ++cancelCalls;
  // A nonzero answer asks for cancellation on each call.
  return 1;
}

TEST(MoveAttributes, CancelCallbackIsAskedButNotObeyed) {
  // Without a callback installed, no cancellation is reported.
  EXPECT_EQ(eEnglishCancelRequested(), 0);
  eEnglishCancelCallback = countCancelCalls;
  cancelCalls = 0;
  const MoveAttrResult result = moveAttributes("4k3/8/2n5/8/8/8/8/4KB2 w - - 0 1", "f1b5");
  // The pointer is global, so it is reset before the checks; otherwise later tests would go on
  // calling the counter.
  eEnglishCancelCallback = nullptr;
  // More than three calls show that the calculation asks repeatedly, and the pin found at the end
  // shows that it still ran to completion although the answer was 1 each time.
  EXPECT_GT(cancelCalls, 3);
  EXPECT_EQ(result.attr.enemyPinnedCount, 1);
}

}  // namespace
