// The notation window's layout for a client size in each format (aim: under
// 5 ms each), on measurements as the fonts and controls give them.
#include <benchmark/benchmark.h>

#include "game_and_player_records.h"
#include "notation_measures.h"
#include "notation_window.h"

namespace {

void BM_NotationLayout(benchmark::State& state) {
  tagMLDLGDATA data = notationtest::Measured();
  tag_GAME game{};
  const int height = static_cast<int>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(mldLayoutFor(data, &game, true, 400, height));
}
// Heights of formats 1, 2 and 3.
BENCHMARK(BM_NotationLayout)->Arg(40)->Arg(100)->Arg(500);

}  // namespace

BENCHMARK_MAIN();
