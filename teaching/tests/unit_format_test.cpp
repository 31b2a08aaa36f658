// The compiled files, read back by a reader of this test's own that knows
// only the file layout: the message count N, N first cells (0xFFFF: none),
// then 13-byte little-endian cells {selector 1, selector 2, alternatives,
// u32 phrase offset, u16 next alternative, u16 next selector-1 cell, u16 next
// selector-2 cell} to the end of the file; phrases are NUL-terminated in the
// pool.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <tuple>

#include "unit_fixture.h"

namespace {

// Checks the compiler's output against an independent reading of the bytes, so that a mistake
// shared by the program's own writer and reader cannot hide. ReadUnit splits the two files into
// index, cells and pool, and its wordings() turns the chains back into a map from id and selectors
// to texts, which the tests compare with what the source said. Other tests compare whole files, or
// check the limits that 8-bit and 16-bit fields impose. The value 0xFFFF serves both as the end of
// a chain and as the offset of a cell without a phrase.
constexpr unsigned kEnd = 0xFFFF;

// The members stand in file order, which the reader's brace initialisation relies on.
struct ReadCell {
  unsigned selector1, selector2, alternatives, offset, nextAlternative, nextSelector1, nextSelector2;
};

struct ReadUnit {
  std::vector<unsigned> firstCells;
  std::vector<ReadCell> cells;
  std::vector<std::uint8_t> pool;

  explicit ReadUnit(const CompiledMessageUnit& files) : pool(files.stringPool) {
    const std::vector<std::uint8_t>& cel = files.cellFile;
    // The low byte comes first: 0x34 0x12 reads as 0x1234. The checked at() makes a file that is
    // too short throw instead of reading past its end.
    auto u16 = [&](std::size_t at) { return unsigned(cel.at(at)) | unsigned(cel.at(at + 1)) << 8; };
    const unsigned count = u16(0);
    for (unsigned i = 0; i < count; ++i) firstCells.push_back(u16(2 + 2 * i));
    const std::size_t start = 2 + 2 * std::size_t{count};
    EXPECT_EQ((cel.size() - start) % 13, 0u) << "whole cells";
    // Starts after the index, at byte 8 for three messages, and leaves an incomplete last cell
    // unread; the expectation above has already reported it.
    for (std::size_t at = start; at + 13 <= cel.size(); at += 13)
      cells.push_back({cel[at], cel[at + 1], cel[at + 2], u16(at + 3) | u16(at + 5) << 16, u16(at + 7), u16(at + 9),
                       u16(at + 11)});
  }

  std::string phrase(unsigned offset) const {
    if (offset == kEnd) return "";
    EXPECT_LT(offset, pool.size());
    std::string text;
    // The checked access throws if a phrase has no NUL before the pool ends.
    for (std::size_t at = offset; pool.at(at) != 0; ++at) text += static_cast<char>(pool[at]);
    return text;
  }

