// Reading message sources: keys, selector lists and ranges, texts, and the
// errors that name their line.
#include <gtest/gtest.h>

#include "unit_fixture.h"

namespace {

// Feeds source text to the parser and checks the entries and errors that come out. Good lines
// become entries with a message number, two expanded selector lists and a text converted from
// UTF-8 to Windows-1252. A bad line becomes an error carrying its file and line, and the good
// lines around it are still kept.
TEST(MessageSource, LinesBecomeEntries) {
  const std::vector<SourceEntry> entries = parsedSource(
      "\xEF\xBB\xBF# a comment\n"
      "\n"
      "   # an indented comment\n"
      "17 1 2 = first\n"
      "105 0-3,7 1,2 = square\r\n"
      "186 0 0 = , \n"
      "20 0 0 =\n"
      "21 0 0 = # not a comment\n"
      "22\t0\t0\t=\tx = y\n"
      "23 00 0= tight");
  // Of the ten lines, two comments and one blank give no entry; the byte order mark before the
  // first '#' does not stop that line from being a comment.
  ASSERT_EQ(entries.size(), 7u);
  EXPECT_EQ(entries[0].where.line, 4);
  EXPECT_EQ(entries[0].id, 17);
  EXPECT_EQ(entries[0].selector1, std::vector<std::uint8_t>{1});
  EXPECT_EQ(entries[0].phrase, "first");
  // The range and the single value merge into one list: 0-3,7 becomes 0, 1, 2, 3, 7.
  EXPECT_EQ(entries[1].selector1, (std::vector<std::uint8_t>{0, 1, 2, 3, 7}));
  EXPECT_EQ(entries[1].selector2, (std::vector<std::uint8_t>{1, 2}));
  EXPECT_EQ(entries[1].phrase, "square") << "a CRLF line end is no part of the text";
  EXPECT_EQ(entries[2].phrase, ", ") << "only the one space after = is dropped";
  EXPECT_EQ(entries[3].phrase, "");
  EXPECT_EQ(entries[4].phrase, "# not a comment");
  EXPECT_EQ(entries[5].phrase, "\tx = y") << "a tab after = belongs to the text";
  EXPECT_EQ(entries[6].phrase, "tight");
  // The last line has no line end and no space before its equals sign, and is read all the same.
  EXPECT_EQ(entries[6].where.line, 10);
}

TEST(MessageSource, EscapesAndWindows1252) {
  struct Case {
    const char* written;
    const char* stored;
  };
  // Each accented letter or sign takes several bytes in the UTF-8 source but a single byte once
  // stored.
  for (const Case& test : {Case{"a\\nb\\r\\n", "a\nb\r\n"}, Case{"tab\\there", "tab\there"},
                           Case{"grammar\\\\D", "grammar\\D"}, Case{"café", "caf\xE9"}, Case{"5 €", "5 \x80"},
                           Case{"œ“”…", "\x9C\x93\x94\x85"}}) {
    SCOPED_TRACE(test.written);
    const std::vector<SourceEntry> entries = parsedSource(std::string("1 0 0 = ") + test.written);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].phrase, test.stored);
  }
}

TEST(MessageSource, ErrorsNameTheirLine) {
  struct Case {
    const char* line;
    const char* error;
  };
  const std::string longText(1024, 'x');
  // This must be a named string, because the case table below keeps only a pointer to its
  // characters.
  const std::string longLine = "1 0 0 = " + longText;
  for (const Case& test : {
           Case{"no equals sign", "expected ID SEL1 SEL2 = TEXT"},
           Case{"1 0 = two fields", "expected ID SEL1 SEL2 = TEXT"},
           Case{"1 0 0 0 = four fields", "expected ID SEL1 SEL2 = TEXT"},
           Case{"x 0 0 = a", "the message number must be a number from 0 to 65534"},
           Case{"65535 0 0 = a", "the message number must be a number from 0 to 65534"},
           Case{"-1 0 0 = a", "the message number must be a number from 0 to 65534"},
           Case{"1 256 0 = a", "selector 1: \"256\" is not a number or range from 0 to 255"},
           Case{"1 0 1,,2 = a", "selector 2: \"\" is not a number or range from 0 to 255"},
           Case{"1 5-3 0 = a", "selector 1: the range \"5-3\" runs backwards"},
           Case{"1 1,0-2 0 = a", "selector 1: 1 is listed twice"},
           Case{"1 0 0 = a\\qb", "unknown escape \\q (write \\\\ for a backslash)"},
           Case{"1 0 0 = ends with \\", "a lone \\ ends the text (write \\\\ for a backslash)"},
           Case{"1 0 0 = ā", "U+0101 'ā' is not in Windows-1252"},
           Case{"1 0 0 = \xC2\x81", "U+0081 '\xC2\x81' is not in Windows-1252"},
           Case{"1 0 0 = \xFF", "the text is not valid UTF-8"},
           Case{longLine.c_str(), "the text is 1024 bytes long; at most 1023 fit"},
       }) {
    SCOPED_TRACE(test.line);
    MessageSource source;
    // The good line and the blank one put the tested line third, which is where the expected ":3:"
    // comes from.
    parseMessageSource(std::string("1 0 0 = fine\n\n") + test.line + "\n", "units/en.txt", source);
    ASSERT_EQ(source.errors.size(), 1u);
    EXPECT_EQ(describeError(source.errors[0]), std::string("units/en.txt:3: ") + test.error);
    EXPECT_EQ(source.entries.size(), 1u) << "the good line is kept";
  }
  MessageSource withNul;
  // The explicit length of 12 carries the text past the NUL; without it the string would end after
  // the 9 characters before it.
  parseMessageSource(std::string("1 0 0 = a\0b\n", 12), "nul.txt", withNul);
  ASSERT_EQ(withNul.errors.size(), 1u);
  EXPECT_EQ(describeError(withNul.errors[0]), "nul.txt:1: a NUL character in the text");
}

}  // namespace
