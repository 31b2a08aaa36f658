// Personality files on their bytes: what loads and what is refused, the
// rating corrected for the machine, table sizes, the opening book with its
// fallback (books made by the book maker), the style text and writing.
#include "personality.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "game_files.h"
#include "game_test_support.h"

namespace {

// A search depth of 99 and a recorded benchmark of 100 make this record subject to the rating
// correction. At depth 98 the rating would stay as written, and with the fixture's machine
// benchmark of 200 the 2000 becomes 2040 on loading.
tag_PERSONALITY strongPersonality() {
  tag_PERSONALITY record;
  initNewPersonality(record);
  record.type = kPersonalityGrandmaster;
  record.rating = 2000;
  record.benchmark = 100;
  record.params[kPersonalitySearchDepth] = 99;
  return record;
}

// The buffer must already have the full file size, because the writer gets only a bare pointer and
// no length.
std::vector<std::uint8_t> fileBytes(const tag_PERSONALITY& record) {
  std::vector<std::uint8_t> bytes(kPersonalityFileSize);
  writePersonalityRecord(record, bytes.data());
  return bytes;
}

// The machine benchmark is set to twice the 100 that strongPersonality records, so loads through
// this fixture show a visible correction of 40 points at a rating of 2000.
class PersonalityFiles : public gametest::DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    services.benchmark = 200;
  }
};

TEST_F(PersonalityFiles, OnlyWholeVersion9FilesLoad) {
  std::vector<std::uint8_t> good = fileBytes(strongPersonality());
  std::vector<std::uint8_t> version8 = good;
  // Byte 36 is the low byte of the little-endian version word. Its other three bytes are zero for
  // version 9, so this single write turns the word into 8.
  version8[36] = 8;
  std::vector<std::uint8_t> longer = good;
  longer.resize(kPersonalityFileSize + 500, 0xAB);  // a record followed by other bytes
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
    int loads;
  } cases[] = {
      {"whole", good, 1},
      {"longer", longer, 1},
      {"3103 bytes", std::vector<std::uint8_t>(good.begin(), good.end() - 1), 0},
      {"empty", {}, 0},
      {"version 8", version8, 0},
      {"garbage", std::vector<std::uint8_t>(kPersonalityFileSize, 0xAB), 0},
  };
  // Each round overwrites the same Case.QVP and starts from a null pointer, so no record carries
  // over from the previous case.
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    writeFile("Case.QVP", test.bytes);
    tag_PERSONALITY* record = nullptr;
    EXPECT_EQ(loadPersonality("Case", &record), test.loads);
    ASSERT_NE(record, nullptr);  // allocated even when the load fails
    EXPECT_EQ(record->version, test.loads ? 9 : 0);  // a refused file leaves the record as it was
    freePersonality(record);
  }
  tag_PERSONALITY* record = nullptr;
  EXPECT_EQ(loadPersonality("Nobody", &record), 0);
  freePersonality(record);
  EXPECT_EQ(loadPersonality("Case", nullptr), 0);
}

// Both files hold identical bytes and differ only in name, so the different ratings show that the
// exemption goes by the personality's name: one keeps 2000, the other is corrected to 2040.
TEST_F(PersonalityFiles, TheTeachersChildrenKeepTheirRating) {
  const std::vector<std::uint8_t> bytes = fileBytes(strongPersonality());
  writeFile("Tobin - 6 ans.QVP", bytes);
  writeFile("Tobinette.QVP", bytes);
  tag_PERSONALITY* record = nullptr;
  ASSERT_EQ(loadPersonality("Tobin - 6 ans", &record), 1);
  EXPECT_EQ(record->rating, 2000);
  ASSERT_EQ(loadPersonality("Tobinette", &record), 1);
  EXPECT_EQ(record->rating, 2040);
  EXPECT_TRUE(persIsGM(record));
  freePersonality(record);
}

TEST_F(PersonalityFiles, ANameWithABackslashIsAFullPath) {
  writeFile("Elsewhere.bin", fileBytes(strongPersonality()));
  // With the folder pointing nowhere, the load below can succeed only if the path is used as
  // given, with neither the folder nor .QVP added. A plain name gets both.
  services.personalities = "nowhere";
  tag_PERSONALITY* record = nullptr;
  const std::string path = folder.gameFolder() + "\\Elsewhere.bin";
  EXPECT_EQ(loadPersonality(path.c_str(), &record), 1);
  EXPECT_EQ(personalityFilePath("Plain"), "nowhere\\Plain.QVP");
  freePersonality(record);
}

