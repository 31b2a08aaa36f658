// The list of the shipped personalities as the selection window builds it
// from the data folder: every file read, rated and sorted (the goal is
// under 100 ms).
#include <benchmark/benchmark.h>

#include "game_files.h"
#include "game_services.h"
#include "personality_list.h"

namespace {

void BM_ListOfShippedPersonalities(benchmark::State& state) {
  ConfigurableGameServices services;
  services.personalities = gameFolderForHostFolder(PERSONALITIES_FOLDER);
  ScopedGameServices installed(services);
  for (auto _ : state) benchmark::DoNotOptimize(loadPersonalityList({}));
}
BENCHMARK(BM_ListOfShippedPersonalities)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
