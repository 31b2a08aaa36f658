// Speed of the drill builders, one benchmark per kind and piece choice: the
// time per build (each iteration steps one build to its end, as the drill
// window's thread does), the steps a finished position takes, and the share
// of builds that give up (none but the pin with a knight).
#include <benchmark/benchmark.h>

#include <random>

#include "drill_builder.h"

namespace {

void BuildDrill(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  const int piece = static_cast<int>(state.range(1));
  std::mt19937 generator(static_cast<std::uint32_t>(kind * 10 + piece));
  DrillBuilder builder(drillRandomFrom(generator));
  double steps = 0;
  double finished = 0;
  double givenUp = 0;
  for (auto _ : state) {
    Board88Type board{};
    int result = builder.step(0, kind, board88::kWhite, piece, board);
    int buildSteps = 1;
    for (; result == drill::kStepDone; ++buildSteps) result = builder.step(1, kind, board88::kWhite, piece, board);
    benchmark::DoNotOptimize(board);
    if (result == drill::kComplete) {
      finished += 1;
      steps += buildSteps;
    } else {
      givenUp += 1;
    }
  }
  state.counters["steps_per_position"] = finished > 0 ? steps / finished : 0;
  state.counters["given_up_share"] = givenUp / static_cast<double>(state.iterations());
}

void EveryKindAndPiece(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgNames({"kind", "piece"});
  for (int kind = 0; kind < drill::kKindCount; ++kind)
    for (int piece = 1; piece <= 4; ++piece) benchmark->Args({kind, piece});
  benchmark->Unit(benchmark::kMillisecond);
}

BENCHMARK(BuildDrill)->Apply(EveryKindAndPiece);

}  // namespace

BENCHMARK_MAIN();
