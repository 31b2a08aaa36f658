// The result mask and the search thread: growth of the game-number array,
// progress messages on a fake clock to a recorded window, aborting, and
// closing a base while a search runs. The searches run on the platform's
// cooperative threads.
#include "CProcessUtilities.h"
#include "coach_moves.h"
#include "search_test_support.h"

namespace {
// Runs key searches over generated bases and checks the result mask after they finish, run out of
// memory, are aborted or have their base closed. SetUp swaps the clock, the window calls and the
// allocator for functions that write into one global recorder. A test then makes a base, starts a
// search and waits for its thread, or yields until the search has come far enough to be
// interrupted.
constexpr DbWindow kRoomWindow = 0x5150;

struct SentMessage {
  DbWindow window;
  std::uint32_t message;
  std::uintptr_t wParam;
  std::uint32_t tick;
};

// The fake clock, the recorded window and the recorded allocations.
struct Recorder {
  std::uint32_t clock = 0;
  // Reading the clock is what moves it, by this step, so time depends on how often it is asked and
  // not on the machine's speed.
  std::uint32_t clockStep = 7;
  std::vector<SentMessage> sent;
  std::vector<std::pair<DbWindow, std::uint32_t>> drained;
  bool recordAllocations = false;
  std::vector<std::size_t> allocations;
  // Byte size of the request to refuse while recording is on; the refused request is listed as
  // well.
  long failAllocationAtSize = 0;
  void (*onYield)() = nullptr;
};
Recorder recorder;

std::uint32_t fakeTicks() { return recorder.clock += recorder.clockStep; }
void recordSend(DbWindow window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t) {
  recorder.sent.push_back({window, message, wParam, recorder.clock});
}
void recordDrain(DbWindow window, std::uint32_t message) { recorder.drained.emplace_back(window, message); }
// Replaces the search's yield service so that control returns to the test while games remain. The
// hook runs first, still on the thread that yields.
void yieldEveryTime() {
  if (recorder.onYield) recorder.onYield();
  CProcessUtilities::Yield(CProcessUtilities::kYieldThreads);
}
void* recordingAllocate(std::size_t size) {
  if (recorder.recordAllocations) {
    recorder.allocations.push_back(size);
    if (static_cast<long>(size) == recorder.failAllocationAtSize) return nullptr;
  }
  return std::calloc(1, size);
}

// A base of headers only: game n is classified under key 7 when n % 5 < 3
// (12,000 of 20,000), else under key 8.
class SearchThreadTest : public dbtest::ScratchBase {
 protected:
  void SetUp() override {
    ScratchBase::SetUp();
    recorder = Recorder{};
    SearchServices services = dbDefaultSearchServices();
    services.tickCount = fakeTicks;
    services.sendMessage = recordSend;
    services.dispatchQueued = recordDrain;
    dbSetSearchServices(services);
    DatabaseServices memory = dbServices();
    memory.allocate = recordingAllocate;
    dbSetServices(memory);
  }
  void TearDown() override {
    ClearSearchMask(&mask, 0);
    dbSetSearchServices(dbDefaultSearchServices());
    ScratchBase::TearDown();
  }
  // Writes generated header and base files and opens the base last, so that the engine sees the
  // new game count. The mask then stands for all games without holding an array.
  void makeBase(long games) {
    layDown();
    std::vector<sGameHeader> headers(games);
    for (long n = 1; n <= games; ++n) {
      headers[n - 1].gameNumber = static_cast<std::uint32_t>(n);
      headers[n - 1].key = n % 5 < 3 ? 7 : 8;
    }
    std::FILE* file = std::fopen(this->file(".dbh").c_str(), "wb");
    if (games > 0) CByteSwap::fwrite(headers.data(), sizeof(sGameHeader), headers.size(), file, sGameHeader_ByteSwapFunc);
    std::fclose(file);
    file = std::fopen(base.c_str(), "wb");
    const sDBHeader header{static_cast<std::uint32_t>(games), {}, 0, 0};
    CByteSwap::fwrite(&header, sizeof header, 1, file, sDBHeader_ByteSwapFunc);
    std::fclose(file);
    ASSERT_TRUE(openBase());
    ClearSearchMask(&mask, games);
    mask.notifyWindow = kRoomWindow;
  }
  static DBQuery keyQuery(std::int32_t key) {
    DBQuery query{};
    query.kind = querykind::kKey;
    query.keyNode = key;
    return query;
  }
  void search(std::int32_t key) {
    const DBQuery query = keyQuery(key);
    recorder.recordAllocations = true;
    ASSERT_EQ(SearchForGames(&mask, 0, &query), 1);
    dbSearchServices().waitThread(mask.thread);
    recorder.recordAllocations = false;
  }
  std::vector<long> items() const {
    std::vector<long> games;
    for (long item = 0; item < NumSearchItems(&mask); ++item) games.push_back(ItemToGameNr(&mask, item));
    return games;
  }
  // Repeats the key rule of makeBase, so the two must change together: of games 1 to 5 it keeps 1,
  // 2 and 5.
  static std::vector<long> gamesOfKey7(long last) {
    std::vector<long> games;
    for (long n = 1; n <= last; ++n)
      if (n % 5 < 3) games.push_back(n);
    return games;
  }

