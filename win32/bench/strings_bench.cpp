// LoadStringA over 1,000 string identifiers of a module that the build
// makes (63 string tables): each call finds the table in the module's
// cache, converts it the first time only, and copies one entry.
#include <benchmark/benchmark.h>

#include "CFile.h"
#include "CHModule.h"
#include "WinResources.h"

namespace {

constexpr UINT kStrings = 1000;

HMODULE StringsModule() {
  static CHModule* module = new CHModule(
      CFile(CString(QUORVIN_BENCH_STRINGS_MODULE, -1, kCFStringEncodingUTF8), kCFURLPOSIXPathStyle), true);
  return static_cast<HMODULE>(module->GetHandle());
}

void BM_LoadString1000Ids(benchmark::State& state) {
  const HMODULE module = StringsModule();
  char buffer[128];
  if (LoadStringA(module, kStrings - 1, buffer, sizeof buffer) == 0) {
    state.SkipWithError("the benchmark's string module is missing");
    return;
  }
  for (auto _ : state) {
    for (UINT id = 0; id < kStrings; ++id) benchmark::DoNotOptimize(LoadStringA(module, id, buffer, sizeof buffer));
  }
  state.SetItemsProcessed(state.iterations() * kStrings);
}
BENCHMARK(BM_LoadString1000Ids)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
