// The notation window's layout for a client size in each format (aim: under
// 5 ms each), on measurements as the fonts and controls give them.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "game_and_player_records.h"
#include "notation_window.h"

namespace {

tagMLDLGDATA Measured() {
  tagMLDLGDATA data{};
  for (MLPPLAYER* panel : {&data.white, &data.black}) {
    std::snprintf(panel->name.text, sizeof panel->name.text, "Joueur");
    panel->name.width = 60;
    panel->name.height = 16;
    std::snprintf(panel->rating.text, sizeof panel->rating.text, "(1500)");
    panel->rating.width = 40;
    panel->rating.height = 16;
    panel->clock.width = 90;
    panel->clock.height = 30;
    panel->timeControl.width = 70;
    panel->timeControl.height = 16;
    panel->pictureWidth = 80;
    panel->pictureHeight = 96;
    panel->markWidth = panel->markHeight = 12;
  }
  data.buttonWidth = 30;
  data.buttonHeight = 20;
  data.itemHeight = 16;
  data.numberWidth = 30;
  data.moveWidth = data.initialMoveWidth = 40;
  mldComputeThresholds(data);
  return data;
}

void BM_NotationLayout(benchmark::State& state) {
  tagMLDLGDATA data = Measured();
  tag_GAME game{};
  const int height = static_cast<int>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(mldLayoutFor(data, &game, true, 400, height));
}
// Heights of formats 1, 2 and 3.
BENCHMARK(BM_NotationLayout)->Arg(40)->Arg(100)->Arg(500);

}  // namespace

BENCHMARK_MAIN();
