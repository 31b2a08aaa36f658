// The coach's database moves: the key tree's continuations at once, the
// moves the games of the base played next from a search on the search
// thread, the result codes and cancelling at every step.
#include <array>
#include <cstring>
#include <map>

#include "CProcessUtilities.h"
#include "coach_moves.h"
#include "key_tree.h"
#include "search_test_support.h"

namespace {
// Arbitrary values; the tests only check that the window and the word come back unchanged in the
// message and the records.
constexpr DbWindow kCoachWindow = 0xC0AC;
constexpr std::uint32_t kCallerWord = 0x51;

struct Posted {
  DbWindow window;
  std::uint32_t message;
  std::uintptr_t wParam;
  std::intptr_t lParam;
};
// Filled by recordPost while a search runs; the tests look at it after waitForSearch or a cancel
// has ended that search.
std::vector<Posted> posted;
void recordPost(DbWindow window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
  posted.push_back({window, message, wParam, lParam});
}
// A thread handle of 0 means that no thread was started.
std::uintptr_t startNoThread(void* (*)(void*), void*) { return 0; }
void yieldEveryGame() { CProcessUtilities::Yield(CProcessUtilities::kYieldThreads); }

// The first `plies` moves of a self-play game as PGN.
std::string openingOf(const std::vector<std::string>& tokens, int plies) {
  // Tokens with a dot are move numbers: they are copied but not counted. For "1.", "e4", "e5",
  // "2." and two plies the text is "1. e4 e5 *". The game's own result is left out, since "*" ends
  // the text.
  std::string text;
  int played = 0;
  for (const std::string& token : tokens) {
    if (played == plies) break;
    if (token == "1-0" || token == "0-1" || token == "1/2-1/2" || token == "*") break;
    text += token + ' ';
    played += token.find('.') == std::string::npos;
  }
  return text + "*\n";
}

// The position of a key node as a FEN text (squares and side only).
std::string fenOfKey(long key) {
  sPosition pos;
  GetKeyPosition(key, &pos);
  std::string fen;
  // FEN begins with the eighth rank, which is stored last, so the ranks run downwards.
  for (int rank = 7; rank >= 0; --rank) {
    int empty = 0;
    for (int file = 0; file < 8; ++file) {
      const std::uint8_t piece = pos.squares[rank * 8 + file];
      if (!piece) {
        ++empty;
        continue;
      }
      // The run of empty squares must be written before the piece that ends it: three empty
      // squares and a black pawn give "3p".
      if (empty) fen += char('0' + empty), empty = 0;
      const char letter = " pnbrqk"[piece & 7];
      // The low three bits choose the letter, and 32 less makes it a capital for White: "n"
      // becomes "N".
      fen += piece & dbpiece::kWhite ? char(letter - 32) : letter;
    }
    if (empty) fen += char('0' + empty);
    if (rank) fen += '/';
  }
  return fen + (pos.whiteToMove ? " w - - 0 1" : " b - - 0 1");
}

// Each test gets a base of imported self-play games, closed again, because a request opens the
// base itself from the path in state. The expected tallies are recounted from the PGN files and
// not read from the base.
class CoachMovesTest : public dbtest::OpenBase {
 protected:
  void SetUp() override {
    OpenBase::SetUp();
    ASSERT_EQ(PgnImport(QUORVIN_IMPORT_FIXTURES "/selfplay.pgn", 0, nullptr, nullptr, 0), 0);
    games = baseHeader().gameCount;
    // Needs the base open, so it comes before closeBase.
    findBusiestKey();
    closeBase();
    std::snprintf(state.basePath, sizeof state.basePath, "%s", base.c_str());
    state.window = 0xDB;
    dbSetSearchState(&state);
    posted.clear();
    SearchServices services = dbDefaultSearchServices();
    services.postMessage = recordPost;
    dbSetSearchServices(services);
    records.assign(64, tag_DATABASEMOVE{});
    // A request checks the size in the first record; a wrong one is refused, as
    // BadRequestsAndNoBase shows.
    records[0].size = sizeof(tag_DATABASEMOVE);
  }
  void TearDown() override {
    // The search works with state, the records and the replaced services, so it is cancelled
    // before any of them is taken away.
    DbCancelGetDatabaseMoves();
    dbSetSearchState(nullptr);
    ClearSearchMask(&state.result, 0);
    dbSetSearchServices(dbDefaultSearchServices());
    OpenBase::TearDown();
  }
  // The key node at which the most games end their classification, the
  // games ending there and the depth of the first of them.
  void findBusiestKey() {
    std::map<long, std::vector<std::pair<long, int>>> byKey;
    for (long n = 1; n <= games; ++n) {
      ReadGame(n);
      long keys[101] = {};
      const int found = MemClassifyMoves(keys, 100, dbEngine().gameBuffer, 0);
      // The root is the first key, so with 5 keys found the last is reached after 4 plies and the
      // move at index 4 is played next. Games that end at the root, or have no further move to
      // tally, are left out.
      if (found > 1 && dbEngine().gameBuffer->plyCount > found - 1) byKey[keys[found - 1]].push_back({n, found - 1});
    }
    for (const auto& [key, list] : byKey)
      if (list.size() > ending.size()) busiestKey = key, ending = list;
    ASSERT_GE(ending.size(), 2u);
  }
  int ask(dbtest::Game& game, int moveIndex, int capacity, int* filled = nullptr) {
    // The count goes in as the capacity and comes back as the number of records filled at once
    // from the key tree.
    int count = capacity;
    const int result = DbGetDatabaseMoves(kCoachWindow, game.get(), moveIndex, records.data(), &count, kCallerWord);
    if (filled) *filled = count;
    return result;
  }
  // Must come before a test reads the tally, which the search thread is still writing until then.
  void waitForSearch() { dbSearchServices().waitThread(state.result.thread); }
  // The moves the games ending at the key played next, counted from the PGN.
  std::map<std::string, std::array<std::uint32_t, 4>> recount() {
    const auto uci = dbtest::gameTokens(QUORVIN_IMPORT_FIXTURES "/selfplay_uci.pgn");
    std::map<std::string, std::array<std::uint32_t, 4>> tally;
    for (const auto& [n, depth] : ending) {
      // Game numbers start at 1 and the list at 0. The coordinate tokens are indexed directly by
      // depth, and the last token is the result.
      const std::vector<std::string>& tokens = uci[n - 1];
      const std::string result = tokens.back();
      // The four counts are games, White's wins, draws and Black's wins, the same order in which
      // tallied fills them.
      auto& counts = tally[tokens[depth]];
      ++counts[0];
      counts[1] += result == "1-0";
      counts[2] += result == "1/2-1/2";
      counts[3] += result == "0-1";
    }
    return tally;
  }
  // Checks the records from from up to but not including to, which must come from the search:
  // their filled is 0, while key-tree records have 1.
  std::map<std::string, std::array<std::uint32_t, 4>> tallied(int from, int to) {
    std::map<std::string, std::array<std::uint32_t, 4>> tally;
    for (int i = from; i < to; ++i) {
      const tag_DATABASEMOVE& r = records[i];
      EXPECT_EQ(r.filled, 0u);
      EXPECT_EQ(r.callerWord, kCallerWord);
      EXPECT_EQ(r.size, 44u);
      // A promotion letter is a capital in the record but small in the coordinate PGN, so "c7c8R"
      // becomes "c7c8r" before the comparison.
      tally[std::string(r.move, 4) + (r.move[4] ? std::string(1, char(r.move[4] + 32)) : "")] = {
          r.games, r.whiteWins, r.draws, r.blackWins};
    }
    return tally;
  }
  // Replays the first of the ending games up to the busiest node, or extraPlies moves beyond it.
  dbtest::Game gameOfEnding(int extraPlies) {
    const auto san = dbtest::gameTokens(QUORVIN_IMPORT_FIXTURES "/selfplay.pgn");
    return dbtest::gameFromPgn(openingOf(san[ending[0].first - 1], ending[0].second + extraPlies));
  }

