// The stored forms of the base's records, the naming rule of its files and
// the de-duplicating append of value records.
#include <cstring>

#include "database_test_support.h"

namespace {
// Owns an unnamed temporary stream, which the system deletes once the destructor closes it. An
// instance must not be copied, since both copies would close the same stream.
struct TempFile {
  TempFile() : file(std::tmpfile()) {}
  ~TempFile() { std::fclose(file); }
  // Returns the whole content whatever the current position. The flush pushes out buffered writes
  // first, the offset at the end gives the size, and the stream is left at the end of the file.
  std::vector<unsigned char> bytes() {
    std::fflush(file);
    std::fseek(file, 0, SEEK_END);
    std::vector<unsigned char> out(static_cast<std::size_t>(std::ftell(file)));
    std::fseek(file, 0, SEEK_SET);
    EXPECT_EQ(std::fread(out.data(), 1, out.size(), file), out.size());
    return out;
  }
  std::FILE* file;
};

// Sends one record through the swapping writer and returns what reached the file. The tests
// compare these bytes and not the structure, so they pin the stored layout itself.
template <typename Record>
std::vector<unsigned char> stored(const Record& record, ByteSwapTemplate itemTemplate) {
  TempFile temp;
  EXPECT_EQ(CByteSwap::fwrite(&record, sizeof record, 1, temp.file, itemTemplate), 1u);
  return temp.bytes();
}

// Lays out each word low byte first, whatever the host's byte order: 0x01020304 becomes 04 03 02
// 01.
std::vector<unsigned char> littleWords(std::initializer_list<std::uint32_t> words) {
  std::vector<unsigned char> out;
  for (std::uint32_t word : words)
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(word >> (8 * i)));
  return out;
}
}  // namespace

// Three marked fields pin the layout: event is word 0, plyCount word 11 and flags word 19, the
// last of the 80 bytes' twenty words. The deleted flag is therefore the lowest bit of byte 76.
TEST(DatabaseRecords, GameHeaderIsTwentyLittleEndianWords) {
  sGameHeader header{};
  header.event = 0x01020304;
  header.plyCount = 77;
  header.flags = kGameDeletedFlag;
  std::vector<unsigned char> expected = littleWords({0x01020304, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 77, 0, 0, 0, 0, 0, 0, 0, 1});
  EXPECT_EQ(stored(header, sGameHeader_ByteSwapFunc), expected);
}

// The rank counts start at word 1, so rankCounts[12] lands in word 13, and indexesBuilt is word
// 15, the last of the 64 bytes.
TEST(DatabaseRecords, BaseHeaderKeepsCountsInOrder) {
  sDBHeader header{};
  header.gameCount = 10;
  header.rankCounts[12] = 0xAABBCCDD;
  header.indexesBuilt = 1;
  EXPECT_EQ(stored(header, sDBHeader_ByteSwapFunc),
            littleWords({10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xAABBCCDD, 0, 1}));
}

// The rating takes bytes 32 to 36, and 37 to 39 are padding that must be stored as zeros. The
// title starts at 40 and the country at 44, so country 0x0100 puts its 1 in byte 45.
TEST(DatabaseRecords, PlayerHasNameEloGapAndTwoIndices) {
  sPlayerInfo player{};
  std::memcpy(player.name, "Anand", 5);
  std::memcpy(player.elo, "27850", 5);  // a full field has no terminator
  player.title = 2;
  player.country = 0x0100;
  std::vector<unsigned char> expected(48, 0);
  std::memcpy(expected.data(), "Anand", 5);
  std::memcpy(expected.data() + 32, "27850", 5);
  expected[40] = 2;
  expected[45] = 1;
  EXPECT_EQ(stored(player, sPlayerInfo_ByteSwapFunc), expected);
}