// The expected values fit 50 points for each doubling of speed, scaled by rating / 2500 up to a
// full share. For 2000 on a machine twice as fast that is 50 * 0.8 = 40, giving 2040; at half the
// speed it gives 1960. At 1000 the share is 0.4, so 20 points.
TEST_F(PersonalityFiles, RatingCorrectedForTheMachine) {
  const struct {
    const char* name;
    std::int32_t rating;
    std::int32_t recordBenchmark;
    std::uint32_t machine;
    std::int32_t depth;
    std::int32_t type;
    int expected;
  } cases[] = {
      {"twice as fast", 2000, 100, 200, 99, kPersonalityGrandmaster, 2040},
      {"full correction from 2500", 3000, 100, 200, 99, kPersonalityGrandmaster, 3050},
      {"slower machine", 2000, 100, 50, 99, kPersonalityGrandmaster, 1960},
      {"forty percent at 1000", 1000, 100, 200, 99, kPersonalityGrandmaster, 1020},
      {"limited depth", 2000, 100, 200, 98, kPersonalityGrandmaster, 2000},
      {"outside engine", 2000, 0, 200, 99, kPersonalityXboardEngine, 2000},
      {"no benchmark recorded", 2000, 0, 200, 99, kPersonalityGrandmaster, 0},
      {"machine not measured", 2000, 100, 0, 99, kPersonalityGrandmaster, 2000},
      {"highest rating", INT32_MAX, 1, UINT32_MAX, 99, kPersonalityGrandmaster, INT32_MAX},
  };
  // A zero benchmark in the record gives 0 for a grandmaster but leaves an outside engine's rating
  // alone, while a zero machine benchmark leaves the rating unchanged. The last case would pass
  // the 32-bit range and must stop at INT32_MAX instead of wrapping.
  for (const auto& test : cases) {
    tag_PERSONALITY record = strongPersonality();
    record.rating = test.rating;
    record.benchmark = test.recordBenchmark;
    record.params[kPersonalitySearchDepth] = test.depth;
    record.type = test.type;
    services.benchmark = test.machine;
    EXPECT_EQ(getPersonalityRatingAdjustedForCPU(&record), test.expected) << test.name;
  }
  EXPECT_EQ(getPersonalityRatingAdjustedForCPU(nullptr), -1);
}

// Codes 1 to 13 stand for 2^(18 + code) bytes: code 1 gives 2^19 = 524288 and code 13 gives 2^31.
// Code 14 would need 2^32, which no longer fits the unsigned 32-bit result, so it gives 0, as do
// zero and negative codes.
TEST(PersonalityRecord, TranspositionTableSizes) {
  tag_PERSONALITY record{};
  const std::pair<std::int32_t, std::uint32_t> cases[] = {
      {0, 0}, {1, 524288}, {10, 268435456}, {13, 2147483648u}, {14, 0}, {-5, 0}};
  for (auto [code, bytes] : cases) {
    record.hashExponent = code;
    EXPECT_EQ(getPersonalityTranspositionTableSize(&record), bytes) << code;
  }
  EXPECT_EQ(getPersonalityTranspositionTableSize(nullptr), 0u);
}

TEST(PersonalityRecord, FileWordsAreLittleEndianAndTextsEndInTheirFields) {
  // Filling everything with 'x' leaves no terminator in any text, so the reader has to put one in
  // the last byte of each field; otherwise strlen would run on past it.
  std::vector<std::uint8_t> bytes(kPersonalityFileSize, 'x');
  const std::uint8_t rating[] = {0x04, 0x03, 0x02, 0x01};
  std::memcpy(&bytes[56], rating, 4);
  // The top bit is set here to check that the word comes through as 0x80000078 without loss.
  const std::uint8_t ages[] = {0x78, 0, 0, 0x80};
  std::memcpy(&bytes[188], ages, 4);
  tag_PERSONALITY record;
  readPersonalityRecord(bytes.data(), record);
  EXPECT_EQ(record.rating, 0x01020304);
  EXPECT_EQ(record.ageGroups, 0x80000078u);
  EXPECT_EQ(std::strlen(record.tagline), sizeof record.tagline - 1);
  EXPECT_EQ(std::strlen(record.engineAux), sizeof record.engineAux - 1);
  std::vector<std::uint8_t> again(kPersonalityFileSize);
  writePersonalityRecord(record, again.data());
  // The range is 39 four-byte words, from the version at 36 to the age groups ending at 191.
  EXPECT_EQ(std::memcmp(&again[36], &bytes[36], 156), 0);  // every word back as it was
}

// The two books differ in length, three moves against one, so the move count in a slot tells which
// was loaded. The return value is 1 only for the personality's own book; it is 0 even when the
// default was loaded successfully.
TEST_F(PersonalityFiles, BookLoadsIntoItsSlotOrFallsBackToTheDefault) {
  makeBook("QVXK.OBK", "1. d4");
  makeBook("Own.obk", "1. e4 e5 2. Nf3");
  tag_PERSONALITY record = strongPersonality();
  std::strcpy(record.bookName, "Own.obk");
  EXPECT_EQ(loadPersonalityBook(&record, 2), 1);
  EXPECT_EQ(movesInSlot(2), 3);
  EXPECT_EQ(eGetActiveBookNumber(), 0);  // the active slot is kept

  std::strcpy(record.bookName, "Missing.obk");
  EXPECT_EQ(loadPersonalityBook(&record, 1), 0);
  EXPECT_EQ(movesInSlot(1), 1);  // QVXK.OBK in its place

  // An empty name is also replaced in the record itself by the default book's name.
  record.bookName[0] = '\0';
  EXPECT_EQ(loadPersonalityBook(&record, 3), 0);
  EXPECT_STREQ(record.bookName, "QVXK.OBK");
  EXPECT_EQ(loadPersonalityBook(nullptr, 1), 0);
  unloadPlayerBooks();
}