  long games = 0;
  long busiestKey = 0;
  // Game number, counted from 1, and the number of plies to the busiest node.
  std::vector<std::pair<long, int>> ending;
  DatabaseSearchState state;
  std::vector<tag_DATABASEMOVE> records;
};

TEST_F(CoachMovesTest, BadRequestsAndNoBase) {
  dbtest::Game game = dbtest::gameFromPgn("1. e4 *\n");
  // Marker values that show which records and which fields a refused request has touched.
  for (tag_DATABASEMOVE& record : records) record.callerWord = 7, record.games = 9;
  records[0].size = 44;
  int count = 0;
  EXPECT_EQ(DbGetDatabaseMoves(kCoachWindow, game.get(), 0, records.data(), &count, 1), coachmoves::kBadRequest);
  EXPECT_EQ(records[0].callerWord, 7u) << "nothing touched below capacity 1";
  EXPECT_EQ(ask(game, -1, 4), coachmoves::kBadRequest);
  // With capacity 4 the records 0 to 3 are cleared and record 4 keeps its marker, so clearing
  // stops at the capacity.
  EXPECT_EQ(records[3].callerWord, 0u);
  EXPECT_EQ(records[4].callerWord, 7u);
  count = 4;
  EXPECT_EQ(DbGetDatabaseMoves(kCoachWindow, nullptr, 0, records.data(), &count, 1), coachmoves::kBadRequest);
  EXPECT_EQ(DbGetDatabaseMoves(kCoachWindow, game.get(), 0, nullptr, &count, 1), coachmoves::kBadRequest);
  records[0].size = 40;
  EXPECT_EQ(ask(game, 0, 4), coachmoves::kBadRequest);
  records[0].size = 44;
  dbSetSearchState(nullptr);
  EXPECT_EQ(ask(game, 0, 4), coachmoves::kBadRequest);
  dbSetSearchState(&state);
  for (const char* path : {"", "C:\\Bases\\"}) {
    std::snprintf(state.basePath, sizeof state.basePath, "%s", path);
    records[1].callerWord = 7;
    EXPECT_EQ(ask(game, 0, 4), coachmoves::kNoBase) << path;
    EXPECT_EQ(records[1].callerWord, 0u);
    EXPECT_EQ(records[1].games, 9u) << "only word 1 is cleared";
  }
  std::snprintf(state.basePath, sizeof state.basePath, "%s", (folder / "Missing.dbg").c_str());
  EXPECT_EQ(ask(game, 0, 4), coachmoves::kNoGameFile);
  std::snprintf(state.basePath, sizeof state.basePath, "%s", base.c_str());
  // The main file is still in place, so this failure must give a different code from the missing
  // base above.
  std::filesystem::rename(file(".dbh"), folder / "moved.dbh");
  EXPECT_EQ(ask(game, 0, 4), coachmoves::kNoHeaderFiles);
  EXPECT_EQ(dbEngine().HFile, nullptr);
}

TEST_F(CoachMovesTest, KeyTreeContinuationsFillNoMoreThanTheCapacity) {
  dbtest::Game game = dbtest::gameFromPgn("*\n");
  int filled = 0;
  const int result = ask(game, 0, 3, &filled);
  // Either code is right here, since this test is about the key-tree records; the wait below ends
  // any search before the base is opened.
  EXPECT_TRUE(result == coachmoves::kDone || result == coachmoves::kSearching) << result;
  waitForSearch();
  EXPECT_EQ(filled, 3);
  ASSERT_TRUE(openBase());
  long children[50];
  // More than three children must exist, or the capacity would not be what limits the result.
  ASSERT_GT(GetChildKeys(0, children, 50), 3);
  for (int i = 0; i < 3; ++i) {
    sDBInfo child;
    GetKeyInfo(children[i], &child);
    EXPECT_EQ(records[i].filled, 1u);
    EXPECT_EQ(records[i].callerWord, kCallerWord);
    EXPECT_EQ(records[i].games, child.stats.gamesThrough);
    EXPECT_EQ(std::strlen(records[i].move), 4u);
  }
  closeBase();
  EXPECT_EQ(records[3].callerWord, 0u);
}

TEST_F(CoachMovesTest, PromotionsInTheKeyTree) {
  // The rook promotion carries its letter in the move text and the other has only its two squares;
  // both must appear among the continuations of their parent position.
  struct Case {
    long parent;
    const char* move;
  } cases[] = {{7904, "a2a1"}, {8402, "c7c8R"}};
  for (const Case& c : cases) {
    dbtest::Game game = dbtest::gameFromPgn("[SetUp \"1\"]\n[FEN \"" + fenOfKey(c.parent) + "\"]\n\n*\n");
    int filled = 0;
    ask(game, 0, 64, &filled);
    waitForSearch();
    bool seen = false;
    for (int i = 0; i < filled; ++i) seen = seen || std::string(records[i].move) == c.move;
    EXPECT_TRUE(seen) << c.move;
  }
}

TEST_F(CoachMovesTest, GamesEndingAtTheNodeAreTalliedLikeARecount) {
  dbtest::Game game = gameOfEnding(0);
  int filled = 0;
  ASSERT_EQ(ask(game, ending[0].second, 64, &filled), coachmoves::kSearching);
  waitForSearch();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].window, kCoachWindow);
  EXPECT_EQ(posted[0].message, kDatabaseMovesReadyMessage);
  EXPECT_EQ(posted[0].wParam, kCallerWord);
  // The message gives the number of records in use, key-tree ones included, so the tally occupies
  // the records from filled up to it.
  const auto inUse = static_cast<int>(posted[0].lParam);
  EXPECT_EQ(tallied(filled, inUse), recount());
  EXPECT_EQ(state.result.coachRequest, nullptr);
  EXPECT_EQ(dbEngine().HFile, nullptr) << "the request's files are closed";
}

