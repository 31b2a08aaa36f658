// The byte-swap templates of the data records: which bytes each converts
// and how many it covers, compared with the stored layouts; a conversion as
// a big-endian machine makes it, applied twice, gives the record back.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "CByteSwap.h"
#include "byte_swap_layouts.h"
#include "byte_swap_templates.h"

namespace {

// A converted field: its offset from the record's start and its width.
struct Conversion {
  // Signed, because the chess set test counts from its tables, and the header may lie below them
  // in memory.
  long offset;
  unsigned long width;
  bool operator==(const Conversion&) const = default;
};

using Conversions = std::vector<Conversion>;

// Found by GoogleTest through the argument's namespace, so a failed comparison shows 44/4 for a
// 4-byte field at 44 instead of raw bytes.
void PrintTo(const Conversion& conversion, std::ostream* out) {
  *out << conversion.offset << "/" << conversion.width;
}

// A walk over the layouts that notes every converted field and, when asked,
// reverses its bytes as the templates do on a big-endian machine.
class TestWalk {
 public:
  // Offers the calls the layout templates make on a walker, so the layouts themselves decide which
  // fields are noted. The cursor starts at the record and each call moves it on.
  explicit TestWalk(void* record) : at_(static_cast<unsigned char*>(record)) {}

  // Passes over bytes that stay as stored. They are not noted in seen, but they still count in the
  // bytes covered.
  TestWalk& Raw(unsigned long size) {
    at_ += size;
    return *this;
  }
  TestWalk& Fields16(unsigned long count = 1) {
    for (unsigned long i = 0; i < count; ++i) field(2);
    return *this;
  }
  TestWalk& Fields32(unsigned long count = 1) {
    for (unsigned long i = 0; i < count; ++i) field(4);
    return *this;
  }
  std::uint16_t Field16Value() {
    // The value is loaded before field() runs, because field() may reverse these bytes and moves
    // the cursor past them. With the stored bytes 3, 0 the layout gets the count 3 even on a
    // reversing walk.
    const std::uint16_t value = CByteSwap::LoadLittle16(at_);
    field(2);
    return value;
  }
  std::uint32_t Field32Value() {
    const std::uint32_t value = CByteSwap::LoadLittle32(at_);
    field(4);
    return value;
  }
  // Each call returns the address just after the record it walked, and the next one starts there,
  // so consecutive records may differ in length.
  TestWalk& Nested(ByteSwapTemplate layout, long depth, long count = 1) {
    for (long i = 0; i < count; ++i) at_ = static_cast<unsigned char*>(layout(at_, depth + 1));
    return *this;
  }
  void* Address() const { return at_; }

  // Where the offsets count from, and whether fields are reversed.
  static inline const unsigned char* base = nullptr;
  static inline bool reverse = false;
  // Static because a layout is called with just a record and a depth, which leaves no argument for
  // handing findings back. Nested walks add to the same list, so it holds the fields in the order
  // they were met.
  static inline Conversions seen;

 private:
  void field(unsigned long width) {
    // The offset is taken before the cursor moves, and against base rather than the start of the
    // nested record, so fields of inner records count from the outermost one.
    seen.push_back({static_cast<long>(at_ - base), width});
    // Naming big endian as the machine's order makes the bytes turn round on a little-endian host
    // too, so both kinds of machine run the same test.
    if (reverse) CByteSwap::ConvertNumber<std::endian::big>(at_, width);
    at_ += width;
  }