  // Every wording of every key, by walking the three chains.
  std::map<std::tuple<unsigned, unsigned, unsigned>, std::vector<std::string>> wordings() const {
    std::map<std::tuple<unsigned, unsigned, unsigned>, std::vector<std::string>> found;
    // The middle loop steps from row to row, one for each selector-1 value, and the inner loop
    // follows selector 2 from the head of the row, which is itself the first cell of that chain.
    for (unsigned id = 0; id < firstCells.size(); ++id)
      for (unsigned row = firstCells[id]; row != kEnd; row = cells.at(row).nextSelector1)
        for (unsigned at = row; at != kEnd; at = cells.at(at).nextSelector2) {
          // The key comes from the cell itself, so a list that already has texts means two routes
          // lead to the same key.
          std::vector<std::string>& list = found[{id, cells[at].selector1, cells[at].selector2}];
          EXPECT_TRUE(list.empty()) << "a key is reached once";
          unsigned wording = at;
          // A count of 0 is read like 1. If the chain is shorter than its count, the end marker is
          // used as an index and at() throws.
          for (unsigned n = 0; n < std::max(1u, cells[at].alternatives); ++n, wording = cells.at(wording).nextAlternative)
            list.push_back(phrase(cells.at(wording).offset));
        }
    return found;
  }
};

using Wordings = std::map<std::tuple<unsigned, unsigned, unsigned>, std::vector<std::string>>;

TEST(UnitFormat, AFourCellSourceInTheFileLayout) {
  const CompiledMessageUnit files = compiledSource(
      "2 3 0 = three\n"
      "2 1 1 = one\n"
      "2 1 2 = two\n"
      "2 1 1 = un\n");
  // The count, three index entries and four cells: 2 + 6 + 52 = 60 bytes.
  EXPECT_EQ(files.cellFile.size(), 2 + 2 * 3 + 4 * 13u);
  const ReadUnit unit(files);
  ASSERT_EQ(unit.firstCells.size(), 3u) << "N is the highest message + 1";
  EXPECT_EQ(unit.firstCells[0], kEnd);
  EXPECT_EQ(unit.firstCells[1], kEnd);
  ASSERT_EQ(unit.cells.size(), 4u);

  // Message 2 starts with selectors 1 1 although 3 0 is written first, so the cells are chained by
  // selector value and not by line. The repeated key 1 1 becomes an alternative of the first cell.
  const ReadCell& first = unit.cells.at(unit.firstCells[2]);
  EXPECT_EQ(first.selector1, 1u);
  EXPECT_EQ(first.selector2, 1u);
  EXPECT_EQ(first.alternatives, 2u);
  EXPECT_EQ(unit.phrase(first.offset), "one");
  const ReadCell& alternative = unit.cells.at(first.nextAlternative);
  EXPECT_EQ(unit.phrase(alternative.offset), "un");
  EXPECT_EQ(alternative.nextAlternative, kEnd);
  const ReadCell& secondInRow = unit.cells.at(first.nextSelector2);
  EXPECT_EQ(secondInRow.selector2, 2u);
  EXPECT_EQ(unit.phrase(secondInRow.offset), "two");
  EXPECT_EQ(secondInRow.nextSelector2, kEnd);
  const ReadCell& secondRow = unit.cells.at(first.nextSelector1);
  EXPECT_EQ(secondRow.selector1, 3u);
  EXPECT_EQ(unit.phrase(secondRow.offset), "three");
  EXPECT_EQ(secondRow.nextSelector1, kEnd);
  EXPECT_EQ(secondRow.nextSelector2, kEnd);
  // With their NULs, "three" takes 6 bytes, "one" and "two" 4 each and "un" 3.
  EXPECT_EQ(unit.pool.size(), 17u) << "each phrase once, with its NUL";
}

TEST(UnitFormat, CompilingIsCanonical) {
  const std::string source = "5 1 1 = a\n5 0 2 = b\n5 0 1 = c\n1 9 9 = d\n5 1 1 = e\n";
  const CompiledMessageUnit once = compiledSource(source);
  const CompiledMessageUnit twice = compiledSource(source);
  EXPECT_EQ(once.cellFile, twice.cellFile);
  EXPECT_EQ(once.stringPool, twice.stringPool);
  // Lines with different keys change places, but "a" still comes before "e". Both belong to 5 1 1,
  // and the order of wordings under one key is part of the result.
  const CompiledMessageUnit reordered = compiledSource("1 9 9 = d\n5 0 1 = c\n5 1 1 = a\n5 0 2 = b\n5 1 1 = e\n");
  EXPECT_EQ(once.cellFile, reordered.cellFile) << "the same lines in another order";
  EXPECT_EQ(once.stringPool, reordered.stringPool);
}

// A random source: keys, wordings and Windows-1252 texts with escapes.
struct RandomSource {
  std::string text;
  Wordings wordings;
};

RandomSource randomSource(std::uint32_t seed) {
  std::mt19937 random(seed);
  // A plain remainder instead of a library distribution: the standard fixes the output of mt19937
  // but not that of the distributions, so a seed gives the same source everywhere.
  auto below = [&](unsigned n) { return static_cast<unsigned>(random() % n); };
  const std::vector<std::string> pieces = {"pawn", "Läufer", "€", "{H:e4}", "\\n", "\\\\", " ", "%s", "œuvre", "\\t"};
  // What the pool should hold where it differs from the source text: escapes become single
  // characters, and UTF-8 letters become one Windows-1252 byte. A piece not listed here, such as
  // {H:e4} or %s, is stored as written.
  const std::map<std::string, std::string> stored = {{"Läufer", "L\xE4ufer"}, {"€", "\x80"},  {"\\n", "\n"},
                                                     {"\\\\", "\\"},         {"œuvre", "\x9Cuvre"}, {"\\t", "\t"}};
  RandomSource made;
  const unsigned lines = 20 + below(60);
  for (unsigned i = 0; i < lines; ++i) {
    const unsigned id = below(40), selector1 = below(6), selector2 = below(4);
    std::string written;
    std::string phrase;
    // Zero to four pieces. None gives an empty text, which reads back as "", and the single-space
    // piece can land at either end, so blanks there are compared too.
    for (unsigned n = below(5); n > 0; --n) {
      const std::string& piece = pieces[below(static_cast<unsigned>(pieces.size()))];
      written += piece;
      const auto found = stored.find(piece);
      phrase += found == stored.end() ? piece : found->second;
    }
    made.text += std::to_string(id) + " " + std::to_string(selector1) + " " + std::to_string(selector2) + " = " +
                 written + "\n";
    // Repeated keys collect their texts in line order, the order in which the chain of
    // alternatives must return them.
    made.wordings[{id, selector1, selector2}].push_back(phrase);
  }
  return made;
}

TEST(UnitFormat, RandomSourcesReadBackCellForCell) {
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    const RandomSource source = randomSource(seed);
    const CompiledMessageUnit files = compiledSource(source.text);
    EXPECT_EQ(ReadUnit(files).wordings(), source.wordings);
    // The map is sorted by id first, so its last key holds the highest message.
    const unsigned highest = std::get<0>(source.wordings.rbegin()->first);
    EXPECT_EQ(ReadUnit(files).firstCells.size(), highest + 1);
  }
}

