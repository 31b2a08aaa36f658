// Win32 message formatting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CString.h"
#include "string_test_support.h"

namespace {

using stringtest::S;
using stringtest::Units;

struct MessageCase {
  const char* name;
  std::u16string format;
  std::u16string expected;
};

// Makes a failing case print its name instead of a dump of its bytes.
void PrintTo(const MessageCase& c, std::ostream* out) { *out << c.name; }

const unsigned short kWideWord[] = {'w', 'o', 'r', 'd', 0};
const char kNarrowWord[] = "bytes";
// Inserts count from 1, so %1 is the first entry, 3. Strings travel as addresses and -5 as a
// full-width unsigned value, which a "d" format must read back as signed.
const uintptr_t kArguments[] = {3, 7, reinterpret_cast<uintptr_t>(kWideWord), reinterpret_cast<uintptr_t>(kNarrowWord),
                                static_cast<uintptr_t>(-5)};
constexpr unsigned long kArgumentCount = std::size(kArguments);

class VFormatMessage : public ::testing::TestWithParam<MessageCase> {};

TEST_P(VFormatMessage, InsertsTheArguments) {
  const MessageCase& c = GetParam();
  // Starts with text in place, to show that formatting replaces it and does not append.
  CString text("left over");
  text.VFormatMessage(S(c.format), kArguments, kArgumentCount);
  EXPECT_EQ(Units(text), c.expected);
}

// In the first case %1!d! gives 3, %2!d! gives 7, %n a carriage return and %% a single percent
// sign. Other escaped punctuation stands for itself, so "%.2f" leaves ".2f", while an unknown
// letter goes together with its percent sign. The number 99999999999 does not fit in 32 bits and
// must still count as beyond the block.
INSTANTIATE_TEST_SUITE_P(
    Sequences, VFormatMessage,
    ::testing::Values(
        MessageCase{"Example", u"%1!d! of %2!d!%n%% done", u"3 of 7\r% done"},
        MessageCase{"WideStringByDefault", u"[%3]", u"[word]"},
        MessageCase{"NarrowString", u"[%4!s!]", u"[bytes]"},
        MessageCase{"WidthAndSign", u"[%5!4d!][%1!-3u!]", u"[  -5][3  ]"},
        MessageCase{"NumberEndsAtANonDigit", u"%3x", u"wordx"},
        MessageCase{"Escapes", u"a% b%.c%!d", u"a b.c!d"},
        MessageCase{"InsertedTextIsNotScannedAgain", u"%3 %%1", u"word %1"},
        MessageCase{"PrintfConversionsReadOn", u"vertex usage = %.2f", u"vertex usage = .2f"},
        MessageCase{"UnknownUnitGoesWithTheNext", u"%d left", u" left"},
        MessageCase{"PercentAtTheEndIsRemoved", u"50%", u"50"},
        MessageCase{"UnknownUnitAtTheEndIsRemoved", u"x%d", u"x"},
        MessageCase{"ArgumentZeroInsertsNothing", u"[%0][%s]", u"[][]"},
        MessageCase{"ArgumentBeyondTheBlockInsertsNothing", u"[%6][%99999999999!d!]", u"[][]"},
        MessageCase{"UnclosedFormatRunsToTheEnd", u"%1!d", u"3"},
        MessageCase{"EmptyFormat", u"%1!!", u""},
        MessageCase{"PlainText", u"no inserts", u"no inserts"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VFormatMessage, ReplaceFormatArgReturnsThePositionAfterTheInsert) {
  CString text("ab%1!d!cd");
  // The five characters of "%1!d!" at position 2 become one, so the text goes on at 3, with the
  // "c". A caller that continues from there does not scan the inserted text.
  EXPECT_EQ(text.ReplaceFormatArg(2, kArguments, kArgumentCount), 3);
  EXPECT_EQ(Units(text), u"ab3cd");
  // Position 0 holds "a", so the text stays as it is and the same position comes back.
  EXPECT_EQ(text.ReplaceFormatArg(0, kArguments, kArgumentCount), 0);  // not at a "%"
  EXPECT_EQ(Units(text), u"ab3cd");
}

TEST(VFormatMessage, TextsBeyondSixteenBitPositions) {
  // 40000 is above 32767, the largest signed 16-bit value, so a position kept in a short would go
  // wrong before reaching the insert.
  std::u16string format(40000, u'x');
  format += u"%1!d!";
  CString text;
  text.VFormatMessage(S(format), kArguments, kArgumentCount);
  EXPECT_EQ(text.GetLength(), 40001u);
  EXPECT_EQ(text.GetAt(40000), '3');
}

TEST(VFormatMessage, NoArgumentsInsertNothing) {
  CString text;
  // With a count of 0 the null block must not be read.
  text.VFormatMessage(CString("[%1]"), nullptr, 0);
  EXPECT_EQ(Units(text), u"[]");
}

}  // namespace
