// A base of 1,000 games damaged byte by byte: a game count that is not the
// number of headers, files cut short or missing, a header that refers past
// the end of a value file. Such a base opens read-only with a message that
// names the file; no write touches any of its files; its games read as far
// as their records are there, and the rest are reported missing, never made
// up from the first records of the files.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>

#include "base_optimise.h"
#include "game_files.h"
#include "game_test_support.h"
#include "search_support.h"
#include "sort_indexes.h"

namespace {
using dbtest::fileBytes;
using dbtest::writeBytes;

constexpr std::uint32_t kGames = 1000;

// Writes the lowest byte first: 400, or 0x190, becomes 90 01 00 00. The vector must already reach
// offset + 4, as nothing is grown here.
void setWord(std::vector<unsigned char>& bytes, std::size_t offset, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<unsigned char>(value >> (8 * i));
}

// One way of damaging a base and what must follow from it. Each test of the suite runs once for
// every entry.
struct Damage {
  const char* name;
  // Gets the path of the .dbg file and runs while the base is closed.
  std::function<void(const std::filesystem::path& base)> apply;
  const char* namedFile;       // the file the message names
  // The number of games the opened base must report, which can include games whose moves are gone.
  long readableGames;          // games whose headers the base holds
  // Counted from 1, and it may lie past readableGames: with 400 headers left it is 401.
  long firstMissing;           // a game that reads as missing, 0 none
  const char* missingFromFile; // the file the read names for it
};

// The path is taken by value, so replacing the extension leaves the caller's path as it was.
std::filesystem::path withExtension(std::filesystem::path base, const char* extension) {
  return base.replace_extension(extension);
}

// Reads the whole file, changes four bytes and writes it back, so the size stays the same and only
// the value is wrong.
void changeWord(const std::filesystem::path& base, const char* extension, std::size_t offset, std::uint32_t value) {
  const std::filesystem::path path = withExtension(base, extension);
  std::vector<unsigned char> bytes = fileBytes(path);
  setWord(bytes, offset, value);
  writeBytes(path, bytes);
}

void cut(const std::filesystem::path& base, const char* extension, std::uintmax_t size) {
  std::filesystem::resize_file(withExtension(base, extension), size);
}

// Headers are 80 bytes each, so game n starts at (n - 1) * 80: the word changed for game 7 is at 6
// * 80 + 4 = 484, and that for game 9 at 8 * 80 + 40 = 680. A cut at 400 * 80 + 33 leaves 400
// whole headers and a piece of the next. The smaller of the count and the whole headers decides
// how many games are readable, which gives 1,000 for the first entry and 5 for the second.
const Damage kDamages[] = {
    {"count set to 0xFFFFFFFF", [](const auto& b) { changeWord(b, ".dbg", 0, 0xFFFFFFFFu); }, ".dbh", kGames, 0, ""},
    {"count lowered to 5", [](const auto& b) { changeWord(b, ".dbg", 0, 5); }, ".dbh", 5, 0, ""},
    {"headers cut to 400", [](const auto& b) { cut(b, ".dbh", 400 * 80); }, ".dbh", 400, 401, ".dbh"},
    {"headers cut inside the 401st", [](const auto& b) { cut(b, ".dbh", 400 * 80 + 33); }, ".dbh", 400, 401, ".dbh"},
    {"moves cut short", [](const auto& b) { cut(b, ".dbm", 1000); }, ".dbm", kGames, kGames, ".dbm"},
    {"start positions missing", [](const auto& b) { std::filesystem::remove(withExtension(b, ".dbp")); }, ".dbp",
     kGames, 0, ""},
    {"key codes missing", [](const auto& b) { std::filesystem::remove(withExtension(b, ".dbe")); }, ".dbe", kGames,
     0, ""},
    {"events emptied", [](const auto& b) { cut(b, ".dbt", 0); }, ".dbt", kGames, 0, ""},
    {"game 7's site index past the sites", [](const auto& b) { changeWord(b, ".dbh", 6 * 80 + 4, 0x00FFFFFFu); },
     ".dbl", kGames, 0, ""},
    {"game 9's move offset past the moves", [](const auto& b) { changeWord(b, ".dbh", 8 * 80 + 40, 0x7FFFFFF0u); },
     ".dbm", kGames, 9, ".dbm"},
};

// Every file of the base folder with its bytes.
std::map<std::string, std::vector<unsigned char>> folderBytes(const std::filesystem::path& folder) {
  // Keyed by name, so comparing two of these maps also shows a file that was added or removed.
  std::map<std::string, std::vector<unsigned char>> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.is_regular_file()) files[entry.path().filename().string()] = fileBytes(entry.path());
  return files;
}

