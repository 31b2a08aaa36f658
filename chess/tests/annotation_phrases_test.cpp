/*
 * Compares the texts written for chess moves with exact strings, in which [m a b c] stands for a
 * message and its selectors and brace groups are diagram commands. Parameter tables drive phrase
 * selection, whole-move descriptions, single phrases and bad-move texts; plain tests below them
 * cover line length, cancelling and illegal input. A FEN and coordinate moves become a position
 * and legal moves, which go to a writer that fills the fixture's buffer. Diagram state and the
 * cancel callback are global, so the fixture resets both around its tests.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "annotation_phrases.h"
#include "board_attributes.h"
#include "chess_rules_test_support.h"
#include "diagram_commands.h"
#include "move_notation.h"
#include "move_sentences.h"
#include "text_fixture.h"

using namespace board88;

namespace {

// The phrase messages that are formats, so that the inserted text shows.
constexpr unsigned kFormatMessages[] = {44, 45, 46, 47, 48, 49, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 90, 91, 97};

// The numbers in holding and expected are phrase numbers of the pattern table. The test gathers
// its result by rising index, so expected has to be listed in rising order too.
struct SelectionCase {
  const char* name;
  const PhrasePatternType* pattern;
  int candidates;
  int limit;
  std::vector<int> holding;
  std::vector<int> expected;
};

class PhraseSelection : public testing::TestWithParam<SelectionCase> {};

// Turns the list of facts into a flag array, runs the selection and turns the taken flags back
// into a list, so that a failure prints phrase numbers instead of flags.
TEST_P(PhraseSelection, TakesFactsByTheTable) {
  const SelectionCase& c = GetParam();
  bool holds[kMovePhraseCount] = {};
  // Left unset on purpose of the check: the loop below reads the first c.candidates entries, so
  // eSelectPhrases has to write all of those, even when the limit is 0.
  bool taken[kMovePhraseCount];
  for (int fact : c.holding) holds[fact] = true;
  const int count = eSelectPhrases(c.pattern, c.candidates, c.limit, holds, taken);
  std::vector<int> chosen;
  for (int i = 0; i < c.candidates; ++i)
    if (taken[i]) chosen.push_back(i);
  EXPECT_EQ(chosen, c.expected);
  // The returned count has to agree with the flags, since a caller may rely on either one.
  EXPECT_EQ(count, static_cast<int>(c.expected.size()));
}

// A limit of 99 is above the length of every fact list here, so the table's own rules decide. With
// limit 2 the facts 4, 5 and 9 give 4 and 5, and with limit 0 the fact 4 gives nothing.
INSTANTIATE_TEST_SUITE_P(
    Tables, PhraseSelection,
    testing::Values(
        SelectionCase{"MateEndsTheList", PhrasePattern, kMovePhraseCount, 99, {0, 10, 14}, {0}},
        SelectionCase{"StalemateEndsTheList", PhrasePattern, kMovePhraseCount, 99, {1, 3}, {1}},
        SelectionCase{"EscapeFirstThenThreat", PhrasePattern, kMovePhraseCount, 99, {2, 10}, {2, 10}},
        SelectionCase{"KnightLeavingTheRimOnlyFirst", PhrasePattern, kMovePhraseCount, 99, {10, 22}, {10}},
        SelectionCase{"KnightLeavingTheRimAlone", PhrasePattern, kMovePhraseCount, 99, {22}, {22}},
        SelectionCase{"QueenBeforeKnight", PhrasePattern, kMovePhraseCount, 99, {21, 22}, {21}},
        SelectionCase{"AllBadMoveFaults", Phrase4Pattern, kBadMovePhraseCount, 99, {0, 3, 6}, {0, 3, 6}},
        SelectionCase{"LimitStopsTheList", PhrasePattern, kMovePhraseCount, 2, {4, 5, 9}, {4, 5}},
        SelectionCase{"NoLimitNoPhrase", PhrasePattern, kMovePhraseCount, 0, {4}, {}}),
    [](const testing::TestParamInfo<SelectionCase>& info) { return std::string(info.param.name); });

// Lines given as coordinate texts from a FEN position.
struct Line {
  // The position is declared before the moves because members are initialised in that order, and
  // the moves are worked out from the position.
  TestPosition position;
  std::vector<CHESSMOVE> moves;

  // The texts are resolved as legal moves one after another, so a test that needs an illegal move
  // has to add it to moves afterwards.
  Line(const char* fen, const std::vector<std::string>& texts)
      : position(positionFromFen(fen)), moves(legalLine(position, texts)) {}
};

class AnnotationPhrases : public testing::Test {
 protected:
  // The messages listed above get format texts, which is why expected strings show inserted parts
  // between < and >. The diagram reset keeps a board left by an earlier test out of the first
  // text.
  AnnotationPhrases() {
    for (unsigned id : kFormatMessages) texts.setFormat(id);
    eDiagramResetState();
  }
  ~AnnotationPhrases() override {
    eDiagramResetState();
    // A test that installs a callback does not remove it. Left in place, it would make the writers
    // of later tests return empty texts.
    eEnglishCancelCallback = nullptr;
  }

  // The move count goes in as the length of the line and comes back as the number of moves the
  // writer accepted, which count receives if it is given. The result is a copy, so a second call
  // may reuse the buffer.
  std::string describe(const Line& line, int mode, int diagrams, int firstOnly, int* count = nullptr) {
    std::uint16_t described = static_cast<std::uint16_t>(line.moves.size());
    eAnnotatedHistoryStr(line.position.board, line.moves.data(), described, mode, diagrams, firstOnly,
                         kShortAlgebraic, out, sizeof out);
    if (count) *count = described;
    return out;
  }
  // Resolves the move through legalMove, so it serves legal moves. The tests of illegal ones build
  // a CHESSMOVE by hand and call the writer directly.
  std::string badMove(const char* fen, const char* move) {
    const TestPosition position = positionFromFen(fen);
    return eAnnotatedBadMoveStr(position.board, legalMove(position.board, position.side, move), out, sizeof out);
  }

  FixtureTexts texts;
  char out[5000];
};

struct DescriptionCase {
  const char* name;
  const char* fen;
  const char* move;
  int mode;
  int diagrams;
  const char* expected;
};

// The fixture is already a testing::Test, so the parameter comes in through WithParamInterface.
// TestWithParam would bring in a second Test base.
class MoveDescriptions : public AnnotationPhrases, public testing::WithParamInterface<DescriptionCase> {};

TEST_P(MoveDescriptions, NameTheSelectedFacts) {
  const DescriptionCase& c = GetParam();
  // A line of one move with firstOnly off, so the expected string is the complete text, opening
  // pause and closing commands included.
  EXPECT_EQ(describe(Line(c.fen, {c.move}), c.mode, c.diagrams, 0), c.expected);
}

// The two fork cases play the same b5c7 from the same position. Mode 3 without diagrams gives the
// fork phrase alone; mode 2 with diagrams adds {S:b5c7} and a leading message 57, and the fork's
// last selector changes from 121 to 221.
INSTANTIATE_TEST_SUITE_P(
    Moves, MoveDescriptions,
    testing::Values(
        // The mate: arrows from the controlling piece to the king and its
        // free neighbours, then the message and three delays; nothing else.
        DescriptionCase{"BackRankMate", "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "a1a8", 3, 0,
                        "{W:Delay200}{A:Wa8g8}{H:g8}{H:h8}{A:Wa8h8}{H:f8}{A:Wa8f8}[m 41 32 12]"
                        "{D:250}{D:250}{D:250}.{C}{R}"},
        DescriptionCase{"ForkInAnAnnotation", "r3k3/8/8/1N6/8/8/8/4K3 w - - 0 1", "b5c7", 3, 0,
                        "{W:Delay200}[m 61 34 121 <{A:Wc7a8}{G:BRa8}[m 25 2 1] [m 34 5 0] "
                        "{A:Wc7e8}{G:BKe8}[m 25 0 1]>].{O}{R}"},
        DescriptionCase{"ForkSpokenToThePlayer", "r3k3/8/8/1N6/8/8/8/4K3 w - - 0 1", "b5c7", 2, 1,
                        "{S:b5c7}{W:Delay200}[m 57 0 4 <[m 33 0 0] [m 105 18 8]>], [m 35 10 0] "
                        "[m 61 34 221 <{A:Wc7a8}{G:BRa8}[m 25 2 1] [m 34 5 0] {A:Wc7e8}{G:BKe8}[m 25 0 1]>]."
                        "{O}{R}"},
        DescriptionCase{"EscapeToSafety", "4k3/8/8/1n1p4/4N3/8/1P6/4K3 w - - 0 1", "e4g3", 3, 0,
                        "{W:Delay200}[m 51 4 12]."},
        // The ghost shows the pawn where it stands after the move.
        DescriptionCase{"PassedPawnAdvances", "4k3/8/8/8/4P3/8/8/4K3 w - - 0 1", "e4e5", 3, 0,
                        "{W:Delay200}[m 70 0 12]{G:WPe5}.{O}"},
        DescriptionCase{"PromotionThreatNotAdvance", "k7/8/4P3/8/8/8/8/K7 w - - 0 1", "e6e7", 3, 0,
                        "{W:Delay200}[m 90 0 12 <{G:WPe7}[m 105 20 1]>].{O}"},
        // A captured pawn that threatened to promote is shown as it stood.
        DescriptionCase{"CapturedPromotionThreat", "k7/8/8/8/8/8/R3p3/7K w - - 0 1", "a2e2", 3, 0,
                        "{W:Delay200}[m 91 0 12 <{G:BPe2}[m 105 100 1]>].{O}"},
        DescriptionCase{"OnlyLegalMove", "7k/8/8/8/8/8/6q1/7K w - - 0 1", "h1g2", 3, 0, "{W:Delay200}[m 135 0 0]."}),
    [](const testing::TestParamInfo<DescriptionCase>& info) { return std::string(info.param.name); });

// The phrase number is passed straight to GeneratePhrase, so a case tests the wording of one
// phrase without the selection deciding whether it would be used.
struct PhraseCase {
  const char* name;
  int phrase;
  const char* fen;
  const char* move;
  int mode;
  int ownMove;
  const char* expected;
};

class SinglePhrases : public AnnotationPhrases, public testing::WithParamInterface<PhraseCase> {};

// Each phrase as the last of a spoken sentence.
TEST_P(SinglePhrases, SelectorsAndDiagrams) {
  const PhraseCase& c = GetParam();
  const TestPosition position = positionFromFen(c.fen);
  const std::vector<CHESSMOVE> list = legalMoves(position.board, position.side);
  // GeneratePhrase takes the move as an index into the list of legal moves. The search below
  // relies on the table's move being in that list, so a new case needs a move that is legal in its
  // FEN.
  int index = 0;
  while (coordinateText(list[static_cast<std::size_t>(index)]) != c.move) ++index;
  BoardAttrType before;
  BoardAttrType after;
  // The order matters: before is filled for the position, then refreshed for its moves, and then
  // handed to eCalcMoveAttr together with the move. The attributes in attr start from zero.
  eCalcPositionAttr(position.board, position.side, before);
  eRefreshAttrForMoves(position.board, position.side, before);
  MoveAttrType attr = ZeroMoveAttr;
  eCalcMoveAttr(position.board, list[static_cast<std::size_t>(index)], before, after, attr);
  std::uint8_t moverHistogram[6];
  std::uint8_t opponentHistogram[6];
  // Both counts are taken on the board before the move, so a piece captured by the move is still
  // in the opponent's histogram.
  eGenBoardHistogram(position.board, position.side, moverHistogram);
  eGenBoardHistogram(position.board, position.side ^ kColourMask, opponentHistogram);
  EXPECT_STREQ(GeneratePhrase(c.phrase, position.board, list.data(), index, attr, moverHistogram, opponentHistogram,
                              c.ownMove, c.mode, 1, 0, kSpokenStyle, out, sizeof out),
               c.expected);
}

// In TwoAttackersOfOneTarget the rook goes from c4 to c5 and attacks d5 along the rank, while
// leaving c4 opens the diagonal a2-b3-c4-d5 for the bishop. The text therefore has arrows from c5
// and from a2, but names the knight once.
INSTANTIATE_TEST_SUITE_P(
    Phrases, SinglePhrases,
    testing::Values(
        PhraseCase{"MateThreat", 3, "6k1/5ppp/8/8/8/P7/R7/6K1 w - - 0 1", "a2e2", 2, 1,
                   "[m 64 0 22 <{A:We2e8}{G:WRe8}{W:Delay150}[m 20 2 1] [m 33 0 0] [m 105 4 9]{W:Delay150}>]"},
        PhraseCase{"Pin", 5, "4k3/8/2n5/8/8/8/8/4KB2 w - - 0 1", "f1b5", 3, 1,
                   "[m 44 32 22 <{H:c6}{A:Wb5e8}[m 25 4 1]>]"},
        PhraseCase{"HalfPinByTheOpponent", 6, "4k3/4r3/8/8/8/8/8/R5K1 w - - 0 1", "a1e1", 2, 0,
                   "[m 45 0 22 <{H:e7}{A:We1e8}[m 23 2 1]>]"},
        PhraseCase{"Skewer", 7, "k2r4/8/8/3q4/8/8/8/R3K3 w - - 0 1", "a1d1", 3, 1,
                   "[m 46 32 22 <{H:d5}{A:Wd1d8}[m 25 1 1]>]"},
        PhraseCase{"RescueByThePlayer", 9, "4k3/8/5n2/8/4N3/8/3P4/4K3 w - - 0 1", "d2d3", 2, 1,
                   "[m 62 0 22 <{G:WNe4}[m 23 4 1]>]"},
        PhraseCase{"Blockade", 11, "4k3/8/3p4/8/8/4N3/8/4K3 w - - 0 1", "e3d5", 3, 1,
                   "[m 65 32 22 <{G:BPd6}[m 25 5 1]>]"},
        PhraseCase{"NewPassedPawnWhereItStands", 14, "4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", "e4d5", 3, 1,
                   "[m 66 1 22 <{G:WPd5}{H:d8d7d6d5}[m 105 51 1]>]"},
        PhraseCase{"IsolatedEnemyPawnWithItsSquare", 15, "4k3/8/3pp3/2P5/8/8/8/4K3 w - - 0 1", "c5d6", 3, 1,
                   "[m 49 32 22 <{G:BPe6}[m 25 5 1] [m 32 0 1] [m 105 36 1]>]"},
        PhraseCase{"RookBehindPassedPawn", 16, "4k3/8/8/3P4/8/8/8/R3K3 w - - 0 1", "a1d1", 3, 1,
                   "[m 97 2 21 <[m 32 0 1] {G:WPd5}{H:d8d7d6d5d4d3d2d1}[m 105 51 2]>]"},
        PhraseCase{"OnlyOpenFile", 18, "4k3/ppp1pppp/8/8/8/8/PPP1PPPP/R3K3 w - - 0 1", "a1d1", 3, 1,
                   "{H:d8d7d6d5d4d3d2d1}[m 94 0 22]"},
        PhraseCase{"EnablesCastling", 19, "4k3/8/8/8/8/8/8/4KB1R w K - 0 1", "f1e2", 3, 1, "[m 68 1 22]"},
        PhraseCase{"PreventsCastling", 20, "4k2r/8/8/8/8/8/8/2B1K3 w k - 0 1", "c1a3", 3, 1, "[m 69 1 22]"},
        PhraseCase{"QueenLeavesCorner", 21, "4k3/8/8/8/8/8/8/Q3K3 w - - 0 1", "a1a2", 3, 1, "[m 93 0 22]"},
        PhraseCase{"DiscoveredCheckThreat", 10, "4k3/8/8/8/4N3/8/8/4R1K1 w - - 0 1", "e4c5", 3, 1,
                   "{A:We1e8}{G:BKe8}[m 39 33 22]"},
        PhraseCase{"Stalemate", 1, "7k/8/8/8/8/8/8/K4Q2 w - - 0 1", "f1f7", 3, 1, "[m 43 0 2]"},
        PhraseCase{"Trap", 4, "7n/8/4P3/7P/8/k7/8/3QK3 w - - 0 1", "d1d8", 3, 1, "[m 48 32 22 <{G:BNh8}[m 25 4 1]>]"},
        PhraseCase{"UnpinSpokenToThePlayer", 8, "4k3/8/8/8/8/2b5/3N4/4K3 w - - 0 1", "e1f2", 2, 1, "[m 47 0 22 <{G:WNd2}[m 23 4 1]>]"},
        PhraseCase{"KnightLeavesRim", 22, "4k3/8/8/8/8/8/8/N3K3 w - - 0 1", "a1b3", 3, 1, "[m 92 0 22]"},
        PhraseCase{"TwoAttackersOfOneTarget", 10, "4k3/8/8/3n4/2R5/8/B7/4K3 w - - 0 1", "c4c5", 2, 0,
                   "[m 61 1 222 <{A:Wc5d5}{G:BNd5}{A:Wa2d5}{G:BNd5}[m 23 4 1]>]"}),
    [](const testing::TestParamInfo<PhraseCase>& info) { return std::string(info.param.name); });

// Three moves go in, and the count comes back as 2 because the third cannot be played.
TEST_F(AnnotationPhrases, IllegalMoveCutsTheLine) {
  Line line("4k3/8/8/8/8/8/8/4K2R w K - 0 1", {"h1h2", "e8d8"});
  line.moves.push_back(line.moves[0]);  // h1h2 again: the rook is no longer on h1
  int count = 0;
  describe(line, 3, 0, 0, &count);
  EXPECT_EQ(count, 2);
}

// The knight takes the last pawn on c3, which leaves king and knight against king. The two moves
// after it are legal but are not described.
TEST_F(AnnotationPhrases, InsufficientMaterialEndsTheLineWithTheMove) {
  const Line line("4k3/8/8/8/8/2p5/8/1N2K3 w - - 0 1", {"b1c3", "e8e7", "c3d5"});
  int count = 0;
  const std::string text = describe(line, 3, 0, 0, &count);
  EXPECT_EQ(count, 1);
  // The search starts at 1 to pass over the pause that opens the first move's text. Another one
  // further on would mean that a second move was written.
  EXPECT_EQ(text.find("{W:Delay200}", 1), std::string::npos) << "one move described: " << text;
}

TEST_F(AnnotationPhrases, FirstMoveOfAMatingLineShowsTheWholeLine) {
  const Line line("7k/8/6K1/8/8/8/8/R7 w - - 0 1", {"a1a7", "h8g8", "a7a8"});
  char expected[2000];
  // The expected text is made by the line writer itself, so this test checks that describe uses
  // that writer and what it puts around the result, not the details of the line.
  eDiagrammedMoveHistoryStr(line.position.board, line.moves.data(), 3, 0, 0, kWhite, kShortAlgebraic, 0, 1, expected,
                            sizeof expected);
  // Writing the line can leave diagram state behind. The reset lets describe start from the same
  // state as the expected text did.
  eDiagramResetState();
  // A sentence of its own, with a verb and its full stop.
  EXPECT_EQ(describe(line, 2, 1, 1), std::string("[m 136 2 0]") + expected + ".");
  // The same line without its mating move is described by its first move.
  const Line shorter("7k/8/6K1/8/8/8/8/R7 w - - 0 1", {"a1a7", "h8g8"});
  int count = 0;
  const std::string first = describe(shorter, 2, 1, 1, &count);
  // rfind with position 0 matches at the start or not at all, so this is a prefix test.
  EXPECT_EQ(first.rfind("{S:a1a7}{W:Delay200}", 0), 0u) << first;
  EXPECT_EQ(count, 2);
}

// The space between two moves stands directly after the full stop, ahead of the {O} that closes
// the first move's diagram, and none is left at the end of the text.
TEST_F(AnnotationPhrases, LinesOfSeveralMovesAreSpaced) {
  const Line line("4k3/8/8/8/4P3/8/8/4K3 w - - 0 1", {"e4e5", "e8d7", "e5e6"});
  const std::string text = describe(line, 3, 0, 0);
  EXPECT_EQ(text.rfind("{W:Delay200}[m 70 0 12]{G:WPe5}. {O}{W:Delay200}", 0), 0u) << text;
  EXPECT_NE(text.back(), ' ');
}

// A nonzero answer asks the writers to stop.
int cancelAlways(int) { return 1; }

// Both moves give a text in the tables of this file, as a fork and as a hanging knight, so the
// empty strings come from the callback. A stopped writer returns nothing rather than half a
// sentence.
TEST_F(AnnotationPhrases, CancellationStopsTheWriters) {
  eEnglishCancelCallback = cancelAlways;
  EXPECT_EQ(describe(Line("r3k3/8/8/1N6/8/8/8/4K3 w - - 0 1", {"b5c7"}), 3, 0, 0), "");
  EXPECT_EQ(badMove("4k3/8/8/8/3p4/8/8/1N2K3 w - - 0 1", "b1c3"), "");
}

// Number 23 follows 22, the highest phrase in the cases above, and must give an empty string.
TEST_F(AnnotationPhrases, PhraseOutsideTheTableWritesNothing) {
  const TestPosition position = positionFromFen("4k3/8/8/8/4P3/8/8/4K3 w - - 0 1");
  const CHESSMOVE move = legalMove(position.board, position.side, "e4e5");
  MoveAttrType attr = ZeroMoveAttr;
  std::uint8_t histogram[6] = {1, 0, 0, 0, 0, 1};
  EXPECT_STREQ(GeneratePhrase(23, position.board, &move, 0, attr, histogram, histogram, 1, 3, 1, 0, 1, out, sizeof out),
               "");
  // The stored text starts in lower case. The second call sets the argument before the style to 1,
  // and the phrase comes back with a capital. The move is a pawn's and attr is all zero, so
  // GeneratePhrase does not check that the fact holds; that is the work of the selection.
  texts.set(92, 0, 12, "leaves the rim");
  EXPECT_STREQ(GeneratePhrase(22, position.board, &move, 0, attr, histogram, histogram, 1, 3, 1, 1, 1, out, sizeof out),
               "Leaves the rim");
}

// An empty expected text means that the move has no fault to report. The others end in a full stop
// and a space.
struct BadMoveCase {
  const char* name;
  const char* fen;
  const char* move;
  const char* expected;
};

class BadMoves : public AnnotationPhrases, public testing::WithParamInterface<BadMoveCase> {};

TEST_P(BadMoves, SayWhatIsWrong) {
  EXPECT_EQ(badMove(GetParam().fen, GetParam().move), GetParam().expected);
}

// After e6f5 no black pawn on the c, d or e file can stop the pawn on d4, so its path d8 to d4 is
// shown. After e3f4 the black pawn on d5 is free in the same way, with the path d5 to d1. Both
// paths are listed from the higher rank down.
INSTANTIATE_TEST_SUITE_P(
    Moves, BadMoves,
    testing::Values(
        BadMoveCase{"PieceLeftHanging", "4k3/8/8/8/3p4/8/8/1N2K3 w - - 0 1", "b1c3",
                    "[m 63 2 0 <{G:WNc3}[m 21 4 2]>]. "},
        BadMoveCase{"HangingAndToTheRim", "4k3/8/8/1p6/8/2N5/8/4K3 w - - 0 1", "c3a4",
                    "[m 63 1 0 <{G:WNa4}[m 21 4 1]>] [m 34 12 0] [m 95 0 0]. "},
        // The path of a white passed pawn runs toward the eighth rank.
        BadMoveCase{"WhitePawnLetPass", "4k3/8/4p3/5N2/3P4/8/8/4K3 b - - 0 1", "e6f5",
                    "[m 67 1 12 <{G:WPd4}{H:d8d7d6d5d4}[m 105 67 1]>]. "},
        BadMoveCase{"BlackPawnLetPass", "4k3/8/8/3p4/5n2/4P3/8/4K3 w - - 0 1", "e3f4",
                    "[m 67 1 12 <{G:BPd5}{H:d5d4d3d2d1}[m 105 51 1]>]. "},
        BadMoveCase{"NothingWrong", "4k3/8/8/8/8/8/8/1N2K3 w - - 0 1", "b1c3", ""}),
    [](const testing::TestParamInfo<BadMoveCase>& info) { return std::string(info.param.name); });

TEST_F(AnnotationPhrases, IllegalBadMoveWritesNothing) {
  const TestPosition position = positionFromFen("k3r3/8/8/8/8/8/4N3/4K3 w - - 0 1");
  // The knight on e2 shields its king from the rook on e8. The move follows the knight's pattern
  // but is illegal, so it is built from its two squares alone.
  CHESSMOVE pinned{};
  pinned.from = static_cast<std::uint8_t>(squareFromName("e2"));
  pinned.to = static_cast<std::uint8_t>(squareFromName("c3"));
  EXPECT_STREQ(eAnnotatedBadMoveStr(position.board, pinned, out, sizeof out), "");
  // No piece stands on d4, so this move fails before any question of check arises.
  CHESSMOVE empty{};
  empty.from = static_cast<std::uint8_t>(squareFromName("d4"));
  empty.to = static_cast<std::uint8_t>(squareFromName("d5"));
  EXPECT_STREQ(eAnnotatedBadMoveStr(position.board, empty, out, sizeof out), "");
}

TEST_F(AnnotationPhrases, LegalLineLength) {
  const Line line("4k3/8/8/8/8/8/8/4K2R w K - 0 1", {"h1h2", "e8d8", "h2h8"});
  EXPECT_EQ(eLegalLineLength(line.position.board, kWhite, line.moves.data(), 3), 3);
  // The first move belongs to white's rook, so with black to move not even one move of the line is
  // legal.
  EXPECT_EQ(eLegalLineLength(line.position.board, kBlack, line.moves.data(), 3), 0);
  std::vector<CHESSMOVE> broken = line.moves;
  // The rook left h1 with the first move, so h1h2 cannot be played again and the length stops at
  // 2.
  broken[2] = broken[0];
  EXPECT_EQ(eLegalLineLength(line.position.board, kWhite, broken.data(), 3), 2);
}

}  // namespace