TEST_F(CoachMovesTest, APositionOutsideTheTreeStillStartsTheSearch) {
  dbtest::Game game = gameOfEnding(1);
  int filled = -1;
  // One move past the node the tree has no continuations, so the tally starts at record 0. It
  // still equals the recount for the busiest node, the last one on the way to this position.
  ASSERT_EQ(ask(game, ending[0].second + 1, 64, &filled), coachmoves::kSearching);
  EXPECT_EQ(filled, 0);
  waitForSearch();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(tallied(0, static_cast<int>(posted[0].lParam)), recount());
}

TEST_F(CoachMovesTest, AFullArrayEndsTheTallyEarly) {
  dbtest::Game game = gameOfEnding(0);
  int filled = 0;
  ASSERT_EQ(ask(game, ending[0].second, 64, &filled), coachmoves::kSearching);
  waitForSearch();
  // The full run must find at least two tallied moves; only then does room for a single one,
  // filled + 1, cut the second run short.
  ASSERT_GE(posted.at(0).lParam, filled + 2);
  posted.clear();
  ASSERT_EQ(ask(game, ending[0].second, filled + 1), coachmoves::kSearching);
  waitForSearch();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].lParam, filled + 1);
}

TEST_F(CoachMovesTest, ASearchThatDoesNotStartGivesFifteen) {
  SearchServices services = dbSearchServices();
  services.startThread = startNoThread;
  dbSetSearchServices(services);
  dbtest::Game game = gameOfEnding(0);
  // The refused start must also undo the request already set up: no request remains and the files
  // are closed.
  EXPECT_EQ(ask(game, ending[0].second, 64), coachmoves::kSearchNotStarted);
  EXPECT_EQ(state.result.coachRequest, nullptr);
  EXPECT_EQ(dbEngine().HFile, nullptr);
}