// The export's source of game numbers. The long carries the address of a pair, which must outlive
// the export and is used up by it: 7 to 11 gives 7, 8, 9, 10, 11 and then 0, which ends the list.
long nextGame(long user) {
  auto& range = *reinterpret_cast<std::pair<long, long>*>(user);
  return range.first <= range.second ? range.first++ : 0;
}

class DamagedBaseTest : public dbtest::ScratchBase, public ::testing::WithParamInterface<Damage> {
 protected:
  // The 1,000 games (the self-play fixture's 240 games over again) stored
  // once in a base that every case copies.
  static void SetUpTestSuite() {
    std::ifstream in(QUORVIN_IMPORT_FIXTURES "/selfplay.pgn");
    const std::string fixture((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> games;
    // Each piece runs from one "[Event" to the next, and the last to the end of the text. The
    // search starts at at + 1 so that it does not find the same tag again.
    for (std::size_t at = fixture.find("[Event"); at != std::string::npos;) {
      const std::size_t next = fixture.find("[Event", at + 1);
      games.push_back(fixture.substr(at, next == std::string::npos ? std::string::npos : next - at));
      at = next;
    }
    // The process id keeps test processes running at the same time out of each other's folder.
    kept_ = new std::filesystem::path(std::filesystem::temp_directory_path() /
                                      ("quorvin_db_damaged_" + std::to_string(::getpid())));
    std::filesystem::remove_all(*kept_);
    std::filesystem::create_directories(*kept_);
    // The stream is a temporary, closed at the end of this statement, so the text is in the file
    // before the import reads it.
    std::ofstream(*kept_ / "games.pgn") << [&] {
      std::string pgn;
      // The remainder starts the list over: with 240 games, i = 240 takes game 0 again.
      for (std::uint32_t i = 0; i < kGames; ++i) pgn += games[i % games.size()];
      return pgn;
    }();
    // This runs before the SetUp of any test, so the template has to be set here too.
    dbUseTemplateFile(QUORVIN_NEW_BASE_TEMPLATE);
    const std::string base = (*kept_ / "Test.dbg").string();
    ASSERT_EQ(ExtractFilesFromGroup(QUORVIN_NEW_BASE_TEMPLATE, base.c_str(), nullptr, nullptr), 0);
    ASSERT_TRUE(OpenGamefile(base.c_str()) && OpenDatabaseDB(base.c_str()));
    // The result is checked only at the end, so that a failed import still closes the base and
    // removes the PGN file.
    const int imported = PgnImport((*kept_ / "games.pgn").c_str(), 0, nullptr, nullptr, 0);
    closeBase();
    // SetUp copies everything in this folder, so the PGN file must not stay among the base files.
    std::filesystem::remove(*kept_ / "games.pgn");
    ASSERT_EQ(imported, 0);
  }
  static void TearDownTestSuite() {
    std::filesystem::remove_all(*kept_);
    delete kept_;
    kept_ = nullptr;
  }
  // The base class makes the empty folder first, then the kept files are copied in. The copy is
  // opened once before the damage, to show that whatever the tests report comes from the damage
  // alone.
  void SetUp() override {
    ScratchBase::SetUp();
    for (const auto& entry : std::filesystem::directory_iterator(*kept_))
      std::filesystem::copy_file(entry.path(), folder / entry.path().filename());
    ASSERT_TRUE(openBase());
    ASSERT_EQ(dbBaseDamage(), "");
    ASSERT_EQ(searchsupport::gameCount(dbEngine().HGame), static_cast<long>(kGames));
    // Closed before the damage, so that the files are changed with no base open on them.
    closeBase();
    GetParam().apply(base);
    // Taken after the damage: the tests compare with the damaged files, not with the whole base.
    before_ = folderBytes(folder);
  }
  void expectUntouched() { EXPECT_EQ(folderBytes(folder), before_) << "a write touched the damaged base"; }

  static std::filesystem::path* kept_;
  std::map<std::string, std::vector<unsigned char>> before_;
};
std::filesystem::path* DamagedBaseTest::kept_ = nullptr;

TEST_P(DamagedBaseTest, OpensReadOnlyNamingTheFile) {
  const Damage& damage = GetParam();
  ASSERT_TRUE(openBase()) << damage.name;
  // The full path is looked for, so a message that gives just the extension does not pass.
  EXPECT_NE(dbBaseDamage().find(file(damage.namedFile).string()), std::string::npos) << dbBaseDamage();
  EXPECT_FALSE(dbBaseWritable());
  EXPECT_EQ(FileStatus(0), 1) << "the room shows the base read-only";
}

TEST_P(DamagedBaseTest, NoWriteTouchesIt) {
  ASSERT_TRUE(openBase());
  // Kept outside the base folder, because expectUntouched compares every file in there and would
  // take this one for a write.
  const std::string pgn = (std::filesystem::temp_directory_path() / "quorvin_damaged_import.pgn").string();
  std::ofstream(pgn) << "[White \"New\"]\n\n1. e4 e5 *\n";
  EXPECT_EQ(PgnImport(pgn.c_str(), 0, nullptr, nullptr, 0), pgnimport::kReadOnly);
  std::filesystem::remove(pgn);
  // Checked before the next store is tried, so that the message is the one from the import.
  EXPECT_NE(lastStoreProblem().find(file(GetParam().namedFile).string()), std::string::npos) << lastStoreProblem();
  EXPECT_EQ(SaveGameDB(dbtest::gameFromPgn("1. d4 d5 *").get()), 0);
  EXPECT_EQ(WriteGame(0, 0, nullptr), 0);
  EXPECT_EQ(DeleteGame(1), markgame::kReadOnly);
  EXPECT_EQ(UndeleteGame(1), markgame::kReadOnly);
  EXPECT_EQ(DeleteDatabaseFiles(base.c_str(), 2), 1);
  EXPECT_EQ(IndexCreateUpdate(base.c_str(), 0, 0, 0, nullptr, 0), 1);
  EXPECT_EQ(OptimizeDataBaseDB(nullptr, 0), 1);
  // Closing comes before the comparison, so that anything written on closing is seen as well.
  closeBase();
  expectUntouched();
}

TEST_P(DamagedBaseTest, MissingGamesAreReportedNotInvented) {
  const Damage& damage = GetParam();
  ASSERT_TRUE(openBase());
  EXPECT_EQ(searchsupport::gameCount(dbEngine().HGame), damage.readableGames);
  if (damage.firstMissing != 0) {
    EXPECT_EQ(ReadGame(damage.firstMissing), 0);
    EXPECT_NE(lastGameReadProblem().find(file(damage.missingFromFile).string()), std::string::npos)
        << lastGameReadProblem();
    const tag_PgnGame& game = *dbEngine().gameBuffer;
    // Only a lost header takes the name with it. Where just the moves are gone, the header can
    // still give White, so the name is not checked.
    if (std::strcmp(damage.missingFromFile, ".dbh") == 0) {
      EXPECT_STREQ(game.whiteName, "") << "a missing game took the first player record";
    }
    EXPECT_EQ(game.plyCount, 0);
  }
  // The export writes the games there are, and lists each one left out: five
  // games around the one missing, or the last five.
  const long first = damage.firstMissing != 0 ? std::max(1L, damage.firstMissing - 2) : damage.readableGames - 4;
  // Cut off at the readable games. Game 9 missing gives 7 to 11, game 1,000 gives 998 to 1,000,
  // and game 401 of 400 gives 399 to 400. A count of 5 gives 1 to 5.
  const long last = std::min(damage.readableGames, first + 4);
  // The export moves range.first along, so the sums below use first and last.
  std::pair<long, long> range{std::max(1L, first), last};
  const std::string pgn = (folder / "out.pgn").string();
  // The export takes the name in the form this call returns, while the test reads the file back by
  // its host path.
  const std::string name = gameNameOfHostPath((folder / "out.pgn").string());
  ASSERT_EQ(ExportGamesDB(name.c_str(), nextGame, 0, reinterpret_cast<long>(&range)), 0);
  long leftOut = 0;
  // A problem can also be listed for a game that was written. Only those not written count as left
  // out.
  for (const ExportProblem& problem : lastExportProblems()) leftOut += problem.written ? 0 : 1;
  std::ifstream out(pgn);
  long written = 0;
  // The space after the word keeps tags such as "[EventDate" from being counted as further games.
  for (std::string line; std::getline(out, line);) written += line.rfind("[Event ", 0) == 0;
  // Every game asked for is either in the file or on the list: for 7 to 11 the two numbers must
  // add up to 5.
  EXPECT_EQ(written + leftOut, last - std::max(1L, first) + 1);
  // With the headers cut to 400, the missing game 401 is never asked for, so nothing may be left
  // out.
  EXPECT_EQ(leftOut > 0, damage.firstMissing != 0 && damage.firstMissing <= damage.readableGames);
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedBaseTest, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<Damage>& info) {
                           // GoogleTest takes only letters, digits and underscores in these names,
                           // so "moves cut short" becomes "moves_cut_short". Two entries must not
                           // come out the same, since the names have to be unique.
                           std::string name;
                           for (const char* c = info.param.name; *c; ++c)
                             name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           return name;
                         });

class StoredBaseTest : public dbtest::OpenBase {};

// A store that failed after writing its header leaves one header past the
// count: the base still agrees, and the next store takes that place.
TEST_F(StoredBaseTest, AHeaderLeftByAFailedStoreIsNoDamage) {
  store("[White \"One\"]\n\n1. e4 *\n");
  closeBase();
  std::vector<unsigned char> headers = fileBytes(file(".dbh"));
  // 2 * 80 - 17 is 143 bytes: the whole header of the first game and 63 filler bytes of a second,
  // as if its write had broken off.
  headers.resize(2 * 80 - 17, 0xAB);
  writeBytes(file(".dbh"), headers);
  ASSERT_TRUE(openBase());
  EXPECT_EQ(dbBaseDamage(), "");
  store("[White \"Two\"]\n\n1. d4 *\n");
  EXPECT_EQ(baseHeader().gameCount, 2u);
  // Reading the game back shows that the new header replaced the filler and was not added after
  // it.
  ASSERT_EQ(ReadGame(2), 1);
  EXPECT_STREQ(dbEngine().gameBuffer->whiteName, "Two");
}

// A file that goes after the base was opened: the store names it.
TEST_F(StoredBaseTest, AStoreNamesAFileItCannotOpen) {
  for (const char* extension : {".dbp", ".dbe"}) {
    // Moved away while the base is open, and back at the end of the pass, so that each file is
    // missing on its own.
    std::filesystem::rename(file(extension), folder / "aside");
    EXPECT_EQ(SaveGameDB(dbtest::gameFromPgn("1. e4 *").get()), 0);
    EXPECT_NE(lastStoreProblem().find(file(extension).string()), std::string::npos) << lastStoreProblem();
    const std::string pgn = writePgn("one.pgn", "[White \"A\"]\n\n1. e4 *\n");
    // Not kReadOnly: the base was whole when it was opened, and the failure shows only when a game
    // is to be stored.
    EXPECT_EQ(PgnImport(pgn.c_str(), 0, nullptr, nullptr, 0), pgnimport::kStoreFailed);
    EXPECT_NE(lastStoreProblem().find(file(extension).string()), std::string::npos) << lastStoreProblem();
    std::filesystem::rename(folder / "aside", file(extension));
  }
  // Two failed stores and two failed imports must not have raised the count.
  EXPECT_EQ(baseHeader().gameCount, 0u);
}
}  // namespace