  unsigned char* at_;
};

// Walks the layout over the record and answers the fields it converted and
// the bytes it covered.
Conversions walkOf(ByteSwapTemplate layout, unsigned char* record, long& covered, bool reverse = false) {
  // The walk's state outlives a call, so all three parts are set anew here. Without the clear,
  // fields of the previous record would stand in front of this one's.
  TestWalk::base = record;
  TestWalk::reverse = reverse;
  TestWalk::seen.clear();
  // The layout returns the address after the record, so the difference is its length, skipped
  // bytes included.
  covered = static_cast<unsigned char*>(layout(record, 0)) - record;
  return TestWalk::seen;
}

// The stored layouts' converted fields, as offsets from the record's start.
Conversions words(long offset, int count = 1) {
  Conversions list;
  for (int i = 0; i < count; ++i) list.push_back({offset + 4L * i, 4});
  return list;
}
// For example, halves(7, 3) gives 2-byte fields at 7, 9 and 11.
Conversions halves(long offset, int count = 1) {
  Conversions list;
  for (int i = 0; i < count; ++i) list.push_back({offset + 2L * i, 2});
  return list;
}
// Keeps the parts in the order given. The lists are compared element by element, so parts must be
// named in the order the layout walks them.
Conversions join(std::initializer_list<Conversions> parts) {
  Conversions list;
  for (const Conversions& part : parts) list.insert(list.end(), part.begin(), part.end());
  return list;
}
// Words at 44 and 48, a half at 52 and a word at 60. The bytes from 54 to 59 are left out because
// they are single-byte values with no order to convert. For a move at 4440 the fields fall at
// 4484, 4488, 4492 and 4500.
Conversions moveAt(long offset) { return join({words(offset + 44, 2), halves(offset + 52), words(offset + 60)}); }
Conversions postAt(long offset) { return words(offset + 8, 4); }
Conversions statAt(long offset) { return words(offset, 5); }

struct TemplateCase {
  const char* name;
  ByteSwapTemplate byteSwapTemplate;
  ByteSwapTemplate layout;  // the same layout walked by the test
  long size;                // covered by a record of zero bytes
  Conversions converted;
  bool readsItsCounts;      // converts only from file order
};

// Makes GoogleTest show the row's name as the parameter.
void PrintTo(const TemplateCase& record, std::ostream* out) { *out << record.name; }

std::vector<TemplateCase> templateCases() {
  using namespace recordlayout;
  // Sizes are those of a zeroed record, whose stored counts all read as none: EngineMessages
  // covers just its 2-byte count. Offsets of inner records follow from the sizes before them. In
  // PLAYER the post record at 300 is 2072 bytes long, so the statistics start at 2372; their 2068
  // bytes lead to the first move at 4440, the second follows 64 bytes later at 4504, and the last
  // word stands at 4568.
  return {
      {"CHESSMOVE", CHESSMOVE_ByteSwapFunc, chessMove<TestWalk>, 64, moveAt(0), false},
      {"CHESSMOVE_V7", CHESSMOVE_V7_ByteSwapFunc, chessMoveV7<TestWalk>, 54, join({words(40, 2), halves(48)}), false},
      {"PLAYER", _PLAYER_ByteSwapFunc, player<TestWalk>, 4576,
       join({words(260, 9), postAt(300), statAt(2372), moveAt(4440), moveAt(4504), words(4568)}), false},
      {"PLAYER_V8", _PLAYER_V8_ByteSwapFunc, playerV8<TestWalk>, 4500,
       join({words(260, 7), postAt(292), statAt(2364), moveAt(4432)}), false},
      {"PLAYER_V7", _PLAYER_V7_ByteSwapFunc, playerV7<TestWalk>, 276, join({words(0, 3), words(272)}), false},
      {"ENGINE_POST", _ENGINE_POST_ByteSwapFunc, enginePost<TestWalk>, 2072, postAt(0), false},
      {"ENGINE_STAT", _ENGINE_STAT_ByteSwapFunc, engineStat<TestWalk>, 2068, statAt(0), false},
      {"TIME_CONTROL", _TIME_CONTROL_ByteSwapFunc, timeControl<TestWalk>, 44, words(0, 11), false},
      {"TIME_CONTROL_V7", _TIME_CONTROL_V7_ByteSwapFunc, timeControl<TestWalk>, 44, words(0, 11), false},
      {"TimeControl_t", TimeControl_t_ByteSwapFunc, words32<TestWalk, 9>, 36, words(0, 9), false},
      {"PGNIndexType", PGNIndexType_ByteSwapFunc, words32<TestWalk, 2>, 8, words(0, 2), false},
      {"PERSONALITY", _PERSONALITY_ByteSwapFunc, personality<TestWalk>, 3104, words(36, 39), false},
      {"sPosition", sPosition_ByteSwapFunc, rawBytes<TestWalk, 70>, 70, {}, false},
      {"DoNotSwap", DoNotSwap_ByteSwapFunc, rawBytes<TestWalk, 1>, 1, {}, false},
      {"sMove", sMove_ByteSwapFunc, word16<TestWalk>, 2, halves(0), false},
      {"COMPLETE_MOVE", COMPLETE_MOVE_ByteSwapFunc, completeMove<TestWalk>, 3, halves(0), false},
      {"DB_INFO", DB_INFO_ByteSwapFunc, words32<TestWalk, 12>, 48, words(0, 12), false},
      {"sDBHeader", sDBHeader_ByteSwapFunc, words32<TestWalk, 16>, 64, words(0, 16), false},
      {"sGameHeader", sGameHeader_ByteSwapFunc, words32<TestWalk, 20>, 80, words(0, 20), false},
      {"sPlayerInfo", sPlayerInfo_ByteSwapFunc, playerInfo<TestWalk>, 48, words(40, 2), false},
      {"BOOKMOVE", BOOKMOVE_ByteSwapFunc, word16<TestWalk>, 2, halves(0), false},
      {"BOOKCOMMENT", _BOOKCOMMENT_ByteSwapFunc, bookComment<TestWalk, 4>, 6, words(0), false},
      {"OLD_BOOKCOMMENT", _OLD_BOOKCOMMENT_ByteSwapFunc, bookComment<TestWalk, 2>, 4, halves(0), false},
      {"EngineMessages", EngineMessages_ByteSwapFunc, engineMessages<TestWalk>, 2, halves(0), true},
      {"message_struct_type", message_struct_type_ByteSwapFunc, messageEntry<TestWalk>, 13,
       join({words(3), halves(7, 3)}), false},
      {"DATFILE_HEADER", _DATFILE_HEADER_ByteSwapFunc, datFileHeader<TestWalk>, 32, join({words(0), words(20, 2)}),
       false},
      {"DATFILE_ITEM", _DATFILE_ITEM_ByteSwapFunc, datFileItem<TestWalk>, 80, words(68, 3), false},
      {"TOURNAMENT", _TOURNAMENT_ByteSwapFunc, tournament<TestWalk>, 116, join({words(0, 15), words(60, 11)}),
       false},
      {"TOURN_PLAYER", _TOURN_PLAYER_ByteSwapFunc, tournamentPlayer<TestWalk>, 3188,
       join({words(36, 39), words(3136, 13)}), false},
      {"TOURN_GAME", _TOURN_GAME_ByteSwapFunc, tournamentGame<TestWalk>, 8, words(4), false},
      {"BOARD", _BOARD_ByteSwapFunc, boardSet<TestWalk>, 1568,
       join({words(288, 15), words(1404, 6), words(1556, 3)}), false},
      {"PIECE_SET", _PIECE_SET_ByteSwapFunc, pieceSet<TestWalk>, 388, join({words(288, 6), words(376, 3)}), false},
      {"CHESS_SET_HEADER", _CHESS_SET_HEADER_ByteSwapFunc, chessSetHeader<TestWalk>, 24, words(0, 3), true},
  };
}

// A record buffer as the readers hold one: aligned, large enough for any
// record of the table.
struct alignas(16) RecordBuffer {
  // Must exceed the longest row, PLAYER with 4576 bytes. The zero fill matters as well, since
  // records with stored counts are measured with those counts at zero.
  unsigned char bytes[8192] = {};
};

class ByteSwapTemplateTest : public ::testing::TestWithParam<TemplateCase> {};

TEST_P(ByteSwapTemplateTest, ConvertsTheStoredLayoutsFields) {
  const TemplateCase& record = GetParam();
  RecordBuffer buffer;
  long covered = 0;
  // The field list comes from the test's own walk over the layout. The template under test is held
  // to the same length below, and must hand back null for a null record.
  EXPECT_EQ(walkOf(record.layout, buffer.bytes, covered), record.converted);
  EXPECT_EQ(covered, record.size);
  EXPECT_EQ(CByteSwap::ApplyTemplate(buffer.bytes, record.byteSwapTemplate, 1, 0), record.size);
  EXPECT_EQ(record.byteSwapTemplate(nullptr, 0), nullptr);
}

// The templates that do not read counts of their own record convert in
// both directions.
std::vector<TemplateCase> twoWayCases() {
  // A reversed count cannot be read again: 3 stored as 3, 0 becomes 0, 3, which a second pass
  // would take for 768 cells. The book comments stay in, because their length is a single byte
  // that reversal leaves alone.
  std::vector<TemplateCase> cases;
  for (const TemplateCase& record : templateCases())
    if (!record.readsItsCounts) cases.push_back(record);
  return cases;
}

class TwoWayTemplateTest : public ::testing::TestWithParam<TemplateCase> {};

TEST_P(TwoWayTemplateTest, ABigEndianConversionTwiceGivesTheRecordBack) {
  const TemplateCase& record = GetParam();
  RecordBuffer buffer;
  // The fixed seed gives the same bytes on each run, so a failure can be repeated.
  std::mt19937 random(7);
  for (unsigned char& byte : buffer.bytes) byte = static_cast<unsigned char>(random());
  const RecordBuffer original = buffer;
  long covered = 0;
  walkOf(record.layout, buffer.bytes, covered, true);
  for (const Conversion& field : record.converted) {
    const unsigned char* was = original.bytes + field.offset;
    const unsigned char* now = buffer.bytes + field.offset;
    // The first byte must now be the field's former last one, was[3] for a word and was[1] for a
    // half. This shows that the first pass did reverse something; two passes that did nothing
    // would also give the record back.
    EXPECT_EQ(now[0], was[field.width - 1]) << "field at " << field.offset << " reversed";
  }
  walkOf(record.layout, buffer.bytes, covered, true);
  // Compares the whole buffer, so the bytes after the record must come out unchanged as well.
  EXPECT_EQ(std::memcmp(buffer.bytes, original.bytes, sizeof buffer.bytes), 0);
}

// The row's name becomes part of the test's name, so names in the table must be unique and consist
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Records, ByteSwapTemplateTest, ::testing::ValuesIn(templateCases()),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Records, TwoWayTemplateTest, ::testing::ValuesIn(twoWayCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ByteSwapTemplates, MessageEntriesFollowEveryThirteenBytes) {
  RecordBuffer buffer;
  // Three entries of 13 bytes make 39: they follow one another without padding, so later entries
  // start at odd or unaligned offsets.
  EXPECT_EQ(CByteSwap::ApplyTemplate(buffer.bytes, message_struct_type_ByteSwapFunc, 3, 0), 39);
  long covered = 0;
  Conversions entries;
  unsigned char* at = buffer.bytes;
  for (int i = 0; i < 3; ++i) {
    const Conversions one = walkOf(recordlayout::messageEntry<TestWalk>, at, covered);
    EXPECT_EQ(covered, 13);
    // walkOf counts from the entry it is given, so the entry's distance from the buffer's start is
    // added. The word at 3 becomes 16 in the second entry and 29 in the third.
    for (const Conversion& field : one) entries.push_back({field.offset + (at - buffer.bytes), field.width});
    at += covered;
  }
  EXPECT_EQ(entries, join({words(3), halves(7, 3), words(16), halves(20, 3), words(29), halves(33, 3)}));
}

TEST(ByteSwapTemplates, RecordsOfStoredLengthCoverWhatTheirCountsSay) {
  struct Case {
    const char* name;
    std::vector<unsigned char> bytes;
    ByteSwapTemplate byteSwapTemplate;
    ByteSwapTemplate layout;
    long covered;
    Conversions converted;
  };
  // 0xEE stands right after the last byte each case sets on purpose. Three cells take 2 + 3 * 2 =
  // 8 bytes, and the count is itself a converted half, hence four halves. A book comment covers
  // its 6 bytes for an empty text plus the length, 6 + 10 = 16, and the older form 4 + 10 = 14.
  const Case cases[] = {
      {"no message cells", {0, 0, 0xEE}, EngineMessages_ByteSwapFunc, recordlayout::engineMessages<TestWalk>, 2,
       halves(0)},
      {"three message cells", {3, 0, 1, 0, 2, 0, 3, 0, 0xEE}, EngineMessages_ByteSwapFunc,
       recordlayout::engineMessages<TestWalk>, 8, halves(0, 4)},
      {"book comment of ten", {1, 2, 3, 4, 10, 0xEE}, _BOOKCOMMENT_ByteSwapFunc,
       recordlayout::bookComment<TestWalk, 4>, 16, words(0)},
      {"older book comment of ten", {1, 2, 10, 0xEE}, _OLD_BOOKCOMMENT_ByteSwapFunc,
       recordlayout::bookComment<TestWalk, 2>, 14, halves(0)},
  };
  for (const Case& record : cases) {
    SCOPED_TRACE(record.name);
    RecordBuffer buffer;
    std::memcpy(buffer.bytes, record.bytes.data(), record.bytes.size());
    long covered = 0;
    EXPECT_EQ(walkOf(record.layout, buffer.bytes, covered), record.converted);
    EXPECT_EQ(covered, record.covered);
    // The walk above ran without reversal and left the buffer as it was, so the template reads the
    // same counts.
    EXPECT_EQ(CByteSwap::ApplyTemplate(buffer.bytes, record.byteSwapTemplate, 1, 0), record.covered);
  }
}

TEST(ByteSwapTemplates, TheChessSetHeaderConvertsTheTablesItPointsTo) {
  _CHESS_SET_HEADER header{};
  long covered = 0;
  // With all counts zero and no tables, only the header's own three words are met.
  EXPECT_EQ(walkOf(recordlayout::chessSetHeader<TestWalk>, reinterpret_cast<unsigned char*>(&header), covered),
            words(0, 3));
  EXPECT_EQ(covered, 24);

  // One board and two piece sets; the offsets count from the board table,
  // which the piece sets follow.
  alignas(16) unsigned char tables[kStoredBoardSetSize + 2 * kStoredPieceSetSize] = {};
  header.boardCount = 1;
  header.pieceSetCount = 2;
  header.nameCount = 5;  // text only: nothing to convert
  header.boards = tables;
  header.pieceSets = tables + kStoredBoardSetSize;
  // Points at the board table on purpose: if names were converted, extra fields would turn up in
  // the list.
  header.names = tables;
  // Set by hand because walkOf would count from the header, while the expected offsets count from
  // the tables. Reversal is still off from the walkOf call above.
  TestWalk::base = tables;
  TestWalk::seen.clear();
  // The answer stays 24, as the tables lie outside the header and do not add to its length.
  EXPECT_EQ(recordlayout::chessSetHeader<TestWalk>(&header, 0), reinterpret_cast<unsigned char*>(&header) + 24);
  const long pieceSets = static_cast<long>(kStoredBoardSetSize);
  const long header0 = reinterpret_cast<unsigned char*>(&header) - tables;
  // The header's words come first, then the board, then the piece sets in table order, the second
  // one 388 bytes after the first.
  EXPECT_EQ(TestWalk::seen, join({words(header0, 3), words(288, 15), words(1404, 6), words(1556, 3),
                                  words(pieceSets + 288, 6), words(pieceSets + 376, 3),
                                  words(pieceSets + 388 + 288, 6), words(pieceSets + 388 + 376, 3)}));
  EXPECT_EQ(CByteSwap::ApplyTemplate(&header, _CHESS_SET_HEADER_ByteSwapFunc, 1, 0), 24);
}

}  // namespace
