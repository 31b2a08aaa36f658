// The open base: opening and closing, the game buffer, marking games
// deleted, resetting and removing a base, and laying one down.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "book_test_support.h"
#include "database_test_support.h"
#include "game_reading.h"
#include "key_tree.h"

using dbtest::fileBytes;
using dbtest::writeBytes;

namespace {
constexpr const char* kBaseExtensions[] = {".dbg", ".dbh", ".dbm", ".dbp", ".dbj", ".dbt", ".dbe", ".dbd", ".dbc",
                                           ".dbl", ".dbr", ".dbf", ".dbn", ".dbo", ".dba", ".dki", ".dkm", ".dkp"};

// The words of a game header that refer to no other file: key, key depth,
// game number, side, move-number offset and flags.
constexpr int kFreeWords[] = {8, 9, 14, 15, 18, 19};

// Game headers whose free words differ byte by byte, so that a stray change
// shows; the others refer to the first record of each value file and to no
// moves or start position.
std::vector<unsigned char> patternedHeaders(int count) {
  std::vector<unsigned char> bytes(static_cast<std::size_t>(count) * 80);
  for (std::size_t i = 0; i < bytes.size(); ++i)
    if (std::count(std::begin(kFreeWords), std::end(kFreeWords), static_cast<int>(i % 80 / 4)))
      bytes[i] = static_cast<unsigned char>(i * 7 + 2);
  for (int game = 0; game < count; ++game) bytes[static_cast<std::size_t>(game) * 80 + 76] &= 0xFE;
  return bytes;
}

class DatabaseEngineTest : public dbtest::ScratchBase {
 protected:
  // A new base whose count and headers agree: count patterned headers, and
  // a first record in each value file.
  void layDownWithHeaders(int count) {
    layDown();
    for (const auto& [extension, size] : {std::pair{".dbt", 64}, {".dbl", 128}, {".dbd", 20}, {".dbr", 12},
                                          {".dbj", 48}, {".dbe", 5}, {".dba", 256}, {".dbn", 256}, {".dbo", 64},
                                          {".dbc", 64}})
      writeBytes(file(extension), std::vector<unsigned char>(static_cast<std::size_t>(size), 0));
    std::vector<unsigned char> header(64, 0);
    header[0] = static_cast<unsigned char>(count);
    writeBytes(file(".dbg"), header);
    writeBytes(file(".dbh"), patternedHeaders(count));
  }
};
}  // namespace

TEST_F(DatabaseEngineTest, LayDownMakesEighteenFilesOfANewBase) {
  std::vector<std::string> told;
  auto remember = [](const char* path, void* data) {
    static_cast<std::vector<std::string>*>(data)->push_back(path);
    return 1;
  };
  ASSERT_EQ(ExtractFilesFromGroup(QUORVIN_NEW_BASE_TEMPLATE, base.c_str(), remember, &told), 0);
  for (const char* extension : kBaseExtensions) EXPECT_TRUE(std::filesystem::exists(file(extension))) << extension;
  EXPECT_EQ(fileBytes(file(".dbg")), std::vector<unsigned char>(64, 0));
  EXPECT_EQ(fileBytes(file(".dbf")).size(), 32u);
  EXPECT_EQ(fileBytes(file(".dbp")).size(), 70u);
  EXPECT_EQ(fileBytes(file(".dbh")).size(), 0u);
  EXPECT_EQ(std::filesystem::file_size(file(".dki")), 16743u * 154);
  EXPECT_EQ(std::filesystem::file_size(file(".dkm")), 16743u * 3);
  EXPECT_EQ(std::filesystem::file_size(file(".dkp")), 16743u * 70);
  ASSERT_EQ(told.size(), 4u);
  EXPECT_EQ(told[0], file(".dbg").string());
  EXPECT_EQ(told[3], file(".dkp").string());
}

