// Stops at every durable step of a store, an import and an optimisation: the
// n-th write, forcing to the disk or rename fails, and every later one too,
// as if the program had stopped there. Reopened, the base holds exactly the
// games stored whole before the stop, each as it was, with a consistent count.
#include <cstring>

#include "base_file.h"
#include "base_optimise.h"
#include "game_test_support.h"

namespace {
using basefile::Step;

// The tests name these games by index, 0 to 3, while the base numbers its games from 1. The third
// differs from the rest: it starts from a set-up position with Black to move at move 20.
const char* kGames[] = {
    "[White \"One\"]\n[Event \"Cup\"]\n[Result \"1-0\"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 1-0\n",
    "[White \"Two\"]\n[Event \"League\"]\n[Result \"0-1\"]\n\n1. d4 Nf6 2. c4 g6 0-1\n",
    "[White \"Three\"]\n[SetUp \"1\"]\n[FEN \"4k3/8/8/8/8/8/4P3/4K3 b - - 0 20\"]\n[Result \"1/2-1/2\"]\n\n"
    "20... Kd7 21. e4 1/2-1/2\n",
    "[White \"Four\"]\n[Event \"Open\"]\n[Result \"*\"]\n\n1. c4 e5 2. Nc3 *\n",
};

// Held in a global because the fault hook is a plain function and gets nothing but the step.
struct StopPlan {
  Step kind = Step::kWrite;
  int stopAt = 0;  // the first failing step of the kind, 1-based
  int seen = 0;
};
StopPlan gPlan;

// The kind is compared first, so steps of other kinds are not counted. With stopAt 3 the first two
// steps of the kind go through, and the third and all later ones fail, because seen only grows.
bool stopsHere(Step step) { return step == gPlan.kind && ++gPlan.seen >= gPlan.stopAt; }

// Arms the hook for one scope. The plan, with its count at zero, is set before the hook that reads
// it. The destructor takes the hook away, so the reopening and the checks that follow run without
// failures.
struct Stop {
  Stop(Step kind, int stopAt) {
    gPlan = StopPlan{kind, stopAt, 0};
    basefile::setFaultHook(stopsHere);
  }
  ~Stop() { basefile::setFaultHook(nullptr); }
  // False means the operation finished in fewer than stopAt steps of the kind: with four writes
  // and stopAt 5, seen ends at 4. The test loops end on this.
  bool reached() const { return gPlan.seen >= gPlan.stopAt; }
};

struct StepKind {
  const char* name;
  Step step;
};
constexpr StepKind kStepKinds[] = {{"write", Step::kWrite}, {"flush", Step::kFlush}, {"rename", Step::kRename}};

// What a reader sees of a game: its White, its plies and its move codes.
struct GameView {
  std::string white;
  int plies = 0;
  // The raw bytes of the sMove records, so that two views compare byte for byte.
  std::vector<unsigned char> moves;
  bool operator==(const GameView&) const = default;
};

class CrashSafetyTest : public dbtest::OpenBase {
 protected:
  // Each stored game as read back from the base, after checking the count
  // against the headers the file holds.
  std::vector<GameView> storedGames() {
    const std::uint32_t count = baseHeader().gameCount;
    // A header takes 80 bytes, so a count of 3 needs at least 240. A longer file is accepted,
    // since a stopped store may leave a header that the count does not yet cover.
    EXPECT_GE(fileSize(".dbh"), count * 80u) << "the count refers to headers not stored";
    std::vector<GameView> games;
    for (std::uint32_t n = 1; n <= count; ++n) {
      // Each read fills the one game buffer of the engine, so the view must be copied out before
      // the next game is read.
      EXPECT_EQ(ReadGame(n), 1);
      const tag_PgnGame& game = *dbEngine().gameBuffer;
      const auto* bytes = reinterpret_cast<const unsigned char*>(game.moves);
      games.push_back({game.whiteName, game.plyCount,
                       std::vector<unsigned char>(bytes, bytes + game.plyCount * sizeof(sMove))});
    }
    return games;
  }
  // Closing first makes the later reads come from a base opened anew, not from what the stopped
  // operation left in memory.
  void reopen() {
    closeBase();
    ASSERT_TRUE(openBase());
  }
  // A new base holding the given games, laid down once and copied after.
  void freshBase(std::initializer_list<int> games) {
    // The base must be closed before its files are replaced below.
    closeBase();
    const std::filesystem::path kept = folder / "kept";
    // Only a change of games builds the base anew. After gamesOf({0, 1, 2}), the first
    // freshBase({0, 1}) stores its two games, and the following passes of the loop just copy the
    // kept files back.
    if (games.size() != keptGames.size() || !std::equal(games.begin(), games.end(), keptGames.begin())) {
      // The kept copy lies inside the folder and goes with it, so both directories are made again
      // here.
      std::filesystem::remove_all(folder);
      std::filesystem::create_directories(kept);
      layDown();
      ASSERT_TRUE(openBase());
      for (int game : games) store(kGames[game]);
      closeBase();
      // Copied only after closing. The test for regular files passes over the "kept" directory
      // itself.
      for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file()) std::filesystem::copy_file(entry.path(), kept / entry.path().filename());
      keptGames.assign(games.begin(), games.end());
    } else {
      // Everything the last pass left must go first: copy_file fails on a name that exists, and a
      // leftover file could change what the next opening does.
      for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file()) std::filesystem::remove(entry.path());
      for (const auto& entry : std::filesystem::directory_iterator(kept))
        std::filesystem::copy_file(entry.path(), folder / entry.path().filename());
    }
    ASSERT_TRUE(openBase());
  }
  std::vector<int> keptGames;

  // The games of a base holding the given ones, stored without a stop.
  std::vector<GameView> gamesOf(std::initializer_list<int> games) {
    freshBase(games);
    return storedGames();
  }
};
}  // namespace

