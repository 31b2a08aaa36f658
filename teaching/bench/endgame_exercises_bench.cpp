// Speed of the endgame exercise positions, one benchmark per kind, with the
// endgame tables the build writes (the rook against knight and pawn
// endings ask them after each candidate position).
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "egtb_probe.h"
#include "endgame_exercises.h"

namespace {

void BuildExercise(benchmark::State& state) {
  EgioSetPath(nullptr);
  EgioSetPath(EXERCISE_TABLES);
  const int kind = static_cast<int>(state.range(0));
  std::mt19937 generator(static_cast<std::uint32_t>(kind));
  const DrillRandom random = drillRandomFrom(generator);
  for (auto _ : state) {
    Board88Type board{};
    std::string error;
    if (!buildExercisePosition(kind, random, board, error)) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(board);
  }
}
BENCHMARK(BuildExercise)->ArgName("kind")->DenseRange(0, exercise::kKindCount - 1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
