// Loading, selecting and looking up message units, and what a damaged unit
// gives.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>

#include "opening_book_file.h"
#include "unit_fixture.h"

namespace {

// Tests message units from loading by name to the text a lookup returns. Most tests compile a
// small source through the fixture's load(), while those about damage fill a RawUnit by hand, so
// that links, counts and offsets can hold values of the test's choosing. Either way the files go
// into the fixture's memory, are loaded by name, and are then queried by message id and two
// selectors. Loaded units and the current one persist between calls, so the order of loads and
// SetMessageUnit calls within a test matters.
struct LookupCase {
  const char* name;
  unsigned id;
  int selector1;
  int selector2;
  const char* expected;
};

void expectLookups(std::initializer_list<LookupCase> cases, std::string (*lookup)(unsigned, int, int)) {
  for (const LookupCase& test : cases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(lookup(test.id, test.selector1, test.selector2), test.expected);
  }
}

// A unit written cell by cell, damaged as a test needs.
struct RawUnit {
  std::vector<std::uint16_t> firstCells;
  std::vector<MessageCell> cells;
  std::string pool;

  // Lays out the count, the first-cell index and the cells exactly as given, without checking any
  // link or offset, so the file has the right size even when its contents are damaged.
  CompiledMessageUnit files() const {
    CompiledMessageUnit unit;
    unit.cellFile.resize(2 + 2 * firstCells.size() + kCellSize * cells.size());
    storeLittle16(unit.cellFile.data(), static_cast<std::uint16_t>(firstCells.size()));
    for (std::size_t i = 0; i < firstCells.size(); ++i) storeLittle16(&unit.cellFile[2 + 2 * i], firstCells[i]);
    for (std::size_t i = 0; i < cells.size(); ++i)
      writeMessageCell(cells[i], &unit.cellFile[2 + 2 * firstCells.size() + kCellSize * i]);
    unit.stringPool.assign(pool.begin(), pool.end());
    return unit;
  }
};

// Makes a cell with one wording and sets none of its links; a test that needs a chain sets them
// afterwards.
MessageCell cell(std::uint8_t selector1, std::uint8_t selector2, std::uint32_t offset) {
  MessageCell made;
  made.selector1 = selector1;
  made.selector2 = selector2;
  made.alternatives = 1;
  made.phraseOffset = offset;
  return made;
}

// Message 13 is left out on purpose: it lies below the highest id, 14, so it has an index entry
// but no cell. Message 12 has a cell whose text is empty, which is a different path to the same
// empty result.
constexpr const char* kSelectionSource = R"(# pieces by kind (selector 1) and number (selector 2)
10 1 1 = knight
10 1 2 = knights
10 2 1 = bishop
10 2 0 = bishop with no number
11 0 0 = zero
11 255 0 = top selector
12 4 7 =
14 0 0 = last message
)";

using MessageUnitsTest = UnitTest;

TEST_F(MessageUnitsTest, SelectionMatchesBothSelectorsExactly) {
  load("ENGMESS", kSelectionSource);
  // The out-of-range selectors are picked so that cutting them to a byte would find a phrase: both
  // -1 and 256 + 255 = 511 have the low byte 255, which is "top selector" in message 11.
  expectLookups({{"both selectors match", 10, 1, 2, "knights"},
                 {"second selector-1 value", 10, 2, 1, "bishop"},
                 {"selector 2 of 0 is a value", 10, 2, 0, "bishop with no number"},
                 {"selector 1 of 0 where only 1 and 2 exist", 10, 0, 1, ""},
                 {"no cell for selector 2", 10, 1, 3, ""},
                 {"selector 1 of 0 that exists", 11, 0, 0, "zero"},
                 {"highest selector value", 11, 255, 0, "top selector"},
                 {"negative selector is no byte", 11, -1, 0, ""},
                 {"selector above a byte is not cut to one", 11, 256 + 255, 0, ""},
                 {"matching cell without phrase", 12, 4, 7, ""},
                 {"message without cells", 13, 0, 0, ""},
                 {"last message", 14, 0, 0, "last message"},
                 {"id equal to N", 15, 0, 0, ""},
                 {"id far beyond the unit", 70000, 0, 0, ""}},
                &UnitTest::message);
  // The highest id is 14, and ids count from 0, so N is 15 even though message 13 has no line.
  EXPECT_EQ(CurrentMessageUnit()->messageCount(), 15u);
}