TEST_F(CrashSafetyTest, AStoreStoppedAtAnyStepLeavesTheEarlierGamesOrAllThree) {
  const std::vector<GameView> before = gamesOf({0, 1});
  const std::vector<GameView> after = gamesOf({0, 1, 2});
  for (const StepKind& kind : kStepKinds) {
    // There is no upper limit: n grows until the operation finishes without reaching its stop, so
    // the test needs no count of the steps.
    for (int n = 1;; ++n) {
      SCOPED_TRACE(std::string(kind.name) + " " + std::to_string(n));
      // Done before the hook is armed, so that the steps of building the base are not counted.
      freshBase({0, 1});
      bool stopped = false;
      {
        Stop stop(kind.step, n);
        const int saved = SaveGameDB(dbtest::gameFromPgn(kGames[2]).get());
        stopped = stop.reached();
        EXPECT_EQ(saved, stopped ? 0 : 1);
      }
      reopen();
      const std::vector<GameView> games = storedGames();
      // Both outcomes are right even when the store reported 0, since the stop may come after the
      // third game is already whole.
      EXPECT_TRUE(games == before || games == after) << games.size() << " games";
      // Leaving only here means the run without a stop has passed the same checks.
      if (!stopped) break;
    }
  }
}

TEST_F(CrashSafetyTest, AnImportStoppedAtAnyStepKeepsTheGamesStoredWhole) {
  std::string pgn;
  for (int game = 1; game < 4; ++game) pgn += std::string(kGames[game]) + "\n";
  const std::vector<GameView> all = gamesOf({0, 1, 2, 3});
  for (const StepKind& kind : kStepKinds) {
    for (int n = 1;; ++n) {
      SCOPED_TRACE(std::string(kind.name) + " " + std::to_string(n));
      freshBase({0});
      const std::string path = writePgn("games.pgn", pgn);
      bool stopped = false;
      {
        Stop stop(kind.step, n);
        const int result = PgnImport(path.c_str(), 0, nullptr, nullptr, 0);
        stopped = stop.reached();
        EXPECT_EQ(result, stopped ? pgnimport::kStoreFailed : 0);
      }
      const long reported = lastPgnImportReport().stored;
      reopen();
      const std::vector<GameView> games = storedGames();
      // Needed before std::equal, which takes its length from games and would read past the end of
      // all if there were more.
      ASSERT_LE(games.size(), all.size());
      // Game 0 was there before the import, hence the 1: with two reported stored, at least three
      // must be found. More are allowed, as a game may be whole before it is reported.
      EXPECT_GE(games.size(), static_cast<std::size_t>(1 + reported)) << "a game reported stored is missing";
      EXPECT_TRUE(std::equal(games.begin(), games.end(), all.begin())) << games.size() << " games";
      if (!stopped) break;
    }
  }
}

TEST_F(CrashSafetyTest, AnOptimisationStoppedAtAnyStepIsUndoneOrCompletedOnOpening) {
  // What a finished optimisation should leave: the same games as a base that never held the
  // deleted one.
  const std::vector<GameView> optimised = gamesOf({0, 2});
  // Read now, because the first freshBase in the loop replaces these files.
  const std::vector<unsigned char> optimisedStatistics = dbtest::fileBytes(file(".dki"));
  for (const StepKind& kind : kStepKinds) {
    for (int n = 1;; ++n) {
      SCOPED_TRACE(std::string(kind.name) + " " + std::to_string(n));
      freshBase({0, 1, 2});
      // Number 2 is kGames[1], so games 0 and 2 remain. The deletion comes before the stop is
      // armed, and before is read after it, so undoing means returning to the base with the
      // deletion made.
      ASSERT_EQ(DeleteGame(2), markgame::kDone);
      const std::vector<GameView> before = storedGames();
      const std::vector<unsigned char> statistics = dbtest::fileBytes(file(".dki"));
      bool stopped = false;
      {
        Stop stop(kind.step, n);
        const int result = OptimizeDataBaseDB(nullptr, 0);
        stopped = stop.reached();
        EXPECT_EQ(result, stopped ? 1 : 0);
      }
      reopen();
      const std::vector<GameView> games = storedGames();
      const bool undone = games == before;
      EXPECT_TRUE(undone || games == optimised) << games.size() << " games";
      // The statistics must belong to the same side as the games: old games with new statistics,
      // or the reverse, would be a half-done optimisation.
      EXPECT_EQ(dbtest::fileBytes(file(".dki")), undone ? statistics : optimisedStatistics);
      for (const char* extension : {".mov", ".pos", ".hed", ".djn"})
        EXPECT_FALSE(std::filesystem::exists(file(extension))) << extension;
      if (!stopped) break;
    }
  }
}