TEST_F(DatabaseEngineTest, FailedLayDownLeavesNothingBehind) {
  const std::filesystem::path shortTemplate = folder / "Short.dat";
  writeBytes(shortTemplate, std::vector<unsigned char>(1000, 0));
  EXPECT_EQ(ExtractFilesFromGroup(shortTemplate.c_str(), base.c_str(), nullptr, nullptr), 1);
  EXPECT_EQ(ExtractFilesFromGroup((folder / "Missing.dat").c_str(), base.c_str(), nullptr, nullptr), 1);
  std::filesystem::create_directory(file(".dki"));  // the tree's node file cannot be made
  EXPECT_EQ(ExtractFilesFromGroup(QUORVIN_NEW_BASE_TEMPLATE, base.c_str(), nullptr, nullptr), 1);
  std::filesystem::remove(file(".dki"));
  for (const char* extension : kBaseExtensions) EXPECT_FALSE(std::filesystem::exists(file(extension))) << extension;
}

TEST_F(DatabaseEngineTest, OpenAllocatesOnceAndCloseReportsWhetherOpen) {
  layDown();
  std::filesystem::remove(file(".dbh"));
  EXPECT_NE(OpenGamefile(base.c_str()), nullptr);
  EXPECT_EQ(OpenDatabaseDB(base.c_str()), nullptr);
  EXPECT_EQ(dbEngine().gameHeader, nullptr);
  dbtest::writeBytes(file(".dbh"), {});
  ASSERT_NE(OpenDatabaseDB(base.c_str()), nullptr);
  sGameHeader* header = dbEngine().gameHeader;
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(dbEngine().gameBuffer->startPosition->enPassant, 64);
  EXPECT_EQ(CloseDatabaseDB(), 1);
  EXPECT_EQ(CloseDatabaseDB(), 0);
  ASSERT_NE(OpenDatabaseDB(base.c_str()), nullptr);
  EXPECT_EQ(dbEngine().gameHeader, header);
  EXPECT_EQ(FreeGameBuffer(), 1);
  EXPECT_EQ(FreeGameBuffer(), 0);
}

// A FIFO in place of a file of the base is refused at once (it would wait
// for a writer for ever), and so is a device: the base does not open, or
// the part that would read it finds nothing.
TEST_F(DatabaseEngineTest, PipesAndDevicesInTheBaseAreRefusedWithoutWaiting) {
  layDown();
  const auto makeFifoOf = [this](const char* extension) {
    std::filesystem::remove(file(extension));
    makeFifo(file(extension).string());
  };
  makeFifoOf(".dbg");
  EXPECT_TRUE(returnsWithoutAWriter(file(".dbg").string(), [&] { EXPECT_EQ(OpenGamefile(base.c_str()), nullptr); }));
  std::filesystem::remove(file(".dbg"));
  std::filesystem::create_symlink("/dev/zero", file(".dbg"));
  EXPECT_EQ(OpenGamefile(base.c_str()), nullptr);
  std::filesystem::remove(file(".dbg"));
  writeBytes(file(".dbg"), std::vector<unsigned char>(64, 0));
  makeFifoOf(".dbh");
  EXPECT_TRUE(returnsWithoutAWriter(file(".dbh").string(), [&] {
    EXPECT_NE(OpenGamefile(base.c_str()), nullptr);
    EXPECT_EQ(OpenDatabaseDB(base.c_str()), nullptr);
  }));
  closeBase();
  std::filesystem::remove(file(".dbh"));
  writeBytes(file(".dbh"), std::vector<unsigned char>(80, 0));
  ASSERT_TRUE(openBase());
  makeFifoOf(".dbm");
  makeFifoOf(".dki");
  EXPECT_TRUE(returnsWithoutAWriter(file(".dbm").string(), [&] { EXPECT_EQ(ReadGame(1), 1); }));
  EXPECT_EQ(dbEngine().gameBuffer->moves[0], 0);
  sDBInfo info{};
  EXPECT_TRUE(returnsWithoutAWriter(file(".dki").string(), [&] { GetKeyInfo(1, &info); }));
  EXPECT_EQ(info.stats.gamesThrough, 0u);
}