TEST_F(CoachMovesTest, CancellingAtEveryStepTearsTheRequestDownOnce) {
  SearchServices services = dbSearchServices();
  services.yieldThreads = yieldEveryGame;
  dbSetSearchServices(services);
  dbtest::Game game = gameOfEnding(0);
  const int steps = static_cast<int>(ending.size()) + 2;
  // Step 0 cancels right after the start, and each later step yields once more before cancelling.
  // The last yields two times more than there are ending games, which the final check expects to
  // be enough for the tally to finish.
  for (int step = 0; step <= steps; ++step) {
    posted.clear();
    ASSERT_EQ(ask(game, ending[0].second, 64), coachmoves::kSearching);
    for (int i = 0; i < step; ++i) CProcessUtilities::Yield(CProcessUtilities::kYieldThreads);
    EXPECT_EQ(DbCancelGetDatabaseMoves(), 1);
    EXPECT_FALSE(Searching(&state.result)) << step;
    EXPECT_EQ(state.result.coachRequest, nullptr) << step;
    EXPECT_EQ(dbEngine().HFile, nullptr) << step;
    // A cancelled search may post its message or not, but never twice.
    EXPECT_LE(posted.size(), 1u) << step;
  }
  EXPECT_EQ(posted.size(), 1u) << "left alone long enough, the tally completes";
}
}  // namespace
