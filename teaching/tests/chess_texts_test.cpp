// The chess library's text writers reading the loaded units.
#include <gtest/gtest.h>

#include "phrase_words.h"
#include "unit_fixture.h"

namespace {

using ChessTexts = UnitTest;

TEST_F(ChessTexts, WritersReadTheCurrentUnit) {
  // The unit loaded last is the current one, so phrase 17 2 5 reads deux from OTHER until ENGMESS
  // is selected again.
  load("ENGMESS", "17 2 5 = two\n18 3 0 = third\n19 1 0 = st\n");
  load("OTHER", "17 2 5 = deux\n");
  char text[64];
  EXPECT_STREQ(eOrdinalStr(2, 5, text, sizeof text), "deux");
  eSelectMessageUnit(eMessageUnitName);
  EXPECT_STREQ(eOrdinalStr(2, 5, text, sizeof text), "two");
  EXPECT_STREQ(eNthStr(3, text, sizeof text), "third");
  // There is no entry 18 21 0, so the digits are written with the suffix st of entry 19 1 0.
  EXPECT_STREQ(eNthStr(21, text, sizeof text), "21st") << "a missing phrase falls back to digits";
  eSelectMessageUnit("NONE");
  EXPECT_STREQ(eOrdinalStr(2, 5, text, sizeof text), "2");
}

TEST_F(ChessTexts, APhraseLongerThanTheBufferLosesNoHalfCommand) {
  // The phrase has 53 characters. Capacity 46 leaves 45 besides the NUL, one short of the closing
  // brace of {H:e8}, so the text ends at 40, before that command.
  load("ENGMESS", "40 0 0 = The knight forks {A:d5f6} king and rook {H:e8}{H:h8}.\n");
  struct Case {
    std::size_t capacity;
    const char* expected;
  };
  for (const Case& test : {Case{64, "The knight forks {A:d5f6} king and rook {H:e8}{H:h8}."},
                           Case{50, "The knight forks {A:d5f6} king and rook {H:e8}"},
                           Case{46, "The knight forks {A:d5f6} king and rook "},
                           Case{20, "The knight forks "}}) {
    SCOPED_TRACE(test.capacity);
    std::vector<char> out(test.capacity);
    EXPECT_STREQ(eGetMessage(40, 0, 0, out.data(), out.size()), test.expected);
  }
}

}  // namespace