// A damaged or hand-made file may name a book outside the opening-books
// folder: such a name is never opened, and the default book takes its
// place, even where the named file exists.
TEST_F(PersonalityFiles, ABookNameThatIsNoPlainFileNameLoadsTheDefaultBook) {
  // The books folder sits one level below the scratch folder, so that "..\\Outside.obk" leads to a
  // file that really exists.
  const std::filesystem::path books = folder.path() / "books";
  std::filesystem::create_directories(books / "sub");
  services.openingBooks = gameFolderForHostFolder(books.string());
  gametest::makeBook(books, "QVXK.OBK", "1. d4");
  gametest::makeBook(books / "sub", "Inside.obk", "1. e4 e5 2. Nf3");
  gametest::makeBook(folder.path(), "Outside.obk", "1. c4 e5 2. Nc3");
  // The decoy books hold three moves and the default one, so a count of 1 proves that no decoy was
  // opened. Both slash styles are tried, as are a drive prefix and Windows device names, which
  // stay reserved even with an extension.
  for (const char* name :
       {"..\\Outside.obk", "../Outside.obk", "sub\\Inside.obk", "sub/Inside.obk", "C:Inside.obk", "CON", "lpt1.obk"}) {
    tag_PERSONALITY record = strongPersonality();
    std::snprintf(record.bookName, sizeof record.bookName, "%s", name);
    EXPECT_FALSE(isPlainBookFileName(name)) << name;
    EXPECT_EQ(loadPersonalityBook(&record, 1), 0) << name;
    EXPECT_EQ(movesInSlot(1), 1) << name << ": the default book is in the slot";
  }
  EXPECT_TRUE(isPlainBookFileName("Own book.obk"));
  unloadPlayerBooks();
}

// The text is not handed to printf as a format: only the first %d is replaced, while %s, %n, %%
// and a second %d remain as literal text.
TEST(PersonalityRecord, StyleTextTakesTheRatingInItsFirstPercentD) {
  tag_PERSONALITY record{};
  const struct {
    const char* text;
    const char* shown;
  } cases[] = {
      {"Plays at %d.", "Plays at 1850."},
      {"%s %n %x %% then %d and %d", "%s %n %x %% then 1850 and %d"},
      {"No number", "No number"},
  };
  for (const auto& test : cases) {
    std::strcpy(record.styleText, test.text);
    EXPECT_EQ(personalityStyleText(record, 1850), test.shown);
  }
}

TEST_F(PersonalityFiles, SavedPersonalitiesLoadBack) {
  tag_PERSONALITY record;
  initNewPersonality(record);
  std::strcpy(record.tagline, "A careful player");
  ASSERT_EQ(savePersonality("Careful", record), 1);
  std::ifstream in(folder.path() / "Careful.QVP", std::ios::binary | std::ios::ate);
  EXPECT_EQ(static_cast<std::size_t>(in.tellg()), kPersonalityFileSize);
  tag_PERSONALITY* loaded = nullptr;
  ASSERT_EQ(loadPersonality("Careful", &loaded), 1);
  // The whole struct is compared, so neither the trip through the file nor the rating correction
  // on loading may change a single byte of a new personality.
  EXPECT_EQ(std::memcmp(loaded, &record, sizeof record), 0);
  freePersonality(loaded);

  // Saving does not create a missing folder: it returns 0 and reports exactly one error, whose
  // text starts with 10137.
  services.personalities = folder.gameFolder() + "\\missing";
  EXPECT_EQ(savePersonality("Careful", record), 0);
  ASSERT_EQ(services.errors.size(), 1u);
  EXPECT_EQ(services.errors[0].rfind("10137 ", 0), 0u);
}

// The record starts uninitialised, so every value checked here has to be set by
// initNewPersonality.
TEST(PersonalityRecord, NewPersonalityDefaults) {
  tag_PERSONALITY record;
  initNewPersonality(record);
  EXPECT_EQ(record.signature, 26);
  EXPECT_EQ(record.version, 9);
  EXPECT_EQ(record.type, kPersonalityUserMade);
  EXPECT_EQ(record.ponder, 1);
  EXPECT_EQ(record.hashExponent, 1);
  const std::pair<int, std::int32_t> words[] = {{0, 0},   {1, 100}, {3, 10},  {4, 20},  {5, 6},   {6, 0},
                                                {8, 100}, {17, 100}, {18, 90}, {19, 90}, {26, 10}, {27, 10},
                                                {28, 0},  {29, 0}};
  for (auto [word, value] : words) EXPECT_EQ(record.params[word], value) << word;
  EXPECT_STREQ(record.bookName, "QVXK.OBK");
  EXPECT_LE(std::strlen(record.banner), 31u);
  // A parameter's row is not its word number: word 20 is on row 19, and -1 marks a word without a
  // row.
  EXPECT_EQ(personalityParamRow(20), 19);
  EXPECT_EQ(personalityParamRow(28), -1);
}

}  // namespace
