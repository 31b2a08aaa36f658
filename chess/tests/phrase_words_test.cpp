/*
 * Checks the functions that build English-like phrases from numbered messages: list punctuation,
 * number words, piece names, and sentences about material and evaluation changes. FixtureTexts
 * answers with "[m id a b]", so an expected string shows which messages were chosen, with which
 * parameters and in what order. setFormat makes a message show the text inserted into it, in angle
 * brackets, and setMissing takes a message away to force a fallback. Each writer fills a caller's
 * buffer, and the last test checks that none goes past it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "chess_rules_test_support.h"
#include "phrase_words.h"
#include "text_fixture.h"

using namespace board88;

namespace {

// GoogleTest builds a new fixture for each test, so messages set as formats or as missing in one
// test do not reach the next.
class PhraseWords : public testing::Test {
 protected:
  FixtureTexts texts;
  char out[512];
};

// item counts from 1 within count. conjunction is not a text but a number passed on to message 34.
struct PunctuationCase {
  const char* name;
  int item, count, space, conjunction;
  const char* expected;
};

// Takes the parameter interface alone, since TestWithParam would bring in testing::Test a second
// time beside PhraseWords.
class ListPunctuation : public PhraseWords, public testing::WithParamInterface<PunctuationCase> {};

TEST_P(ListPunctuation, BeforeEachItem) {
  const PunctuationCase& c = GetParam();
  EXPECT_STREQ(eListPunctuation(c.item, c.count, c.space, c.conjunction, out, sizeof out), c.expected);
}

// What goes before an item depends on its place: nothing before the first, message 186 between
// items, and the conjunction before the last. With three items the last gets a 186 as well; with
// two it gets only the conjunction. The space flag adds a blank just where no separator is
// written, so SecondOfThree shows none.
INSTANTIATE_TEST_SUITE_P(
    Lists, ListPunctuation,
    testing::Values(PunctuationCase{"SingleItem", 1, 1, 0, 7, ""},
                    PunctuationCase{"SingleItemWithSpace", 1, 1, 1, 7, " "},
                    PunctuationCase{"FirstOfTwo", 1, 2, 0, 5, ""},
                    PunctuationCase{"FirstOfTwoWithSpace", 1, 2, 1, 5, " "},
                    PunctuationCase{"SecondOfTwo", 2, 2, 0, 5, " [m 34 5 0] "},
                    PunctuationCase{"SecondOfThree", 2, 3, 1, 5, "[m 186 0 0]"},
                    PunctuationCase{"ThirdOfThree", 3, 3, 0, 5, "[m 186 0 1][m 34 5 0] "},
                    PunctuationCase{"EmptyList", 0, 0, 1, 5, " "}),
    [](const testing::TestParamInfo<PunctuationCase>& info) { return std::string(info.param.name); });

TEST_F(PhraseWords, NumberWordsFallBackToDigits) {
  EXPECT_STREQ(eOrdinalStr(3, 2, out, sizeof out), "[m 17 3 2]");
  EXPECT_STREQ(eNthStr(12, out, sizeof out), "[m 18 12 0]");
  // Without message 17 the ordinal is plain digits. Without 18 the digits are followed by message
  // 19, chosen by the last digit: 23 asks for 3.
  texts.setMissing(17);
  texts.setMissing(18);
  EXPECT_STREQ(eOrdinalStr(3, 2, out, sizeof out), "3");
  EXPECT_STREQ(eNthStr(12, out, sizeof out), "12[m 19 2 0]");
  EXPECT_STREQ(eNthStr(11, out, sizeof out), "11[m 19 1 0]");
  EXPECT_STREQ(eNthStr(23, out, sizeof out), "23[m 19 3 0]");
}

TEST_F(PhraseWords, PieceNameAddsTheSquareOnlyWhenTheKindIsNotUnique) {
  // Counts are indexed by piece kind: entry 0 is the king, entry 4 the knight.
  const std::uint8_t oneKnight[6] = {1, 0, 0, 0, 1, 0};
  const std::uint8_t twoKnights[6] = {1, 0, 0, 0, 2, 0};
  const int g1 = squareFromName("g1");
  EXPECT_STREQ(ePieceName(kWhite | kKnight, g1, oneKnight, 0, 2, 1, out, sizeof out), "[m 20 24 2]");
  EXPECT_STREQ(ePieceName(kWhite | kKnight, g1, oneKnight, 0, 0, 0, out, sizeof out), "[m 20 4 1]");
  EXPECT_STREQ(ePieceName(kWhite | kKnight, g1, twoKnights, 0, 0, 0, out, sizeof out),
               "[m 20 4 1] [m 32 0 1] [m 105 118 1]");
  // The last argument ends up, plus one, in the final message parameter. Once a square is added it
  // moves there: the name keeps 1 and the square's message gets 2.
  EXPECT_STREQ(ePieceName(kWhite | kKnight, g1, twoKnights, 0, 0, 1, out, sizeof out),
               "[m 20 4 1] [m 32 0 1] [m 105 118 2]");
}

TEST_F(PhraseWords, PieceNameFormsChooseTheirMessages) {
  // One piece of each kind keeps the square out of the name, so just the choice of message is
  // tested.
  const std::uint8_t oneEach[6] = {1, 1, 1, 1, 1, 1};
  const struct {
    std::uint8_t piece;
    int form;
    const char* expected;
  } cases[] = {
      {kWhite | kRook, 1, "[m 23 2 1]"}, {kWhite | kRook, 2, "[m 24 2 1]"}, {kBlack | kRook, 2, "[m 25 2 1]"},
      {kBlack | kRook, 3, "[m 21 2 1]"}, {kBlack | kRook, 4, "[m 22 2 1]"}, {kBlack | kRook, 9, "[m 20 2 1]"},
  };
  for (const auto& c : cases)
    EXPECT_STREQ(ePieceName(c.piece, 0, oneEach, c.form, 0, 0, out, sizeof out), c.expected) << c.form;
}

TEST_F(PhraseWords, GrammarCaseMarkIsCutOff) {
  const struct {
    // The mark is a backslash and one letter at the end: G, D and A give 1, 2 and 3. An unknown
    // letter or a lone backslash gives 0 but is cut off all the same.
    const char* text;
    int grammarCase;
    const char* left;
  } cases[] = {
      {"takes the %s", 0, "takes the %s"}, {"takes the %s\\D", 2, "takes the %s"}, {"%s\\G", 1, "%s"},
      {"%s\\A", 3, "%s"},                  {"%s\\X", 0, "%s"},                     {"%s\\", 0, "%s"},
  };
  for (const auto& c : cases) {
    char text[32];
    // The function shortens the text in place, so it needs a writable copy.
    std::strcpy(text, c.text);
    EXPECT_EQ(eGetGrammarCase(text), c.grammarCase) << c.text;
    EXPECT_STREQ(text, c.left) << c.text;
  }
}

TEST_F(PhraseWords, PlaceholderPosition) {
  // A text that is nothing but the placeholder both starts and ends with it; the start wins.
  EXPECT_EQ(eWhereIsPctS("%s"), kPctSAtStart);
  EXPECT_EQ(eWhereIsPctS("%s wins"), kPctSAtStart);
  EXPECT_EQ(eWhereIsPctS("wins %s"), kPctSAtEnd);
  EXPECT_EQ(eWhereIsPctS("wins %s now"), kPctSInside);
  EXPECT_EQ(eWhereIsPctS("wins"), kPctSAbsent);
}

TEST_F(PhraseWords, HistogramListsEachKindWithItsNumberWord) {
  texts.setFormat(56);
  const std::uint8_t rooksAndKnight[6] = {0, 0, 2, 0, 1, 0};
  // The kind number is 100 plus the kind for several pieces and 10 more for a single one: two
  // rooks (kind 2) give 102, one knight (kind 4) gives 114. With the fourth argument set, the last
  // entry gets another 100, here 214.
  EXPECT_STREQ(eHistogramStr(rooksAndKnight, 3, 1, out, sizeof out),
               "[m 56 3 102 <[m 17 2 2]>] [m 34 13 0] [m 56 3 214 <[m 17 1 4]>]");
  EXPECT_STREQ(eHistogramStr(rooksAndKnight, 3, 0, out, sizeof out),
               "[m 56 3 102 <[m 17 2 2]>] [m 34 13 0] [m 56 3 114 <[m 17 1 4]>]");
}

// Pieces named one by one become one entry a kind, with its count, in the
// order of each kind's first piece: "the two pawns, the bishop and the king".
TEST_F(PhraseWords, KindListNamesEachKindOnce) {
  texts.setFormat(56);
  const std::uint8_t pieces[] = {0x25, 0x23, 0x25, 0x20};  // black pawn, bishop, pawn, king
  // The pawn's entry comes first with both pawns counted, although the second pawn stands after
  // the bishop. The separators are those of a three-item list.
  EXPECT_STREQ(eKindListStr(pieces, 4, 13, out, sizeof out),
               "[m 56 13 105 <[m 17 2 5]>][m 186 0 0][m 56 13 113 <[m 17 1 3]>][m 186 0 1][m 34 13 0] "
               "[m 56 13 110 <[m 17 1 0]>]");
  // Only the first piece is read, so the pawn is now single: 115 in place of 105.
  EXPECT_STREQ(eKindListStr(pieces, 1, 13, out, sizeof out), "[m 56 13 115 <[m 17 1 5]>]");
}

// Both arrays count lost pieces by kind. The opponent's losses are what the side has won, and its
// own losses are what it has given.
struct MaterialCase {
  const char* name;
  std::uint8_t sideLosses[6];
  std::uint8_t opponentLosses[6];
  int simplified;
  int mode;
  const char* expected;
};

class MaterialDelta : public PhraseWords, public testing::WithParamInterface<MaterialCase> {};

TEST_P(MaterialDelta, NamesWhatChangedHands) {
  texts.setFormat(52);
  texts.setFormat(53);
  texts.setFormat(56);
  // Number words become plain digits, which keeps the nested texts short: <1> in place of a
  // bracketed message.
  texts.setMissing(17);
  const MaterialCase& c = GetParam();
  Board88Type board;
  eSetupInitialBoard(board);
  eMaterialDeltaStr(board, c.sideLosses, c.opponentLosses, c.simplified, kWhite, c.mode, 1, 2, 3, 4, out, sizeof out);
  EXPECT_STREQ(out, c.expected);
}

// A rook for one bishop or knight has messages of its own, 54 and 55. One more minor piece breaks
// that pattern, and the trade is told as two lists, won (52) before given (53). If the simplified
// clause follows, the won list no longer ends the sentence, so two pawns change from 205 to 105.
INSTANTIATE_TEST_SUITE_P(
    Material, MaterialDelta,
    testing::Values(
        MaterialCase{"NothingChanged", {}, {}, 0, 3, "[m 140 0 0]"},
        MaterialCase{"ExchangeForBishop", {0, 0, 0, 1, 0, 0}, {0, 0, 1, 0, 0, 0}, 0, 3, "[m 54 3 16]"},
        MaterialCase{"ExchangeForKnightSpokenToPlayer", {0, 0, 0, 0, 1, 0}, {0, 0, 1, 0, 0, 0}, 0, 2, "[m 55 3 0]"},
        MaterialCase{"RookForTwoMinors",
                     {0, 0, 0, 1, 1, 0},
                     {0, 0, 1, 0, 0, 0},
                     0,
                     3,
                     "[m 52 3 116 <[m 56 1 112 <1>]>] [m 53 4 216 <[m 56 2 113 <1>] [m 34 13 0] [m 56 2 214 <1>]>]"},
        MaterialCase{"OnlyWonEndsTheSentence", {}, {0, 0, 0, 0, 0, 2}, 0, 3, "[m 52 3 116 <[m 56 1 205 <2>]>]"},
        MaterialCase{"OnlyWonThenSimplified",
                     {},
                     {0, 0, 0, 0, 0, 2},
                     1,
                     3,
                     "[m 52 3 116 <[m 56 1 105 <2>]>], [m 98 16 0]"},
        MaterialCase{"OnlyGiven", {0, 1, 0, 0, 0, 0}, {}, 0, 2, "[m 53 4 200 <[m 56 2 211 <1>]>]"}),
    [](const testing::TestParamInfo<MaterialCase>& info) { return std::string(info.param.name); });

struct TermCase {
  const char* name;
  std::int16_t sideBefore, sideAfter, opponentBefore, opponentAfter;
  int mode;
  const char* expected;
};

class TermDelta : public PhraseWords, public testing::WithParamInterface<TermCase> {};

TEST_P(TermDelta, SaysWhoGainedAndWhoLost) {
  const TermCase& c = GetParam();
  // "<side>" and "<opp>" stand in front of their clauses. The three steps are the sizes of change
  // at which the wording gets stronger.
  GenericDeltaStr(c.sideBefore, c.sideAfter, c.opponentBefore, c.opponentAfter, kWhite, c.mode, 80, 81, "<side>",
                  "<opp>", TermSteps{10, 20, 40}, out, sizeof out);
  EXPECT_STREQ(out, c.expected);
}

// In the last number the units count the steps reached: 5 gives 0, 15 gives 1, 21 and 25 give 2,
// and 50 gives 3. The tens are 2 for a clause that ends the sentence and 1 if another follows, so
// the rise of 15 in BothClauses is 11. Only a rise of the side or a fall of the opponent is told,
// so SideFellOnly stays empty.
INSTANTIATE_TEST_SUITE_P(
    Terms, TermDelta,
    testing::Values(TermCase{"NeitherChanged", 5, 5, 5, 5, 3, ""},
                    TermCase{"OnlyOpponentFell", 5, 5, 30, 5, 3, "<opp>[m 81 32 22]"},
                    TermCase{"OnlySideRose", 0, 50, 5, 5, 3, "<side>[m 80 16 23]"},
                    TermCase{"BothClauses", 0, 15, 5, 0, 3, "<side>[m 80 16 11], <opp>[m 34 3 0] <opp>[m 81 32 20]"},
                    TermCase{"SpokenToPlayer", 0, 21, 5, 5, 2, "<side>[m 80 0 22]"},
                    TermCase{"SideFellOnly", 5, 0, 5, 5, 3, ""}),
    [](const testing::TestParamInfo<TermCase>& info) { return std::string(info.param.name); });

TEST_F(PhraseWords, WritersNeverPassTheirBuffer) {
  texts.setFormat(52);
  texts.setFormat(56);
  const std::uint8_t many[6] = {0, 1, 2, 2, 2, 8};
  const std::uint8_t none[6] = {};
  Board88Type board;
  eSetupInitialBoard(board);
  // Capacity 1 has room for the terminator alone. The largest, 17, is still below the 32 bytes of
  // the buffer, so the byte just behind the limit can be read.
  for (std::size_t capacity : {std::size_t{1}, std::size_t{4}, std::size_t{17}}) {
    char buffer[32];
    std::memset(buffer, '#', sizeof buffer);
    // The length shows that the terminator lies within the capacity, and the '#' behind it that
    // nothing was written past it. The fill is done once per capacity, so an overrun stays visible
    // in the later checks too.
    auto check = [&](const char* what) {
      EXPECT_LT(std::strlen(buffer), capacity) << what;
      EXPECT_EQ(buffer[capacity], '#') << what;
    };
    eListPunctuation(3, 3, 1, 5, buffer, capacity);
    check("punctuation");
    eNthStr(21, buffer, capacity);
    check("ordinal");
    ePieceName(kBlack | kRook, 0, many, 2, 1, 1, buffer, capacity);
    check("piece name");
    eHistogramStr(many, 1, 1, buffer, capacity);
    check("histogram");
    // The simplified flag and losses of several kinds make this text far longer than the
    // capacities tried.
    eMaterialDeltaStr(board, none, many, 1, kBlack, 3, 1, 2, 1, 2, buffer, capacity);
    check("material");
    GenericDeltaStr(0, 90, 90, 0, kBlack, 3, 80, 81, "<side>", "<opp>", TermSteps{1, 2, 3}, buffer, capacity);
    check("term");
  }
}

}  // namespace
