// Saving and loading a long annotated game: 500 moves of each side on the
// main line, 30 variations of 10 moves, a comment on every fifth move.
// The files live in the temporary folder; the figures of the file
// benchmarks include the file system's work (a saved file is flushed to the
// disk before it replaces the old one), the others are the same work in
// memory.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "chess_rules.h"
#include "game_files.h"
#include "game_moves.h"
#include "game_services.h"
#include "saved_game.h"

namespace {

constexpr int kMainLinePlies = 1000;
constexpr int kVariations = 30;
constexpr int kVariationPlies = 10;

tag_GAME* newGame() { return gameCreate(0x100, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0x10, 1, 0); }

// A legal move of the side to move, other than `avoid`, after which the
// other side can still move; false when there is none.
bool pickMove(const tag_GAME& game, std::mt19937& random, const CHESSMOVE* avoid, CHESSMOVE& chosen) {
  CHESSMOVE moves[kMoveListCapacity];
  std::uint16_t count = 0;
  eGenerateOnlyLegalMoves(game.board, moves, count, game.side);
  for (int attempt = 0; attempt < 2 * count; ++attempt) {
    CHESSMOVE move = moves[random() % count];
    if (MVcmpMoves(&move, avoid)) continue;
    Board88Type after = game.board;
    eMakeMove(move, after);
    CHESSMOVE replies[kMoveListCapacity];
    std::uint16_t replyCount = 0;
    eGenerateOnlyLegalMoves(after, replies, replyCount, game.side ^ 0x30);
    if (replyCount == 0) continue;
    chosen = move;
    return true;
  }
  return false;
}

// Plays up to `plies` moves from the current move, the first as the last
// alternative there when `asVariation`.
void playLine(tag_GAME* game, std::mt19937& random, int plies, int commentEvery, bool asVariation) {
  for (int ply = 0; ply < plies; ++ply) {
    CHESSMOVE move;
    const CHESSMOVE* mainMove = ply == 0 && asVariation ? gameMoveNext(game) : nullptr;
    if (!pickMove(*game, random, mainMove, move)) return;
    if (ply == 0 && asVariation) gameMoveAddAppended(game, &move);
    else gameMoveAdd(game, &move);
    if (ply % commentEvery == 0) MVaddAnno(gameMoveGetLast(game), "A comment of about forty characters here.", 0);
  }
}

tag_GAME* longGame() {
  std::mt19937 random(2024);
  tag_GAME* game = newGame();
  playLine(game, random, kMainLinePlies, 5, false);
  for (int variation = 0; variation < kVariations; ++variation) {
    gameMoveSetByIndex(game, 0);
    gameMoveSetByIndex(game, 1 + variation * (kMainLinePlies / kVariations));
    gameMoveBack(game);
    playLine(game, random, kVariationPlies, 3, true);
  }
  gameMoveSetByIndex(game, 0);
  gameMoveSetByIndex(game, kMainLinePlies / 2);
  return game;
}

// A folder of the benchmark's own, removed when it ends.
class BenchFolder {
 public:
  BenchFolder() : path_(std::filesystem::temp_directory_path() / ("quorvin-bench-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(path_);
  }
  ~BenchFolder() { std::filesystem::remove_all(path_); }
  std::string file(const std::string& name) const { return gameFolderForHostFolder(path_.string()) + "\\" + name; }

 private:
  std::filesystem::path path_;
};

const BenchFolder folder;

// The long game saved in the benchmark's folder; its name.
std::string savedLongGame(const std::string& file) {
  const std::string name = folder.file(file);
  tag_GAME* game = longGame();
  xSaveGame(name.c_str(), nullptr, game);
  gameDestroy(game);
  return name;
}

void BM_SaveGame(benchmark::State& state) {
  tag_GAME* game = longGame();
  const std::string name = folder.file("long.QVG");
  for (auto _ : state) {
    if (xSaveGame(name.c_str(), nullptr, game) != 0) state.SkipWithError("not saved");
  }
  gameDestroy(game);
}
BENCHMARK(BM_SaveGame)->Unit(benchmark::kMillisecond);

void BM_LoadGame(benchmark::State& state) {
  const std::string name = savedLongGame("long.QVG");
  for (auto _ : state) {
    tag_GAME* loaded = newGame();
    if (LoadGameFile(name.c_str(), loaded) != 1) state.SkipWithError("not loaded");
    gameDestroy(loaded);
  }
}
BENCHMARK(BM_LoadGame)->Unit(benchmark::kMillisecond);

void BM_SaveGameInMemory(benchmark::State& state) {
  tag_GAME* game = longGame();
  std::FILE* sink = std::fopen("/dev/null", "wb");
  for (auto _ : state) {
    if (xSaveGame(nullptr, sink, game) != 0) state.SkipWithError("not saved");
  }
  std::fclose(sink);
  gameDestroy(game);
}
BENCHMARK(BM_SaveGameInMemory)->Unit(benchmark::kMillisecond);

void BM_LoadGameFromMemory(benchmark::State& state) {
  const std::string name = savedLongGame("image.QVG");
  std::vector<std::uint8_t> image(static_cast<std::size_t>(gameFileSize(name)));
  std::size_t got = 0;
  gameReadFileStart(name, image.data(), image.size(), got);
  state.counters["bytes"] = static_cast<double>(got);
  for (auto _ : state) {
    tag_GAME* loaded = newGame();
    if (loadSavedGameImage(loaded, image.data(), image.size(), "image.QVG") != 0) state.SkipWithError("not loaded");
    gameDestroy(loaded);
  }
}
BENCHMARK(BM_LoadGameFromMemory)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
