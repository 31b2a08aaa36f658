/*
 * Checks where message texts come from and how they are written into fixed buffers. FixtureTexts
 * answers each request with its own numbers in brackets, so a test sees which text was asked for.
 * PhraseText is then tried on its own for cutting, placeholders and zero padding.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "phrase_text.h"
#include "text_fixture.h"
#include "text_source.h"

namespace {

TEST(TextSource, WithoutServicesEveryTextIsEmpty) {
  char text[16];
  // Old contents show that the call writes an empty string and does not just leave the buffer
  // alone.
  std::strcpy(text, "stale");
  EXPECT_STREQ(eGetMessage(105, 36, 1, text, sizeof text), "");
  std::strcpy(text, "stale");
  EXPECT_STREQ(eGetStringResource(nullptr, 1029, text, sizeof text), "");
  eSelectMessageUnit("ENGMESS");  // nothing to select; must not fail
}

TEST(TextSource, InstalledServicesAnswerAndAreCutToTheBuffer) {
  // Creating this object installs the services that answer the calls below.
  FixtureTexts texts;
  char text[64];
  EXPECT_STREQ(eGetMessage(105, 36, 1, text, sizeof text), "[m 105 36 1]");
  EXPECT_STREQ(eGetStringResource(nullptr, 1029, text, sizeof text), "[s 1029]");
  char small[6];
  // Six bytes hold five characters and the terminator.
  EXPECT_STREQ(eGetMessage(105, 36, 1, small, sizeof small), "[m 10");
  eSelectMessageUnit(eMessageUnitName);
  EXPECT_EQ(texts.selectedUnit(), "ENGMESS");
}

TEST(PhraseText, StopsAtTheBufferAndSaysSo) {
  char buffer[8];
  std::memset(buffer, 'x', sizeof buffer);
  // The writer is told of 5 of the 8 bytes: "abcd" and the terminator fill 0 to 4, and byte 5 must
  // keep its 'x'.
  PhraseText text(buffer, 5);
  text.put("abcdef");
  EXPECT_STREQ(buffer, "abcd");
  EXPECT_TRUE(text.truncated());
  EXPECT_EQ(buffer[5], 'x');
  // With no capacity there is not even room for a terminator, so a single character already counts
  // as truncated.
  PhraseText none(buffer, 0);
  none.put('a');
  EXPECT_TRUE(none.truncated());
}

struct FormatCase {
  const char* name;
  const char* format;
  const char* expected;
};

class PhraseFormat : public testing::TestWithParam<FormatCase> {};

// Message texts come from data files: only %s, %d, %i, %u, %02d and %% are read,
// each from the arguments given; anything else is copied as it stands.
TEST_P(PhraseFormat, ReplacesOnlyTheKnownPlaceholders) {
  char buffer[64];
  PhraseText text(buffer, sizeof buffer);
  text.putFormatted(GetParam().format, {"two knights", 7});
  EXPECT_STREQ(buffer, GetParam().expected);
}

// The argument's type decides what is printed, not the letter: %d prints "two knights". A
// placeholder without an argument becomes empty. Copied conversions use up no argument, so after
// "%2d%03d%02i" the %s still gets the first one.
INSTANTIATE_TEST_SUITE_P(
    Formats, PhraseFormat,
    testing::Values(FormatCase{"TextAndNumber", "won %s in %d", "won two knights in 7"},
                    FormatCase{"PercentSign", "100%% %s", "100% two knights"},
                    FormatCase{"UnknownConversions", "%n%x%s", "%n%xtwo knights"},
                    FormatCase{"MoreThanGiven", "%s %d %s", "two knights 7 "},
                    FormatCase{"TrailingPercent", "%s%", "two knights%"},
                    FormatCase{"ArgumentsInOrder", "%d then %i", "two knights then 7"},
                    FormatCase{"PaddedTakesTheNextArgument", "%s: %02d", "two knights: 07"},
                    FormatCase{"OtherWidthsAreCopied", "%2d%03d%02i%s", "%2d%03d%02itwo knights"}),
    [](const testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

// Statistics rows print a sum of centipawns as pawns and hundredths.
TEST(PhraseText, PadsHundredthsToTwoDigits) {
  struct Case {
    int whole;
    int hundredths;
    const char* expected;
  };
  // Two digits are a minimum width: 5 becomes 05 and 123 stays whole. The sign counts towards the
  // width, so -5 gets no zero.
  for (const Case& test : {Case{12, 5, "12.05"}, Case{3, 45, "3.45"}, Case{0, 0, "0.00"}, Case{-1, -5, "-1.-5"},
                           Case{1, 123, "1.123"}}) {
    char buffer[32];
    PhraseText text(buffer, sizeof buffer);
    text.putFormatted("%d.%02d", {test.whole, test.hundredths});
    EXPECT_STREQ(buffer, test.expected);
  }
  char small[4];
  PhraseText cut(small, sizeof small);
  cut.putFormatted("%02d", {7654});
  EXPECT_STREQ(small, "765");
  EXPECT_TRUE(cut.truncated());
}

}  // namespace