  tag_sSearchResult mask;
};

TEST_F(SearchThreadTest, TwelveThousandMatchesGrowTheArrayInStepsInBaseOrder) {
  makeBase(20000);
  search(7);
  EXPECT_FALSE(Searching(&mask));
  // At four bytes a game number the blocks hold 5,000, 10,000 and 15,000 games. The 12,000 matches
  // outgrow the second, so the third sets the final capacity.
  EXPECT_EQ(recorder.allocations, (std::vector<std::size_t>{20000, 40000, 60000}));
  EXPECT_EQ(mask.capacity, 15000);
  EXPECT_EQ(items(), gamesOfKey7(20000));
  EXPECT_FALSE(mask.partial);
}

TEST_F(SearchThreadTest, ProgressComesFirstLastAndAtMostOnceASecondBetween) {
  makeBase(20000);
  search(7);
  ASSERT_GE(recorder.sent.size(), 3u);
  EXPECT_EQ(recorder.sent.front().wParam, 1u);
  EXPECT_EQ(recorder.sent.back().wParam, 2u);
  // The last message is left out because it comes whenever the search ends. The others need more
  // than 1000 ticks since the one before; with steps of 7, the first reading past that is at most
  // 1007.
  for (std::size_t i = 1; i + 1 < recorder.sent.size(); ++i) {
    EXPECT_EQ(recorder.sent[i].wParam, 0u);
    EXPECT_GT(recorder.sent[i].tick - recorder.sent[i - 1].tick, 1000u);
    EXPECT_LE(recorder.sent[i].tick - recorder.sent[i - 1].tick, 1000u + recorder.clockStep);
  }
  for (const SentMessage& message : recorder.sent) {
    EXPECT_EQ(message.window, kRoomWindow);
    EXPECT_EQ(message.message, kSearchProgressMessage);
  }
}

TEST_F(SearchThreadTest, AOneGameBaseSendsOneProgressMessage) {
  makeBase(1);
  search(7);
  ASSERT_EQ(recorder.sent.size(), 1u);
  // The first game is also the last, and the start value 1 takes precedence over the end value 2.
  EXPECT_EQ(recorder.sent[0].wParam, 1u);
  EXPECT_EQ(items(), std::vector<long>{1});
}

TEST_F(SearchThreadTest, AGrowthFailureStopsTheSearchAsPartialKeepingTheGamesFound) {
  makeBase(20000);
  // Refuses the second block. The first is full after 5,000 matches, at game 8332, and those must
  // survive the failure.
  recorder.failAllocationAtSize = 40000;
  search(7);
  EXPECT_TRUE(mask.partial);
  const std::vector<long> all = gamesOfKey7(20000);
  EXPECT_EQ(items(), std::vector<long>(all.begin(), all.begin() + 5000));
  EXPECT_LT(mask.lastGame, 20000);
}

TEST_F(SearchThreadTest, AnAbortKeepsTheGamesFound) {
  makeBase(20000);
  SearchServices services = dbSearchServices();
  services.yieldThreads = yieldEveryTime;
  dbSetSearchServices(services);
  const DBQuery query = keyQuery(7);
  ASSERT_EQ(SearchForGames(&mask, 0, &query), 1);
  while (mask.lastGame < 3000) CProcessUtilities::Yield(CProcessUtilities::kYieldThreads);
  EXPECT_EQ(AbortSearch(kRoomWindow, &mask, 0), 1);
  EXPECT_FALSE(Searching(&mask));
  EXPECT_TRUE(gAbortSearch);
  EXPECT_LT(mask.lastGame, 20000);
  // The mask must be consistent wherever the search stopped: it holds the matches up to lastGame
  // and nothing beyond.
  EXPECT_EQ(items(), gamesOfKey7(mask.lastGame));
  EXPECT_EQ(recorder.drained, (std::vector<std::pair<DbWindow, std::uint32_t>>{{kRoomWindow, kSearchProgressMessage}}));
}

TEST_F(SearchThreadTest, AbortingWithoutASearchOnlyDrainsTheQueue) {
  makeBase(10);
  // A last argument of 1 leaves queued messages alone, 0 drains them; the mask keeps its ten games
  // through both calls.
  EXPECT_EQ(AbortSearch(kRoomWindow, &mask, 1), 1);
  EXPECT_TRUE(recorder.drained.empty());
  EXPECT_EQ(AbortSearch(kRoomWindow, &mask, 0), 1);
  EXPECT_EQ(recorder.drained.size(), 1u);
  EXPECT_EQ(NumSearchItems(&mask), 10);
}

TEST_F(SearchThreadTest, ClosingTheBaseStopsARunningSearchFirst) {
  makeBase(20000);
  DatabaseSearchState state;
  state.window = kRoomWindow;
  state.result = mask;
  mask = tag_sSearchResult{};
  SearchServices services = dbSearchServices();
  services.yieldThreads = yieldEveryTime;
  dbSetSearchServices(services);
  static bool sawClosedBase;
  sawClosedBase = false;
  // Checks at each yield of the search whether the game file is already closed, and one sighting
  // sticks. The search has to end before its files go away.
  recorder.onYield = [] { sawClosedBase = sawClosedBase || !dbEngine().HGame; };
  const DBQuery query = keyQuery(7);
  ASSERT_EQ(SearchForGames(&state.result, 0, &query), 1);
  while (state.result.lastGame < 100) CProcessUtilities::Yield(CProcessUtilities::kYieldThreads);
  CloseSearchedBase(&state);
  EXPECT_FALSE(Searching(&state.result));
  EXPECT_FALSE(sawClosedBase);
  EXPECT_EQ(dbEngine().HGame, nullptr);
  EXPECT_EQ(state.result.capacity, 0);
}

TEST_F(SearchThreadTest, ItemsWithAndWithoutAnArray) {
  makeBase(5);
  // Without an array, item i is game i + 1. Past the end the answer is 1, itself a real game
  // number, so a caller has to compare with NumSearchItems first.
  EXPECT_EQ(ItemToGameNr(&mask, 3), 4);
  ASSERT_EQ(SetFullSearchResult(&mask, 5), 1);
  EXPECT_EQ(ItemToGameNr(&mask, 4), 5);
  EXPECT_EQ(ItemToGameNr(&mask, 5), 1) << "beyond the items";
  search(8);
  EXPECT_EQ(items(), (std::vector<long>{3, 4}));
  EXPECT_EQ(ItemToGameNr(&mask, 2), 1);
}

TEST_F(SearchThreadTest, ABaseWithoutGamesStartsNoThread) {
  makeBase(0);
  const DBQuery query = keyQuery(7);
  EXPECT_EQ(SearchForGames(&mask, 0, &query), 0);
  EXPECT_FALSE(Searching(&mask));
}
}  // namespace