// Squares run from a1 = 0 to h8 = 63, rank by rank. A white piece has the code of the black one
// plus 8: pawns are 9 and 1, rooks 12 and 4, kings 14 and 6.
TEST(DatabaseRecords, StartPositionAndMoveCodes) {
  const std::vector<unsigned char> position = stored(standardStartPosition(), sPosition_ByteSwapFunc);
  ASSERT_EQ(position.size(), 70u);
  const std::vector<unsigned char> firstRank = {12, 10, 11, 13, 14, 11, 10, 12};
  EXPECT_EQ(std::vector<unsigned char>(position.begin(), position.begin() + 8), firstRank);
  EXPECT_EQ(position[8], 9);
  EXPECT_EQ(position[48], 1);
  EXPECT_EQ(position[56], 4);
  EXPECT_EQ(position[60], 6);
  // After the 64 squares come six state bytes. The 64 among them is one past the last square and
  // means that no en passant capture is possible.
  EXPECT_EQ(std::vector<unsigned char>(position.begin() + 64, position.end()),
            (std::vector<unsigned char>{1, 64, 1, 1, 1, 1}));
  // The second byte holds the target square in its low six bits and the promotion in the top two:
  // 60 with 3 << 6 gives 0xFC.
  const sMove promotion = makeMove(52, 60, 3);  // e7-e8, knight
  EXPECT_EQ(stored(promotion, sMove_ByteSwapFunc), (std::vector<unsigned char>{52, 60 | 0xC0}));
  // The packed word is 0x3000 + 0x01C0 = 0x31C0, stored low byte first, and the separate third
  // byte follows without padding.
  const COMPLETE_MOVE key{static_cast<std::uint16_t>(12 << 10 | 28 << 4), 0x80};
  EXPECT_EQ(stored(key, COMPLETE_MOVE_ByteSwapFunc), (std::vector<unsigned char>{0xC0, 0x31, 0x80}));
  DB_INFO stats{};
  // A negative sum is stored in two's complement, so -2 in word 9 reads 0xFFFFFFFE.
  stats.whiteElo = -2;
  stats.firstChild = 7;
  std::vector<unsigned char> expected = littleWords({0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFFFFFFFE, 0, 7});
  EXPECT_EQ(stored(stats, DB_INFO_ByteSwapFunc), expected);
}

TEST(DatabaseRecords, ResultTableAndCodes) {
  // Comparing all eight bytes also checks the zero padding after the text, which a string
  // comparison would miss.
  EXPECT_EQ(std::memcmp(kResultTexts[0], "\xBD-\xBD\0\0\0\0\0", 8), 0);
  EXPECT_STREQ(kResultTexts[3], "*");
  // Indices 0 and 3 trade places while 1 and 2 keep their values, so the mapping is its own
  // inverse.
  const std::uint32_t codes[4] = {3, 1, 2, 0};
  for (std::uint32_t index = 0; index < 4; ++index) {
    EXPECT_EQ(resultIndexToCode(index), codes[index]);
    EXPECT_EQ(resultCodeToIndex(codes[index]), index);
  }
}

TEST(DatabaseRecords, SetFileDBNamesTheBaseFiles) {
  struct Case {
    const char* name;
    const char* path;
    const char* extension;
    int replace;
    const char* expected;
  };
  // Only a dot after the last slash or backslash counts as the start of an extension. A path
  // without one gets the extension appended even when replacing is off.
  const Case cases[] = {
      {"replaces", "C:\\Bases\\Games.dbg", ".dbh", 1, "C:\\Bases\\Games.dbh"},
      {"dot only in a folder appends", "C:\\My.Bases\\Games", ".dbh", 1, "C:\\My.Bases\\Games.dbh"},
      {"keeps when not replacing", "C:\\Bases\\Games.dbg", ".dbh", 0, "C:\\Bases\\Games.dbg"},
      {"appends when not replacing", "/home/user/games", ".dbg", 0, "/home/user/games.dbg"},
      {"slash folders", "/home/my.base/Games.dbg", ".dki", 1, "/home/my.base/Games.dki"},
      {"last dot wins", "a.b.dbg", ".dbm", 1, "a.b.dbm"},
  };
  for (const Case& c : cases) {
    // The name is edited in place and may grow, so the buffer needs room beyond the given path.
    char path[300];
    std::strcpy(path, c.path);
    SetFileDB(path, c.extension, c.replace);
    EXPECT_STREQ(path, c.expected) << c.name;
  }
}

