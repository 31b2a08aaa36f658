// Optimising a base: deleted games removed and the rest renumbered, their
// statistics taken out, a cancel that leaves everything as it was, and an
// optimisation interrupted after its journal completed on the next open.
#include <cstring>

#include "base_file.h"
#include "base_optimise.h"
#include "game_test_support.h"

using dbtest::fileBytes;

namespace {
// Five, four and two plies. Only the third game brings its own start position, and it begins with
// Black's move; the size and offset checks below depend on this.
const char* kGames[] = {
    "[White \"One\"]\n[Result \"1-0\"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 1-0\n",
    "[White \"Two\"]\n[Result \"0-1\"]\n\n1. d4 Nf6 2. c4 g6 0-1\n",
    "[White \"Three\"]\n[SetUp \"1\"]\n[FEN \"4k3/8/8/8/8/8/4P3/4K3 b - - 0 20\"]\n[Result \"1/2-1/2\"]\n\n"
    "20... Kd7 21. e4 1/2-1/2\n",
};
constexpr const char* kGameFiles[] = {".dbh", ".dbm", ".dbp", ".dbg", ".dki", ".dbj", ".dbt"};

class OptimiseTest : public dbtest::OpenBase {
 protected:
  void storeAll() {
    for (const char* game : kGames) store(game);
  }
  std::vector<std::vector<unsigned char>> gameFiles() {
    std::vector<std::vector<unsigned char>> bytes;
    for (const char* extension : kGameFiles) bytes.push_back(fileBytes(file(extension)));
    return bytes;
  }
  // The key-tree statistics of a fresh base holding only the given games.
  std::vector<unsigned char> statisticsOf(std::initializer_list<int> games) {
    // The numbers index kGames from 0, whereas DeleteGame and ReadGame count from 1. The twin base
    // replaces the open one for a while; base is then put back and reopened, so file() names the
    // tested base again.
    closeBase();
    const std::string kept = base;
    base = (folder / "Twin.dbg").string();
    layDown();
    EXPECT_TRUE(openBase());
    for (int game : games) store(kGames[game]);
    std::vector<unsigned char> statistics = fileBytes(file(".dki"));
    closeBase();
    base = kept;
    EXPECT_TRUE(openBase());
    return statistics;
  }
  void expectNoTemporaries() {
    for (const char* extension : {".mov", ".pos", ".hed", ".djn"})
      EXPECT_FALSE(std::filesystem::exists(file(extension))) << extension;
  }
};

int cancelAtOnce(int, int, long) { return 0; }

// Counts the writes from its installation on and fails the n-th and every
// later one: the program stops there.
int gWritesSeen = 0;
int gStopAtWrite = 0;
// Steps other than writes are not counted, since && ends before the increment. With gStopAtWrite
// 3, two writes pass and the third fails.
bool stopAtWrite(basefile::Step step) { return step == basefile::Step::kWrite && ++gWritesSeen >= gStopAtWrite; }
// The destructor takes the hook out even when a failed assertion leaves the test early, so later
// tests write normally.
struct StopAtWrite {
  explicit StopAtWrite(int n) {
    gWritesSeen = 0;
    gStopAtWrite = n;
    basefile::setFaultHook(stopAtWrite);
  }
  ~StopAtWrite() { basefile::setFaultHook(nullptr); }
};
// A limit that no test's writes reach, so the hook only counts.
constexpr int kNever = 1 << 30;
}  // namespace

TEST_F(OptimiseTest, DeletedGamesGoAndTheOthersAreRenumbered) {
  storeAll();
  ASSERT_EQ(DeleteGame(2), markgame::kDone);
  ASSERT_EQ(OptimizeDataBaseDB(nullptr, 0), 0);
  EXPECT_EQ(baseHeader().gameCount, 2u);
  ASSERT_NE(dbEngine().HGame, nullptr);
  ReadGame(1);
  EXPECT_STREQ(dbEngine().gameBuffer->whiteName, "One");
  EXPECT_EQ(dbEngine().gameHeader->gameNumber, 1u);
  ReadGame(2);
  EXPECT_STREQ(dbEngine().gameBuffer->whiteName, "Three");
  EXPECT_EQ(dbEngine().gameHeader->gameNumber, 2u);
  EXPECT_EQ(dbEngine().gameHeader->positionOffset, 0u) << "the new position file holds only kept positions";
  EXPECT_EQ(dbEngine().gameBuffer->plyCount, 2);
  // Two headers of 80 bytes remain.
  EXPECT_EQ(fileSize(".dbh"), 160u);
  // The five plies of "One" and the two of "Three", at two bytes each, make 14; the four of "Two"
  // are gone.
  EXPECT_EQ(fileSize(".dbm"), (5 + 2) * 2u);
  expectNoTemporaries();
  EXPECT_EQ(fileBytes(file(".dki")), statisticsOf({0, 2})) << "game 2's statistics are gone";
}

TEST_F(OptimiseTest, ACancelLeavesEveryFileAsItWas) {
  storeAll();
  ASSERT_EQ(DeleteGame(1), markgame::kDone);
  // Taken after the deletion, so the comparison expects the deletion mark to survive the cancel.
  const auto before = gameFiles();
  EXPECT_EQ(OptimizeDataBaseDB(cancelAtOnce, 0), 1);
  EXPECT_EQ(gameFiles(), before);
  expectNoTemporaries();
}