TEST_F(MessageUnitsTest, WithoutAUnitEveryMessageIsEmpty) {
  EXPECT_EQ(CurrentMessageUnit(), nullptr);
  EXPECT_EQ(message(0, 0, 0), "");
  // Filled beforehand, so a call that returned the buffer without ending it at its first byte
  // would show x's.
  char text[8] = "xxxxxxx";
  EXPECT_STREQ(eGetMessage(10, 1, 1, text, sizeof text), "");
}

TEST_F(MessageUnitsTest, SetMessageUnitSelectsByExactName) {
  load("FIRST", "1 0 0 = first");
  load("SECOND", "1 0 0 = second");
  EXPECT_EQ(message(1, 0, 0), "second") << "a load makes its unit current";
  // An unknown name does not keep the previous unit: it leaves no current unit at all.
  SetMessageUnit("THIRD");
  EXPECT_EQ(CurrentMessageUnit(), nullptr);
  EXPECT_EQ(message(1, 0, 0), "");
  SetMessageUnit("FIRST");
  EXPECT_EQ(message(1, 0, 0), "first");
  SetMessageUnit("first");
  EXPECT_EQ(message(1, 0, 0), "") << "names are compared with case";
  SetMessageUnit(nullptr);
  EXPECT_EQ(message(1, 0, 0), "");
}

TEST_F(MessageUnitsTest, FiveUnitsAtMostAndReloadingReplaces) {
  for (const char* name : {"U1", "U2", "U3", "U4", "U5"}) load(name, std::string("1 0 0 = ") + name);
  // Not load(), which asserts success: this sixth load has to fail although its files are sound.
  addFiles("U6", compiledSource("1 0 0 = U6"));
  EXPECT_EQ(LoadMessageUnit("U6"), 0);
  EXPECT_EQ(MessageUnitCount(), 5u);
  EXPECT_EQ(message(1, 0, 0), "U5") << "the refused load left the current unit";
  SetMessageUnit("U6");
  EXPECT_EQ(message(1, 0, 0), "");

  // With five units loaded, a load under a name already present still succeeds, because it takes
  // the place of the old unit instead of adding a sixth.
  load("U2", "1 0 0 = U2 again");
  EXPECT_EQ(MessageUnitCount(), 5u);
  // Moving to U3 first makes the next call find U2 by name, so the text comes from the stored unit
  // and not merely from the one the load left current.
  SetMessageUnit("U3");
  SetMessageUnit("U2");
  EXPECT_EQ(message(1, 0, 0), "U2 again");
}

TEST_F(MessageUnitsTest, UnloadFreesEveryUnit) {
  load("FIRST", "1 0 0 = first");
  load("SECOND", "1 0 0 = second");
  UnloadMessageUnits();
  EXPECT_EQ(MessageUnitCount(), 0u);
  EXPECT_EQ(CurrentMessageUnit(), nullptr);
  SetMessageUnit("FIRST");
  EXPECT_EQ(message(1, 0, 0), "");
  char text[16];
  EXPECT_STREQ(eGetMessage(1, 0, 0, text, sizeof text), "") << "the chess library no longer reads the units";
  load("FIRST", "1 0 0 = first");
  EXPECT_EQ(message(1, 0, 0), "first");
}