// With the last argument false, the result is the record's number and not its byte offset: the
// second event gets 1, and a repeat gets the number of the stored one.
TEST(DatabaseRecords, AppendStoresEachValueOnce) {
  TempFile events;
  char first[kEventSize] = "Linares";
  char second[kEventSize] = "Wijk aan Zee";
  EXPECT_EQ(AppendSearchingFile(events.file, first, kEventSize, 1, nullptr, false), 0);
  EXPECT_EQ(AppendSearchingFile(events.file, second, kEventSize, 1, nullptr, false), 1);
  EXPECT_EQ(AppendSearchingFile(events.file, first, kEventSize, 1, nullptr, false), 0);
  EXPECT_EQ(events.bytes().size(), 2 * kEventSize);

  TempFile players;
  sPlayerInfo anand{};
  std::strcpy(anand.name, "Anand");
  std::strcpy(anand.elo, "2785");
  // A difference in one field, even only in letter case, makes a new record; nothing is matched by
  // name alone.
  sPlayerInfo lowerCase = anand, otherElo = anand;
  std::strcpy(lowerCase.name, "anand");
  std::strcpy(otherElo.elo, "2800");
  EXPECT_EQ(AppendSearchingFile(players.file, &anand, 48, 1, sPlayerInfo_ByteSwapFunc, false), 0);
  EXPECT_EQ(AppendSearchingFile(players.file, &lowerCase, 48, 1, sPlayerInfo_ByteSwapFunc, false), 1);
  EXPECT_EQ(AppendSearchingFile(players.file, &otherElo, 48, 1, sPlayerInfo_ByteSwapFunc, false), 2);
  EXPECT_EQ(AppendSearchingFile(players.file, &anand, 48, 1, sPlayerInfo_ByteSwapFunc, false), 0);
}

// With the last argument true, the result is a byte offset and the size covers the whole run, here
// 3 moves in 6 bytes. An empty run writes nothing, so the next one also starts at 6. That run
// repeats the first two moves at offset 0 but is still appended, giving 10 bytes.
TEST(DatabaseRecords, AppendWithOffsetsAndLimits) {
  TempFile moves;
  const sMove codes[3] = {makeMove(12, 28), makeMove(52, 36), makeMove(6, 21)};
  EXPECT_EQ(AppendSearchingFile(moves.file, codes, 6, 3, sMove_ByteSwapFunc, true), 0);
  EXPECT_EQ(AppendSearchingFile(moves.file, codes, 0, 0, sMove_ByteSwapFunc, true), 6);  // an empty game
  EXPECT_EQ(AppendSearchingFile(moves.file, codes, 4, 2, sMove_ByteSwapFunc, true), 6);
  EXPECT_EQ(moves.bytes().size(), 10u);
  std::vector<unsigned char> big(1025, 1);
  // An oversized item is refused with -1, which cannot be mistaken for an offset.
  EXPECT_EQ(AppendSearchingFile(moves.file, big.data(), 1025, 1, nullptr, true), -1);
}

// Records are found by number times size, so the new one must start at kRoundSize, over the torn
// bytes. Written after them, it would sit three bytes too far on, and so would its successors.
TEST(DatabaseRecords, AppendAfterAPartialRecordKeepsRecordsAligned) {
  TempFile rounds;
  char round[kRoundSize] = "1";
  EXPECT_EQ(AppendSearchingFile(rounds.file, round, kRoundSize, 1, nullptr, false), 0);
  std::fseek(rounds.file, 0, SEEK_END);
  std::fwrite("xyz", 1, 3, rounds.file);  // a torn trailing record
  char next[kRoundSize] = "2";
  EXPECT_EQ(AppendSearchingFile(rounds.file, next, kRoundSize, 1, nullptr, false), 1);
  const std::vector<unsigned char> bytes = rounds.bytes();
  ASSERT_EQ(bytes.size(), 2 * kRoundSize);
  EXPECT_EQ(bytes[kRoundSize], '2');
}