TEST_F(DatabaseEngineTest, DeleteAndUndeleteChangeOnlyTheDeletedBit) {
  layDownWithHeaders(2);
  const std::vector<unsigned char> original = patternedHeaders(2);
  EXPECT_EQ(DeleteGame(1), markgame::kNoBase);
  ASSERT_TRUE(openBase());
  EXPECT_EQ(DeleteGame(1), markgame::kDone);
  std::vector<unsigned char> deleted = original;
  deleted[76] |= 1;
  EXPECT_EQ(fileBytes(file(".dbh")), deleted);
  EXPECT_EQ(UndeleteGame(1), markgame::kDone);
  EXPECT_EQ(fileBytes(file(".dbh")), original);
  for (long beyond : {0L, 3L, -1L}) EXPECT_EQ(DeleteGame(beyond), markgame::kNoSuchGame) << beyond;
  EXPECT_EQ(fileBytes(file(".dbh")), original);
}

TEST_F(DatabaseEngineTest, ResettingTheHeaderKeepsTheGameCount) {
  layDownWithHeaders(10);
  EXPECT_EQ(DeleteDatabaseFiles(base.c_str(), 2), 1);  // no base open
  std::vector<unsigned char> header(64, 0xEE);
  header[0] = 10, header[1] = header[2] = header[3] = 0;
  writeBytes(file(".dbg"), header);
  ASSERT_TRUE(openBase());
  EXPECT_EQ(DeleteDatabaseFiles(base.c_str(), 2), 0);
  std::vector<unsigned char> expected(64, 0);
  expected[0] = 10;
  EXPECT_EQ(fileBytes(file(".dbg")), expected);
  EXPECT_EQ(DeleteDatabaseFiles(base.c_str(), 7), 0);
}

TEST_F(DatabaseEngineTest, RemovingABaseRemovesEveryFileItCan) {
  layDown();
  std::filesystem::remove(file(".dbl"));
  std::filesystem::create_directories(file(".dbl") / "blocker");  // cannot be removed
  std::filesystem::remove(file(".dbn"));                           // already gone
  EXPECT_EQ(DeleteDatabaseFiles(base.c_str(), 5), 1);
  for (const char* extension : kBaseExtensions)
    EXPECT_EQ(std::filesystem::exists(file(extension)), std::strcmp(extension, ".dbl") == 0) << extension;
  std::filesystem::remove_all(file(".dbl"));
  layDown();
  // Journals of an interrupted optimisation and store go too: a new base
  // laid down at the same path must not be "completed" from them.
  dbtest::writeBytes(file(".djn"), {'o', 'p', 't'});
  dbtest::writeBytes(file(".djs"), {'s', 't', 'o', 'r', 'e', ' ', '0', '\n'});
  EXPECT_EQ(DeleteDatabaseFiles(base.c_str(), 5), 0);
  EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST_F(DatabaseEngineTest, FileStatusReportsMissingAndReadOnly) {
  layDown();
  ASSERT_TRUE(openBase());
  EXPECT_EQ(FileStatus(0), 0);
  EXPECT_EQ(GetFileStatus(nullptr, 0), 0);
  if (::geteuid() != 0) {  // the superuser may write any file
    ::chmod(base.c_str(), 0444);
    EXPECT_EQ(FileStatus(0), 1);
    EXPECT_EQ(GetFileStatus(nullptr, 0), 4);
    ::chmod(base.c_str(), 0644);
  }
  ::chmod(base.c_str(), 0);
  EXPECT_EQ(FileStatus(0), 2);
  EXPECT_EQ(GetFileStatus(nullptr, 0), 2);
  ::chmod(base.c_str(), 0644);
  std::filesystem::remove(base);
  EXPECT_EQ(FileStatus(0), 2);
}

TEST(DatabasePaths, StripNameFromPath) {
  struct Case {
    const char* path;
    const char* expected;
  };
  for (const Case& c : {Case{"C:\\Bases\\Games.dbg", "C:\\Bases\\"}, Case{"/home/u/Games.dbg", "/home/u/"},
                        Case{"Games.dbg", ""}, Case{"C:\\", "C:\\"}}) {
    char path[64];
    std::strcpy(path, c.path);
    StripNameFromPath(path);
    EXPECT_STREQ(path, c.expected) << c.path;
  }
}
