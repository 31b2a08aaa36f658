/*
 * Checks the text that eBoardSummaryStr writes about a line of moves, and the table of conditions
 * that decides which phrases may appear in it. The fixture turns a FEN and move texts into a board
 * and a move list, calls the function with a set of options, and returns the text with or without
 * its diagram commands. Stalemate and mate are settled first and stand alone; otherwise the valid
 * phrases follow in order, with an optional closing remark. The parameterised half skips boards
 * and moves: it fills the evaluations by hand and asks IsPhrase2Valid about one phrase number at a
 * time.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chess_rules_test_support.h"
#include "diagram_commands.h"
#include "position_summaries.h"
#include "text_fixture.h"

using namespace board88;

namespace {

// The capture of a rook by a promoting pawn, then of a pawn: five summary
// phrases apply (material, promotion, mobility, pawns, king pressure).
constexpr const char* kFivePhrasesFen = "r3k3/1P3ppp/8/8/8/8/P7/4K2R w K - 0 1";
// White's two moves surround a black king move, so the summary compares the start with the
// position after three plies: white has won a rook and a pawn and turned a pawn into a queen.
const std::vector<std::string> kFivePhrasesLine = {"b7a8q", "e8e7", "h1h7"};

// Holds the message texts and the output buffer for one test. Diagram overlays are reset on the
// way in and out, because the list of active ones outlives both a call and a test.
class PositionSummaries : public testing::Test {
 protected:
  PositionSummaries() {
    // These messages get a format so that their arguments show between angle brackets. The others
    // print as a bare triple, such as [m 37 1 0].
    for (unsigned id : {52u, 53u, 56u, 78u, 79u, 100u, 101u, 102u, 103u}) texts.setFormat(id);
    eDiagramResetState();
  }
  ~PositionSummaries() override { eDiagramResetState(); }

  // Options of eBoardSummaryStr with the defaults used here: intro words on, room for 99 phrases,
  // phrases 0 to 10 and a closing remark. Tests name only the options they change.
  struct Settings {
    int mode = 3;
    int intro = 1;
    int most = 99;
    int first = 0;
    int last = 10;
    int closing = 1;
  };

  // side is the side whose view the summary takes, not the side to move: white's mate in one
  // summarised for kBlack uses message 79 instead of 78. The text is returned as a string of its
  // own, so a later call that reuses out does not alter it.
  std::string summary(const char* fen, const std::vector<std::string>& line, std::uint8_t side, Settings s) {
    const TestPosition position = positionFromFen(fen);
    const std::vector<CHESSMOVE> moves = legalLine(position, line);
    return eBoardSummaryStr(position.board, moves.data(), static_cast<int>(moves.size()), side, s.mode, s.intro,
                            static_cast<std::int16_t>(s.most), s.first, s.last, s.closing, out, sizeof out);
  }
  // The text without its diagram commands.
  std::string words(const char* fen, const std::vector<std::string>& line, std::uint8_t side, Settings s) {
    std::string text = summary(fen, line, side, s);
    // Cuts from each opening brace to the next closing one, both included. In "a{H:e4}b" the
    // braces are at 1 and 6, so 6 - 1 + 1 = 6 characters go and "ab" is left.
    for (std::size_t open; (open = text.find('{')) != std::string::npos;) text.erase(open, text.find('}', open) - open + 1);
    return text;
  }

  FixtureTexts texts;
  char out[5000];
};

// The queen on f7 takes g8, g7 and h7 from the king on h8 without giving check. The result is
// empty even though the closing remark is switched on.
TEST_F(PositionSummaries, StalemateWritesNothing) {
  EXPECT_EQ(summary("7k/8/8/8/8/8/8/K4Q2 w - - 0 1", {"f1f7"}, kWhite, {}), "");
}

// A mate replaces the other phrases and takes no intro word, although intro is 1. Mode 2 changes
// the first number of the message from 16 to 0.
TEST_F(PositionSummaries, MateInOneStandsAlone) {
  const char* fen = "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1";
  EXPECT_EQ(summary(fen, {"a1a8"}, kWhite, {}), "[m 78 16 1 <[m 17 1 7]>].");
  EXPECT_EQ(summary(fen, {"a1a8"}, kWhite, {.mode = 2}), "[m 78 0 1 <[m 17 1 7]>].");
  EXPECT_EQ(summary(fen, {"a1a8"}, kBlack, {}), "[m 79 16 1 <[m 17 1 7]>].");
}

// Five plies are three moves by the mating side, hence 3 in message 17. The last number of message
// 78 is 0 here and 1 for a mate in a single move.
TEST_F(PositionSummaries, MateInThreeCountsMoves) {
  EXPECT_EQ(summary("7k/8/6K1/8/8/8/8/R7 w - - 0 1", {"a1a6", "h8g8", "a6a7", "g8h8", "a7a8"}, kWhite, {}),
            "[m 78 16 0 <[m 17 3 7]>].");
}

// Messages 100 to 103 wrap the sentences they introduce. The sentence with message 74 has no such
// wrapper, and it is the only one here followed by a full stop of its own.
TEST_F(PositionSummaries, IntroWordsFrameTheSentences) {
  EXPECT_EQ(words(kFivePhrasesFen, kFivePhrasesLine, kWhite, {}),
            "[m 100 0 0 <[m 52 4 116 <[m 56 3 112 <[m 17 1 2]>] [m 34 13 0] [m 56 3 215 <[m 17 1 5]>]>]>] "
            "[m 101 0 0 <[m 52 10 116 <[m 56 10 111 <[m 17 1 1]>]>] [m 37 1 0]>] "
            "[m 102 0 0 <[m 71 16 11], [m 34 3 0] [m 72 32 20]>] "
            "[m 74 32 20]. "
            "[m 103 0 0 <[m 75 32 211]>]");
}

// Real words are set for message 71, since a text that opens with a bracket could not show the
// capital letter. Setting first and last to 4 leaves the mobility phrase alone, which here joins
// messages 71 and 72 in one sentence.
TEST_F(PositionSummaries, WithoutIntroTheFirstSentenceIsCapitalised) {
  texts.set(71, 16, 11, "more room for white");
  const std::string text = words(kFivePhrasesFen, kFivePhrasesLine, kWhite, {.intro = 0, .first = 4, .last = 4});
  EXPECT_EQ(text, "More room for white, [m 34 3 0] [m 72 32 20].");
}

TEST_F(PositionSummaries, AnnotatorSettingsNameOnlyMaterial) {
  const std::string text =
      words(kFivePhrasesFen, kFivePhrasesLine, kWhite, {.intro = 0, .most = 2, .first = 2, .last = 3, .closing = 0});
  // Found at position 0: without intro words, nothing may stand before the material phrase.
  EXPECT_EQ(text.find("[m 52 4 116"), 0u) << text;
  EXPECT_NE(text.find("[m 37 1 0]"), std::string::npos) << text;
  for (const char* absent : {"[m 71", "[m 75", "[m 78", "[m 88", "[m 89", "[m 36"})
    EXPECT_EQ(text.find(absent), std::string::npos) << absent << " in " << text;
}

// The e pawns block each other and a king does not count towards mobility, so stepping to d1 gives
// no phrase anything to report. Message 89 then fills the gap, unless the closing remark is off.
TEST_F(PositionSummaries, NothingChangesEndsWithTheClosingRemark) {
  EXPECT_EQ(summary("4k3/4p3/4P3/8/8/8/8/4K3 w - - 0 1", {"e1d1"}, kWhite, {}), "[m 89 0 0]");
  EXPECT_EQ(summary("4k3/4p3/4P3/8/8/8/8/4K3 w - - 0 1", {"e1d1"}, kWhite, {.closing = 0}), "");
}

// White loses a knight for nothing. In the first position the remark is the whole text. With a
// bishop on a1 a sentence with message 71 comes before it, and the remark is then led in by
// message 36.
TEST_F(PositionSummaries, ClosingRemarkOnLostMaterial) {
  EXPECT_EQ(words("4k3/8/8/3p4/8/2N5/8/4K3 w - - 0 1", {"c3e4", "d5e4"}, kWhite, {}),
            "[m 52 11 200 <[m 56 11 114 <[m 17 1 4]>]>]");
  // After a sentence the remark opens with its own word.
  EXPECT_EQ(words("4k3/8/8/3p4/8/2N5/8/B3K3 w - - 0 1", {"c3e4", "d5e4"}, kWhite, {}),
            "[m 100 0 0 <[m 71 16 20]>] [m 36 0 0], [m 52 11 200 <[m 56 11 114 <[m 17 1 4]>]>]");
}

// A rook against a bare king is mating material, which rules out the mobility phrase, and the
// kings do not move, so only the closing remark remains. Its first number is 0 for the side with
// the rook and 16 for the other.
TEST_F(PositionSummaries, ClosingRemarkOnMatingMaterial) {
  EXPECT_EQ(summary("4k3/8/8/8/8/8/8/R3K3 w - - 0 1", {"a1a7"}, kWhite, {.mode = 2}), "[m 88 0 0]");
  EXPECT_EQ(summary("4k3/8/8/8/8/8/8/R3K3 w - - 0 1", {"a1a7"}, kBlack, {.mode = 2}), "[m 88 16 0]");
}

TEST_F(PositionSummaries, IllegalMoveEndsTheLine) {
  TestPosition position = positionFromFen("4k3/8/8/3p4/8/2N5/8/4K3 w - - 0 1");
  std::vector<CHESSMOVE> moves = {legalMove(position.board, kWhite, "c3e4"), legalMove(position.board, kWhite, "c3e4")};
  // The second move is white's again: the summary covers the first move alone.
  eBoardSummaryStr(position.board, moves.data(), 2, kWhite, 3, 0, 99, 0, 10, 1, out, sizeof out);
  const std::string oneMove = summary("4k3/8/8/3p4/8/2N5/8/4K3 w - - 0 1", {"c3e4"}, kWhite, {.intro = 0});
  EXPECT_EQ(std::string(out), oneMove);
}

// One row for IsPhrase2Valid: the phrase number, a function that changes the zeroed inputs, and
// the expected answer. A plain function pointer is enough because the lambdas in the table capture
// nothing.
struct ValidityCase {
  const char* name;
  int phrase;
  void (*prepare)(BoardEvalType& before, BoardEvalType& after, SequenceEvalType& seq);
  int expected;
};

class SummaryPhraseValidity : public testing::TestWithParam<ValidityCase> {};

TEST_P(SummaryPhraseValidity, FollowsTheTable) {
  BoardEvalType before{};
  BoardEvalType after{};
  SequenceEvalType seq{};
  // White is the side asked about and, by default, also the weaker one. This has to come before
  // prepare, so that rows can make black the weaker side.
  before.weakerSide = after.weakerSide = kWhite;
  GetParam().prepare(before, after, seq);
  EXPECT_EQ(IsPhrase2Valid(GetParam().phrase, before, after, kWhite, seq), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Phrases, SummaryPhraseValidity,
    testing::Values(
        ValidityCase{"StalemateNeverApplies", 0,
                     [](BoardEvalType&, BoardEvalType&, SequenceEvalType& s) { s.mateFound = s.stalemateFound = 1; },
                     0},
        ValidityCase{"EvenTradeWhileAhead", 2,
                     [](BoardEvalType& b, BoardEvalType&, SequenceEvalType& s) {
                       b.material[1] = 9;  // the side lost more, but traded evenly while ahead
                       s.evenTradeWhileAhead = 1;
                     },
                     1},
        ValidityCase{"MaterialLostBySideMore", 2,
                     [](BoardEvalType& b, BoardEvalType&, SequenceEvalType& s) {
                       // White's material falls from 3 to 0 with no even trade flagged, so the
                       // phrase is refused. The row above loses 9 and passes because of the flag.
                       b.material[1] = 3;
                       s.lost[1][kKnight] = 1;
                     },
                     0},
        ValidityCase{"PromotionWhileHolding", 3,
                     [](BoardEvalType&, BoardEvalType& a, SequenceEvalType& s) {
                       // White's material rises from 0 to 8, so the promotion was not paid for
                       // with other losses.
                       a.material[1] = 8;
                       s.gained[1][kQueen] = 1;
                     },
                     1},
        ValidityCase{"MobilityNeedsNoMatingMaterial", 4,
                     [](BoardEvalType&, BoardEvalType& a, SequenceEvalType&) {
                       a.mobility[1] = 5;
                       // Mobility grows from 0 to 5, but mating material in the later position
                       // rules the phrase out all the same.
                       a.matingMaterial = 1;
                     },
                     0},
        ValidityCase{"PawnsNeedOwnPawns", 5,
                     [](BoardEvalType& b, BoardEvalType&, SequenceEvalType&) { b.pawnScore[0] = 5; }, 0},
        ValidityCase{"OpponentsPawnsWorse", 5,
                     [](BoardEvalType& b, BoardEvalType& a, SequenceEvalType&) {
                       b.pawnScore[0] = 5;
                       // Black's pawn score drops from 5 to 0 in this row and the one before it.
                       // The only difference is this pawn, without which white has no pawns to
                       // speak of.
                       a.pawnCount[1] = 1;
                     },
                     1},
        ValidityCase{"WeakerKingDrivenOut", 7,
                     [](BoardEvalType&, BoardEvalType& a, SequenceEvalType&) {
                       a.matingMaterial = 1;
                       a.weakerSide = kBlack;
                       // The weaker black king moves from distance 0 to 4 from the centre, which
                       // is progress for white.
                       a.kingCentreDistance[0] = 4;
                     },
                     1},
        ValidityCase{"OwnKingBackToTheCentre", 8,
                     [](BoardEvalType& b, BoardEvalType& a, SequenceEvalType&) {
                       a.matingMaterial = 1;
                       // Here white is the weaker side, so its own king coming from distance 3 to
                       // 0 is what counts as good.
                       b.kingCentreDistance[1] = 3;
                     },
                     1},
        ValidityCase{"KingsApartWhenWeaker", 9,
                     [](BoardEvalType&, BoardEvalType& a, SequenceEvalType&) {
                       a.matingMaterial = 1;
                       // The weaker side gains when the distance between the kings grows, here
                       // from 0 to 5. The next row turns both around: black is weaker and the
                       // distance shrinks from 5 to 0.
                       a.kingDistance = 5;
                     },
                     1},
        ValidityCase{"KingsCloserWhenStronger", 10,
                     [](BoardEvalType& b, BoardEvalType& a, SequenceEvalType&) {
                       a.matingMaterial = 1;
                       a.weakerSide = kBlack;
                       b.kingDistance = 5;
                     },
                     1},
        ValidityCase{"OutsideTheTable", 11, [](BoardEvalType&, BoardEvalType&, SequenceEvalType& s) { s.mateFound = 1; },
                     0}),
    [](const testing::TestParamInfo<ValidityCase>& info) { return std::string(info.param.name); });

}  // namespace