TEST_F(MessageUnitsTest, AFailedLoadChangesNothing) {
  load("GOOD", "1 0 0 = good");
  // A sound pair of files, from which each case departs in one respect only.
  const CompiledMessageUnit good = compiledSource("1 0 0 = good");
  struct Case {
    const char* name;
    const char* unit;
    std::vector<std::uint8_t> cellFile;
    bool withPool;
  };
  // The sizes fail at different points. One byte cannot hold the 16-bit count. A count of 3 needs
  // 2 + 2 * 3 = 8 bytes, but that file has 5. The cut cell lacks just its last byte. The last two
  // cases have sound files, so only the name can be the reason for the refusal.
  const std::vector<Case> cases = {
      {"no .CEL file", "NOCEL", {}, true},
      {"no .STR file", "NOSTR", good.cellFile, false},
      {"empty .CEL", "EMPTY", {}, true},
      {".CEL of one byte", "ONEBYTE", {1}, true},
      {".CEL shorter than its index", "SHORTINDEX", {3, 0, 0xFF, 0xFF, 0xFF}, true},
      {"a cell cut short", "CUTCELL", std::vector<std::uint8_t>(good.cellFile.begin(), good.cellFile.end() - 1), true},
      {"a name of 20 characters", "NAMEOFTWENTYLETTERS_", good.cellFile, true},
      {"an empty name", "", good.cellFile, true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // A missing file and an empty one both have an empty vector in the table, so the case's name
    // decides whether the .CEL entry is created.
    if (std::strcmp(test.name, "no .CEL file") != 0) files_.files[std::string(test.unit) + ".CEL"] = test.cellFile;
    if (test.withPool) files_.files[std::string(test.unit) + ".STR"] = good.stringPool;
    EXPECT_EQ(LoadMessageUnit(test.unit), 0);
    EXPECT_EQ(MessageUnitCount(), 1u);
    EXPECT_EQ(message(1, 0, 0), "good");
  }
  EXPECT_EQ(LoadMessageUnit(nullptr), 0);
}

TEST_F(MessageUnitsTest, AlternativesAreChosenEvenly) {
  load("ENGMESS", "3 0 0 = one\n3 0 0 = two\n3 0 0 = three\n");
  std::map<std::string, int> counts;
  for (int i = 0; i < 3000; ++i) ++counts[message(3, 0, 0)];
  // An empty text or a mixed-up phrase would add a fourth key and end the test here.
  ASSERT_EQ(counts.size(), 3u) << "every wording comes up, and nothing else";
  int fewest = 3000;
  int most = 0;
  for (const auto& [wording, count] : counts) {
    fewest = std::min(fewest, count);
    most = std::max(most, count);
  }
  // About 1000 draws are expected for each wording. Counts such as 1100, 1000 and 900 pass, while
  // 1600, 800 and 600 fail, so the bound allows for chance but not for a clear bias.
  EXPECT_LT(most, 2 * fewest);
}

TEST_F(MessageUnitsTest, CountsZeroAndOneGiveTheCellItself) {
  for (const std::uint8_t count : {0, 1}) {
    SCOPED_TRACE(count);
    // The length 11 is given because a string built from the bare literal would stop at the first
    // NUL. "self" and its NUL fill bytes 0 to 4, so "other" starts at 5.
    RawUnit raw{{0}, {cell(0, 0, 0), cell(0, 0, 5)}, std::string("self\0other\0", 11)};
    raw.cells[0].alternatives = count;
    // The link leads to a real second cell, so following it despite a count of 0 or 1 would return
    // "other" in some of the 50 draws.
    raw.cells[0].nextAlternative = 1;
    addFiles("RAW", raw.files());
    ASSERT_EQ(LoadMessageUnit("RAW"), 1);
    for (int i = 0; i < 50; ++i) ASSERT_EQ(message(0, 0, 0), "self");
  }
}

// Damaged units load (their sizes are right), and their bad cells give "".
TEST_F(MessageUnitsTest, DamagedCellsGiveEmptyTexts) {
  const std::string pool("a\0b\0", 4);
  struct Case {
    const char* name;
    RawUnit unit;
    // Selector 1 of the lookup; selector 2 is 0 in these cases. The linked cells carry selector 1
    // = 1, so looking for 2 forces the walk along the damaged chain.
    int selector1;
  };
  // Takes a pointer to the link member, so the same two cells serve for selector-1 and selector-2
  // chains; from0 and from1 are the links of cell 0 and cell 1.
  auto linked = [&](std::uint16_t MessageCell::*link, std::uint16_t from0, std::uint16_t from1) {
    RawUnit raw{{0}, {cell(1, 0, 0), cell(1, 0, 2)}, pool};
    raw.cells[0].*link = from0;
    raw.cells[1].*link = from1;
    return raw;
  };
  // Several values sit right on a limit. Cells 0 and 1 exist, so a first cell of 2 is one too far,
  // and offset 4 equals the pool's size. Offset 0x10000 would become 0, and find "a", if cut to 16
  // bits. In the last case the pool does reach the no-phrase offset, so only the marker's meaning
  // can give an empty text. A looping chain must end the lookup instead of hanging it.
  const std::vector<Case> cases = {
      {"first cell beyond the cells", RawUnit{{2}, {cell(2, 0, 0), cell(2, 0, 2)}, pool}, 2},
      {"selector-1 link beyond the cells", linked(&MessageCell::nextSelector1, 7, kNoCell), 2},
      {"looping selector-1 chain", linked(&MessageCell::nextSelector1, 1, 0), 2},
      {"selector-1 chain looping on itself", linked(&MessageCell::nextSelector1, 0, kNoCell), 2},
      {"offset at the pool's end", RawUnit{{0}, {cell(2, 0, 4)}, pool}, 2},
      {"offset beyond the pool", RawUnit{{0}, {cell(2, 0, 0x10000)}, pool}, 2},
      {"phrase without NUL before the pool's end", RawUnit{{0}, {cell(2, 0, 0)}, "unterminated"}, 2},
      {"no-phrase offset in a pool over 64 KB",
       RawUnit{{0}, {cell(2, 0, kNoPhrase)}, std::string(0x10000, 'x') + std::string(1, '\0')}, 2},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    addFiles("BAD", test.unit.files());
    ASSERT_EQ(LoadMessageUnit("BAD"), 1);
    EXPECT_EQ(message(0, test.selector1, 0), "");
  }

  // Selector-2 chains: a link beyond the cells and a loop.
  for (const std::uint16_t to : {std::uint16_t{9}, std::uint16_t{0}}) {
    // Cell 0 leads to cell 1, and cell 1 leads either beyond the two cells or back to cell 0.
    RawUnit raw = linked(&MessageCell::nextSelector2, 1, to);
    raw.cells[1].selector2 = 3;
    addFiles("BAD", raw.files());
    ASSERT_EQ(LoadMessageUnit("BAD"), 1);
    // Selector 2 = 3 is found in cell 1 before its bad link is used, so damage further along does
    // not hide it; 4 matches neither cell and runs into the damage.
    EXPECT_EQ(message(0, 1, 3), "b");
    EXPECT_EQ(message(0, 1, 4), "");
  }
}

TEST_F(MessageUnitsTest, AnAlternativeCountLongerThanItsChain) {
  RawUnit raw{{0}, {cell(0, 0, 0), cell(0, 0, 2)}, std::string("a\0b\0", 4)};
  // Three draws are possible but the chain holds two cells: the first gives "a", the second "b",
  // and the third runs off the end and gives an empty text.
  raw.cells[0].alternatives = 3;
  raw.cells[0].nextAlternative = 1;
  addFiles("BAD", raw.files());
  ASSERT_EQ(LoadMessageUnit("BAD"), 1);
  std::set<std::string> seen;
  for (int i = 0; i < 300; ++i) seen.insert(message(0, 0, 0));
  EXPECT_EQ(seen, (std::set<std::string>{"a", "b", ""}));
}

TEST_F(MessageUnitsTest, CopiesAreBounded) {
  const std::string longPhrase(3000, 'x');
  // The second phrase starts at 3001, after 3000 x's and their NUL.
  addFiles("LONG", RawUnit{{0, 1}, {cell(0, 0, 0), cell(0, 0, 3001)}, longPhrase + '\0' + "abc {H:e4} def" + '\0'}.files());
  ASSERT_EQ(LoadMessageUnit("LONG"), 1);

  std::vector<char> buffer(kMessageTextSize + 16, '#');
  get_message(0, 0, 0, buffer.data());
  EXPECT_EQ(std::strlen(buffer.data()), kMessageTextSize - 1) << "the unbounded form stops at the documented size";
  EXPECT_EQ(buffer[kMessageTextSize], '#');

  struct Case {
    std::size_t capacity;
    const char* expected;
  };
  // The phrase has 14 characters, so 15 bytes hold it with its NUL and 14 lose the final f. The
  // braces close at the tenth character, so 11 bytes keep them; with 10 the whole braced part is
  // dropped, since a copy must not end inside it. One byte holds only the NUL.
  for (const Case& test : {Case{15, "abc {H:e4} def"}, Case{14, "abc {H:e4} de"}, Case{11, "abc {H:e4}"},
                           Case{10, "abc "}, Case{6, "abc "}, Case{5, "abc "}, Case{1, ""}}) {
    SCOPED_TRACE(test.capacity);
    // One byte more than the capacity passed on, to catch a write past the end.
    std::vector<char> out(test.capacity + 1, '#');
    get_message(1, 0, 0, out.data(), test.capacity);
    EXPECT_STREQ(out.data(), test.expected);
    EXPECT_EQ(out[test.capacity], '#');
  }
  char untouched = '#';
  // With no capacity there is no room even for a NUL, so nothing may be written.
  get_message(1, 0, 0, &untouched, 0);
  EXPECT_EQ(untouched, '#');
}

}  // namespace