TEST(UnitFormat, DumpGivesTheSourceBack) {
  for (std::uint32_t seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE(seed);
    // The added lines cover forms the random source lacks: the range and the list give 3 x 2 = 6
    // cells with one text, and message 39 gets a cell without a phrase.
    const CompiledMessageUnit files = compiledSource(randomSource(seed).text + "7 0-2 1,3 = ranged\n39 0 0 =\n");
    const std::optional<MessageUnit> unit = MessageUnit::fromFiles(files.cellFile, files.stringPool);
    ASSERT_TRUE(unit);
    // Whole files can be compared because compiling is canonical, so the dump need not repeat the
    // original order of the lines.
    const CompiledMessageUnit again = compiledSource(dumpMessageUnit(*unit));
    EXPECT_EQ(again.cellFile, files.cellFile);
    EXPECT_EQ(again.stringPool, files.stringPool);
  }
}

// Offsets are 32 bits, yet 0xFFFF means "no phrase": the phrase that would
// start there moves one byte on.
TEST(UnitFormat, NoPhraseStartsAtTheNoPhraseOffset) {
  std::string source;
  std::map<unsigned, std::string> phrases;
  // Phrases with their NULs filling exactly 65,535 bytes: the first is 1,022
  // bytes long, the 63 others 1,023.
  for (unsigned id = 0; id < 64; ++id) {
    // The leading number makes each phrase different, so none can share pool space with another,
    // and its digits count towards the length. The sizes add up to 1,023 + 63 * 1,024 = 65,535, so
    // the next phrase would start exactly at 0xFFFF.
    const std::string number = std::to_string(id);
    phrases[id] = number + std::string((id == 0 ? 1022 : 1023) - number.size(), 'a');
    source += number + " 0 0 = " + phrases[id] + "\n";
  }
  phrases[64] = "after the mark";
  source += "64 0 0 = after the mark\n";
  const CompiledMessageUnit files = compiledSource(source);
  const ReadUnit unit(files);
  // Each line here has a text, so a cell holding the marker would mean a lost phrase.
  for (const ReadCell& cell : unit.cells) EXPECT_NE(cell.offset, kEnd);
  Wordings expected;
  for (const auto& [id, phrase] : phrases) expected[{id, 0, 0}] = {phrase};
  EXPECT_EQ(unit.wordings(), expected);
}

TEST(UnitFormat, UnitsBeyondTheirLimitsAreRefused) {
  std::vector<SourceError> errors;
  MessageSource source;
  // 256 selector-1 values x 256 selector-2 values: 65,536 cells.
  parseMessageSource("1 0-255 0-255 = x\n", "big.txt", source);
  ASSERT_TRUE(source.errors.empty());
  // Links are 16 bits wide and 0xFFFF ends a chain, so usable indices run from 0 to 65,534; this
  // source needs one cell more than that.
  EXPECT_FALSE(compileMessageUnit(source.entries, errors));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(describeError(errors[0]), "big.txt:1: the unit has more than 65,535 cells");

  std::string wordings;
  for (int i = 0; i < 256; ++i) wordings += "3 0 0 = wording " + std::to_string(i) + "\n";
  // The vector still holds the first refusal, which would upset the count below.
  errors.clear();
  EXPECT_FALSE(compileMessageUnit(parsedSource(wordings), errors));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(describeError(errors[0]), "test.txt:256: message 3 0 0 has more than 255 wordings");
}

}  // namespace