TEST_F(OptimiseTest, WithoutDeletedGamesTheGamesStayAndPositionsMove) {
  storeAll();
  ReadGame(3);
  // The store placed this start position at offset 70; the optimised file begins with it, so the
  // header must follow to 0 while the key tree keeps its bytes.
  EXPECT_EQ(dbEngine().gameHeader->positionOffset, 70u);
  const std::vector<unsigned char> statistics = fileBytes(file(".dki"));
  ASSERT_EQ(OptimizeDataBaseDB(nullptr, 0), 0);
  EXPECT_EQ(baseHeader().gameCount, 3u);
  ReadGame(3);
  EXPECT_EQ(dbEngine().gameHeader->positionOffset, 0u);
  EXPECT_EQ(dbEngine().gameBuffer->plyCount, 2);
  EXPECT_EQ(fileBytes(file(".dki")), statistics);
}

TEST_F(OptimiseTest, AnOptimisationInterruptedAfterItsJournalIsCompletedOnOpening) {
  storeAll();
  ASSERT_EQ(DeleteGame(2), markgame::kDone);
  // Only the preparation runs, so the journal exists but completeOptimise has not been called;
  // opening the base has to do that work.
  ASSERT_EQ(prepareOptimise(nullptr, 0), 0);
  EXPECT_TRUE(std::filesystem::exists(file(".djn")));
  closeBase();  // as if the program had stopped here
  ASSERT_TRUE(openBase());
  expectNoTemporaries();
  EXPECT_EQ(baseHeader().gameCount, 2u);
  ReadGame(2);
  EXPECT_STREQ(dbEngine().gameBuffer->whiteName, "Three");
  EXPECT_EQ(fileBytes(file(".dki")), statisticsOf({0, 2}));
}

TEST_F(OptimiseTest, TemporariesWithoutAJournalAreRemovedOnOpening) {
  storeAll();
  ASSERT_EQ(DeleteGame(2), markgame::kDone);
  const auto before = gameFiles();
  closeBase();
  for (const char* extension : {".mov", ".pos", ".hed"}) dbtest::writeBytes(file(extension), {1, 2, 3});
  // Because this journal is not whole, opening must discard the three files instead of putting
  // them in place, and the base must keep its deleted game.
  dbtest::writeBytes(file(".djn"), {'o', 'p', 't'});  // a journal cut short
  ASSERT_TRUE(openBase());
  expectNoTemporaries();
  EXPECT_EQ(gameFiles(), before);
}

TEST_F(OptimiseTest, StatisticsTakenOutBeforeTheirNoteAreNotTakenOutTwice) {
  // The last write of a completion is the note that the deleted games are
  // out of the statistics: counted on a twin, then stopped before.
  int completionWrites = 0;
  // The first pass runs on the twin with no limit and learns the number of writes. The second
  // repeats the same steps on the test base and fails the last of them: if the twin needed 12, the
  // 12th fails here.
  for (const char* name : {"Twin.dbg", "Test.dbg"}) {
    closeBase();
    base = (folder / name).string();
    layDown();
    ASSERT_TRUE(openBase());
    storeAll();
    ASSERT_EQ(DeleteGame(2), markgame::kDone);
    ASSERT_EQ(DeleteGame(3), markgame::kDone);
    ASSERT_EQ(prepareOptimise(nullptr, 0), 0);
    StopAtWrite stop(completionWrites ? completionWrites : kNever);
    // The first pass must succeed with 0, the second must report 1 because its final write was
    // refused.
    EXPECT_EQ(completeOptimise(), completionWrites ? 1 : 0);
    completionWrites = gWritesSeen;
  }
  EXPECT_TRUE(std::filesystem::exists(file(".djn")));
  // The hook went away with the loop body, so this opening can write and finish the job. Taking
  // the games out again would make the key tree differ from one holding game 1 alone.
  closeBase();
  ASSERT_TRUE(openBase());
  expectNoTemporaries();
  EXPECT_EQ(baseHeader().gameCount, 1u);
  EXPECT_EQ(fileBytes(file(".dki")), statisticsOf({0}));
}

TEST_F(OptimiseTest, ASnapshotCutShortIsTakenAgain) {
  storeAll();
  ASSERT_EQ(DeleteGame(1), markgame::kDone);
  ASSERT_EQ(prepareOptimise(nullptr, 0), 0);
  closeBase();
  std::vector<unsigned char> journal = fileBytes(file(".djn"));
  // The snapshot ends in the middle of a node line, so its content must not be used. The
  // completion has not yet run here, and the statistics must come out as if the snapshot had never
  // been started.
  for (char c : std::string("snapshot\nnode 0 1 2")) journal.push_back(static_cast<unsigned char>(c));
  dbtest::writeBytes(file(".djn"), journal);
  ASSERT_TRUE(openBase());
  expectNoTemporaries();
  EXPECT_EQ(baseHeader().gameCount, 2u);
  EXPECT_EQ(fileBytes(file(".dki")), statisticsOf({1, 2}));
}
