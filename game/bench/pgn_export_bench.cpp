// Writing a long annotated game as PGN: 500 main-line plies with a comment
// on every fourth move and 200 moves in 40 variations. The goal: under 5 ms
// for the whole text.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "game_services.h"
#include "pgn_export.h"
#include "random_pgn_games.h"

namespace {

constexpr int kMainLinePlies = 500;
constexpr int kVariationMoves = 200;
constexpr int kVariationPlies = 5;  // moves of one variation

// Plays a random legal move that does not end the game; false when there is
// none.
bool playOn(tag_GAME* game, randompgn::Random& random) {
  std::vector<CHESSMOVE> moves = randompgn::legalMovesOf(*game);
  for (int tries = 0; tries < 20 && !moves.empty(); ++tries) {
    CHESSMOVE move = moves[static_cast<std::size_t>(random.below(static_cast<int>(moves.size())))];
    Board88Type after = game->board;
    CHESSMOVE made = move;
    eMakeMove(made, after);
    if (gameStatusLegalMoveCount(&after, game->side ^ 0x30) == 0) continue;
    return gameMoveAdd(game, &move) != nullptr;
  }
  return false;
}

// Adds a line of up to kVariationPlies moves (at most `most`) beside the
// main-line move after `index` plies; the number of moves added.
int addLineBeside(tag_GAME* game, randompgn::Random& random, int index, int most) {
  gameMoveNth(game, 0);
  gameMoveNth(game, index);
  const CHESSMOVE* main = gameMoveNext(game);
  std::vector<CHESSMOVE> moves = randompgn::legalMovesOf(*game);
  const auto other = std::find_if(moves.begin(), moves.end(),
                                  [main](const CHESSMOVE& move) { return main == nullptr || !MVcmpMoves(&move, main); });
  if (other == moves.end() || !gameMoveAddAppended(game, &*other)) return 0;
  int added = 1;
  while (added < kVariationPlies && added < most && playOn(game, random)) ++added;
  return added;
}

// The game of the benchmark, the same on every run.
tag_GAME* longAnnotatedGame() {
  tag_GAME* game = gameCreate(0x100, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0x10, 1, 0);
  randompgn::Random random(500);
  while (gameMoveCount(game) < kMainLinePlies) {
    if (!playOn(game, random)) break;
    if (gameMoveCount(game) % 4 == 0) MVaddAnno(gameMoveGetLast(game), "a comment of a few words on this move", 0);
  }
  int variationMoves = 0;
  for (int v = 0; variationMoves < kVariationMoves; ++v)
    variationMoves += addLineBeside(game, random, (v * 13) % (kMainLinePlies - 1), kVariationMoves - variationMoves);
  gameMoveNth(game, 0);
  return game;
}

void BM_ExportLongAnnotatedGame(benchmark::State& state) {
  ConfigurableGameServices services;
  ScopedGameServices installed(services);
  tag_GAME* game = longAnnotatedGame();
  std::size_t bytes = 0;
  long variations = 0;
  for (auto _ : state) {
    std::string text;
    ExportPGNToString(text, game, 0, 1);
    bytes = text.size();
    variations = std::count(text.begin(), text.end(), '(');
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["plies"] = gameMoveCount(game);
  state.counters["variations"] = static_cast<double>(variations);
  state.counters["variationMoves"] = kVariationMoves;
  gameDestroy(game);
}
BENCHMARK(BM_ExportLongAnnotatedGame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
