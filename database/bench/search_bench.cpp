// Searches, index building and sorting on a seeded base of 100,000 games,
// written straight into the base's files: 2,000 random legal games played
// with the chess library, stored over and over with their own players,
// events and sites. The position search over a middlegame target is
// measured against a brute-force replay with the chess library's move
// making; goals: the search at most 1 s and at least five times faster than
// the brute force, a header search under 0.3 s, building the index under
// 2 s, a sort by White's name under 0.5 s.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "chess_rules.h"
#include "db_engine.h"
#include "db_services.h"
#include "position_coding.h"
#include "search_results.h"
#include "search_support.h"
#include "sort_indexes.h"

namespace {
// 100,000 games over 2,000 distinct ones store each pool game exactly 50 times, so a position
// taken from a pool game is found in at least 50 games.
constexpr int kDistinctGames = 2000;
constexpr int kPlayers = 5000;

// A random legal game of up to 100 plies from the initial position.
std::vector<sMove> randomGame(std::mt19937& random) {
  Board88Type board;
  ConvertPosToBoard(board, standardStartPosition());
  std::vector<sMove> codes;
  bool white = true;
  // random() % 61 gives 0 to 60, so the aim is 40 to 100 plies; checkmate or stalemate can end a
  // game sooner.
  const int plies = 40 + static_cast<int>(random() % 61);
  for (int ply = 0; ply < plies; ++ply) {
    CHESSMOVE moves[kMoveListCapacity];
    std::uint16_t count = 0;
    eGenerateOnlyLegalMoves(board, moves, count, white ? board88::kWhite : board88::kBlack);
    if (count == 0) break;
    CHESSMOVE& move = moves[random() % count];
    // The move code's promotion number is one less than the kind held in the flags; a move without
    // promotion passes 0.
    const int promotion = (move.flags & moveflags::kPromotion) ? (move.flags & moveflags::kPromotionKindMask) - 1 : 0;
    codes.push_back(makeMove(boardToPositionSquare(move.from), boardToPositionSquare(move.to), promotion));
    eMakeMove(move, board);
    white = !white;
  }
  return codes;
}

// Opening with "wb" empties the file first, so the records replace whatever the template put
// there. The swap template brings each record into the byte order that the base's readers expect.
template <typename Record>
void writeRecords(const std::filesystem::path& path, const std::vector<Record>& records, ByteSwapTemplate swap) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  CByteSwap::fwrite(records.data(), sizeof(Record), records.size(), file, swap);
  std::fclose(file);
}

