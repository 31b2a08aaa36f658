// The ini-style reader of set descriptions, the rooms value and the
// quotations.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "chess_set_files.h"
#include "chess_sets.h"
#include "quote_store.h"
#include "set_test_support.h"

namespace {

// The text goes in by its full length, so zero bytes inside it reach the reader. The answer is
// copied into a std::string while config is still alive, because the pointer from GetString need
// not outlast the reader. A result of "(default)" means that the lookup fell back.
std::string Value(const std::string& text, const char* section, const char* key) {
  tConfigData config(new tRawData(std::vector<unsigned char>(text.begin(), text.end())));
  const char* value = config.GetString(section, key, "(default)");
  return value;
}

// The table expects section and key to match without regard to case, and a value to be cut at the
// semicolon and trimmed. A line that merely starts with the key ends the search: with size_x=3
// ahead of size=large, asking for size gives the fallback. An empty value counts as missing too.
TEST(ConfigDataTest, ValuesFoundAsTheReaderLooksForThem) {
  const struct {
    const char* name;
    // A std::string rather than a char pointer, since the binary case holds a zero byte. Its
    // length is given as 18: 8 for the section line, 3 odd bytes and 7 for the name line.
    std::string text;
    const char* section;
    const char* key;
    std::string expected;
  } cases[] = {
      {"plain", "[Board]\nname=Noyer\n", "Board", "name", "Noyer"},
      {"section without case", "[BOARD]\r\nname=Noyer\r\n", "board", "NAME", "Noyer"},
      {"blanks, then a comment", "[Board]\n  name  =  Noyer   ; the wood\n", "Board", "name", "Noyer"},
      {"a value with blanks inside", "[Board]\nname = Vieux noyer \n", "Board", "name", "Vieux noyer"},
      {"a longer key first decides", "[Board]\nsize_x=3\nsize=large\n", "Board", "size", "(default)"},
      {"the key as prefix", "[Board]\nnamed=x\n", "Board", "name", "(default)"},
      {"no equals sign", "[Board]\nname Noyer\n", "Board", "name", "(default)"},
      {"empty value", "[Board]\nname=  ;\n", "Board", "name", "(default)"},
      {"the next section ends the search", "[Board]\nx=1\n[Pieces]\nname=P\n", "Board", "name", "(default)"},
      {"another section first", "[Pieces]\nname=P\n[Board]\nname=B\n", "Board", "name", "B"},
      {"a commented section", ";[Board]\nname=C\n[Board]\nname=B\n", "Board", "name", "B"},
      {"a longer section name", "[Boards]\nname=C\n", "Board", "name", "(default)"},
      {"missing section", "name=B\n", "Board", "name", "(default)"},
      {"empty text", "", "Board", "name", "(default)"},
      {"unclosed section at the end", "[Board", "Board", "name", "(default)"},
      {"binary bytes", std::string("[Board]\n\x01\xFF\x00name=B\n", 18), "Board", "name", "B"},
  };
  for (const auto& c : cases) EXPECT_EQ(Value(c.text, c.section, c.key), c.expected) << c.name;
}

TEST(ConfigDataTest, EarlierAnswersDoNotHideLaterKeys) {
  const std::string text = "[Board]\nname=Noyer\npreview=p.bmp ; small\nclass=2D\n";
  // One reader serves the whole sequence, so anything a lookup did to the text would show in the
  // lookups after it. That is why name is asked for again at the end.
  tConfigData config(new tRawData(std::vector<unsigned char>(text.begin(), text.end())));
  // With a null fallback, a key that is not found fails the comparison instead of passing for a
  // value.
  EXPECT_STREQ(config.GetString("Board", "name", nullptr), "Noyer");
  EXPECT_STREQ(config.GetString("Board", "preview", nullptr), "p.bmp");
  EXPECT_STREQ(config.GetString("Board", "class", nullptr), "2D");
  EXPECT_STREQ(config.GetString("Board", "name", nullptr), "Noyer");
  // The position handed in lies one past the length of the text, and the answer must be null
  // rather than a match.
  EXPECT_EQ(config.FindKey(text.size() + 1, "name"), nullptr);
  tConfigData empty(nullptr);
  EXPECT_STREQ(empty.GetString("Board", "name", "d"), "d");
}

// Names combine by OR, split at blanks or commas and read without regard to case: "kids, library"
// gives 0x04 | 0x10 = 0x14. Text naming no known room, like empty text, gives all bits set and not
// zero.
TEST(ConfigDataTest, RoomsMasks) {
  const std::map<std::string, std::uint32_t> cases = {
      {"kids, library", 0x14},   {"Lobby", 1},         {"nowhere", 0xFFFFFFFF}, {"", 0xFFFFFFFF},
      {"GAME tournament", 0x42}, {"internet", 0x80},   {"classroom database", 0x28}};
  for (const auto& [text, mask] : cases) EXPECT_EQ(parse_Rooms(text.c_str()), mask) << text;
  // Null is checked apart from the table because a std::string key cannot hold it.
  EXPECT_EQ(parse_Rooms(nullptr), 0xFFFFFFFFu);
}

class QuoteStoreTest : public ::testing::Test {
 protected:
  void Load(const std::string& text) {
    folder_.Write("QVSets/quotes_fr.txt", text);
    folder_.Open();
  }
  settest::SetFolder folder_;
};

// The expected count is the smaller of the declared number and the non-blank lines that follow: 5
// declared with 3 present gives 3, 2 declared with 3 present gives 2. A negative or absent number
// gives 0.
TEST_F(QuoteStoreTest, DeclaredCountsMeetTheLinesPresent) {
  const struct {
    const char* name;
    std::string text;
    std::uint32_t count;
  } cases[] = {
      {"five declared, three present", "5\nun -- A\n\n   deux -- B\r\ntrois -- C", 3},
      {"two declared", "2\nun\ndeux\ntrois\n", 2},
      {"a count of two thousand million", "2000000000\nun\ndeux\ntrois\n", 3},
      {"a negative count", "-1\nun\ndeux\n", 0},
      {"no count", "un\ndeux\n", 0},
      {"zero", "0\nun\n", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case has a folder of its own in place of the fixture's, so no quotations carry over
    // from the case before.
    settest::SetFolder folder;
    folder.Write("QVSets/quotes_fr.txt", c.text);
    folder.Open();
    QuoteStore store;
    EXPECT_EQ(store.LoadQuotes(), c.count);
    if (c.count == 0) {
      EXPECT_EQ(store.getQuote(), nullptr);
    }
  }
}

// LoadQuotes is not called here, so the quotations must be available from getQuote alone. The
// order within a round is left open: a repeat among the three calls would leave the set one short
// and fail the comparison.
TEST_F(QuoteStoreTest, EachQuotationIsDealtOnceARound) {
  Load("5\r\nun -- A\r\n\r\n  deux -- B\r\ntrois -- C\r\n");
  QuoteStore store;
  for (int round = 0; round < 3; ++round) {
    std::set<std::string> dealt;
    for (int i = 0; i < 3; ++i) dealt.insert(store.getQuote());
    EXPECT_EQ(dealt, (std::set<std::string>{"un -- A", "deux -- B", "trois -- C"}));
  }
}

TEST_F(QuoteStoreTest, TheBuiltQuotationsAreFortyWithTheirAuthors) {
  folder_.LinkBuiltArchive();
  folder_.Open();
  QuoteStore store;
  // A wrong count must stop the test, because the loop builds strings from getQuote, which gives
  // null for an empty store.
  ASSERT_EQ(store.LoadQuotes(), 40u) << "read from the set archive";
  std::set<std::string> dealt;
  for (int i = 0; i < 40; ++i) {
    const std::string quote = store.getQuote();
    EXPECT_NE(quote.find(" -- "), std::string::npos) << quote;
    dealt.insert(quote);
  }
  EXPECT_EQ(dealt.size(), 40u);
}

}  // namespace