// Writes count records of size bytes each, padded with zeros. The format must take exactly one
// int. 7919 is prime and shares no factor with the counts used here, so each number appears once
// but out of order: with 500 events, records 0, 1 and 2 are named 0, 419 and 338.
void writeTexts(const std::filesystem::path& path, std::size_t size, int count, const char* format) {
  std::vector<char> bytes(size * count);
  for (int i = 0; i < count; ++i) std::snprintf(bytes.data() + i * size, size, format, (i * 7919) % count);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

// The base, made once per program run and open while the benchmarks run.
class SeededBase {
 public:
  // The first call builds the base and program exit destroys it. Each benchmark calls this before
  // its timing loop, which keeps the building out of the measured time.
  static SeededBase& get() {
    static SeededBase base;
    return base;
  }
  std::string path;
  sPosition middlegame{};

 private:
  // The template is unpacked first because the writers below replace some of its files, and the
  // base is opened only once they are all written. Games, headers and players draw from one
  // generator in turn, so changing the order or number of draws changes the whole base.
  SeededBase() {
    dbUseTemplateFile(QUORVIN_NEW_BASE_TEMPLATE);
    // The process id keeps two runs at the same time out of each other's folder.
    mFolder = std::filesystem::temp_directory_path() / ("quorvin_search_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(mFolder);
    path = (mFolder / "Bench.dbg").string();
    ExtractFilesFromGroup(QUORVIN_NEW_BASE_TEMPLATE, path.c_str(), nullptr, nullptr);
    // A fixed seed gives the same games, and so comparable timings, on every run.
    std::mt19937 random(100000);
    std::vector<std::vector<sMove>> pool;
    for (int i = 0; i < kDistinctGames; ++i) pool.push_back(randomGame(random));
    middlegame = positionAfter(pool[17], 24);
    writeGames(pool, random);
    writePlayers(random);
    const auto file = [&](const char* extension) { return std::filesystem::path(path).replace_extension(extension); };
    writeTexts(file(".dbt"), kEventSize, 500, "Event %d");
    writeTexts(file(".dbl"), kSiteSize, 200, "Site %d");
    writeTexts(file(".dbd"), kDateSize, 300, "19%02d.01.01");
    writeTexts(file(".dbr"), kRoundSize, 20, "%d");
    writeTexts(file(".dbe"), kKeyCodeSize, 100, "B%02d");
    OpenGamefile(path.c_str());
    OpenDatabaseDB(path.c_str());
  }
  // The base's files are closed before their folder is deleted.
  ~SeededBase() {
    FreeGameBuffer();
    CloseDatabaseDB();
    CloseGamefile(dbEngine().HFile);
    std::filesystem::remove_all(mFolder);
  }
  // The game must have at least as many plies as asked for, since the moves are read without a
  // length check. An even count leaves White to move, as after the 24 plies of the middlegame
  // target.
  static sPosition positionAfter(const std::vector<sMove>& game, int plies) {
    sPosition pos = standardStartPosition();
    for (int ply = 0; ply < plies; ++ply) quickReplayMove(pos, game[ply], ply % 2 == 0);
    pos.whiteToMove = plies % 2 == 0;
    return pos;
  }
  void writeGames(const std::vector<std::vector<sMove>>& pool, std::mt19937& random) {
    constexpr int kGames = 100000;
    std::vector<sGameHeader> headers(kGames);
    std::vector<sMove> moves;
    for (int n = 0; n < kGames; ++n) {
      // The pool is used in rotation: game 17 of the pool is stored at n = 17, 2017, 4017 and so
      // on.
      const std::vector<sMove>& game = pool[n % kDistinctGames];
      sGameHeader& h = headers[n];
      h = sGameHeader{};
      // These limits must match the number of records written for events, sites, dates, rounds,
      // players and key codes, or a header would point past the end of its file.
      h.event = random() % 500, h.site = random() % 200, h.date = random() % 300, h.round = random() % 20;
      h.white = random() % kPlayers, h.black = random() % kPlayers, h.keyCode = random() % 100;
      // The offset counts bytes, not moves, at two bytes a code. Even 100,000 games of 100 plies
      // need only 20,000,000 bytes, which fits the 32-bit field.
      h.result = random() % 4, h.moveOffset = static_cast<std::uint32_t>(moves.size() * 2);
      // Game numbers count from 1, while n counts from 0.
      h.plyCount = static_cast<std::uint32_t>(game.size()), h.gameNumber = n + 1, h.whiteToMove = 1;
      moves.insert(moves.end(), game.begin(), game.end());
    }
    const auto file = [&](const char* extension) { return std::filesystem::path(path).replace_extension(extension); };
    writeRecords(file(".dbh"), headers, sGameHeader_ByteSwapFunc);
    writeRecords(file(".dbm"), moves, sMove_ByteSwapFunc);
    writeRecords(file(".dbg"), std::vector<sDBHeader>{sDBHeader{kGames, {}, 0, 0}}, sDBHeader_ByteSwapFunc);
  }
  void writePlayers(std::mt19937& random) {
    std::vector<sPlayerInfo> players(kPlayers);
    for (int i = 0; i < kPlayers; ++i) {
      sPlayerInfo& player = players[i];
      player = sPlayerInfo{};
      // Numbers are drawn independently, so two players can share a name. Ratings run from 1000 to
      // 2799.
      std::snprintf(player.name, sizeof player.name, "Player%05d", static_cast<int>(random() % 100000));
      std::snprintf(player.elo, sizeof player.elo, "%d", 1000 + static_cast<int>(random() % 1800));
    }
    writeRecords(std::filesystem::path(path).replace_extension(".dbj"), players, sPlayerInfo_ByteSwapFunc);
  }
  std::filesystem::path mFolder;
};

// Runs one search from an empty mask to the number of games found. The mask must be sized for the
// whole base, hence the same 100,000 as in writeGames. Preparing and resetting the mask are part
// of the measured time, because the benchmarks call this inside their loops.
long search(const DBQuery& query) {
  tag_sSearchResult mask;
  ClearSearchMask(&mask, 100000);
  SearchGamesNow(&mask, &query);
  const long found = NumSearchItems(&mask);
  ClearSearchMask(&mask, 0);
  return found;
}

// The counter should agree with the brute-force benchmark's, which looks for the same target; a
// difference means that one of the two replays is wrong.
void BM_PositionSearch(benchmark::State& state) {
  SeededBase& base = SeededBase::get();
  DBQuery query{};
  query.kind = querykind::kPosition;
  query.position = base.middlegame;
  for (auto _ : state) state.counters["found"] = static_cast<double>(search(query));
}

// Every game replayed with the chess library's own move making, each
// position compared with the target.
void BM_PositionSearchBruteForce(benchmark::State& state) {
  SeededBase& base = SeededBase::get();
  for (auto _ : state) {
    long found = 0;
    // The moves file is read again in each round, as the position search also does, so both
    // timings include that reading.
    const std::vector<unsigned char> moves = searchsupport::readWholeFile(".dbm");
    basefile::File headers = basefile::open(".dbh", "rb");
    searchsupport::HeaderReader reader(headers.get());
    sGameHeader header;
    for (long n = 1; n <= state.range(0) && reader.next(header); ++n) {
      Board88Type board;
      ConvertPosToBoard(board, standardStartPosition());
      bool white = true;
      // The comparison comes before the move, so a game of N plies has N + 1 positions checked,
      // the start and the final one included.
      for (std::uint32_t ply = 0;; ++ply) {
        const sPosition now = ConvertBoardToPos(board, white);
        // The same test as the position search uses: side to move and the 64 squares. Castling
        // rights and en passant do not count.
        if (white == (base.middlegame.whiteToMove != 0) && std::memcmp(now.squares, base.middlegame.squares, 64) == 0) {
          ++found;
          break;
        }
        if (ply == header.plyCount) break;
        const unsigned char* code = moves.data() + header.moveOffset + 2 * ply;
        CHESSMOVE move;
        if (!findLegalMove(now, static_cast<sMove>(code[0] | code[1] << 8), move)) break;
        eMakeMove(move, board);
        white = !white;
      }
    }
    state.counters["found"] = static_cast<double>(found);
  }
}

void BM_HeaderSearchPlayerStartsWith(benchmark::State& state) {
  SeededBase::get();
  DBQuery query{};
  query.kind = querykind::kHeader;
  // The prefix fits the numbers 01000 to 01999, about one name in a hundred, so around 50 of the
  // 5,000 players.
  query.rows[0][0] = {queryfield::kPlayer, 3, "Player01"};
  for (auto _ : state) state.counters["found"] = static_cast<double>(search(query));
}

void BM_IndexCreateUpdate(benchmark::State& state) {
  SeededBase& base = SeededBase::get();
  for (auto _ : state) IndexCreateUpdate(base.path.c_str(), 0, 0, 0, nullptr, 0);
}

void BM_SortByWhiteName(benchmark::State& state) {
  SeededBase& base = SeededBase::get();
  // The index is built before the loop, so that only the sort is timed.
  IndexCreateUpdate(base.path.c_str(), 0, 0, 0, nullptr, 0);
  std::vector<int> games(100000), sorted(games.size());
  for (std::size_t i = 0; i < games.size(); ++i) games[i] = static_cast<int>(i + 1);
  for (auto _ : state)
    benchmark::DoNotOptimize(IndexSort(base.path.c_str(), games.data(), sorted.data(), 100000, 5, 1));
}
}  // namespace

// The argument reaches the brute force as state.range(0), its limit on the games replayed.
BENCHMARK(BM_PositionSearch)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PositionSearchBruteForce)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeaderSearchPlayerStartsWith)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexCreateUpdate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByWhiteName)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
