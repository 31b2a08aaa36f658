// The cost of the process yield to a cooperative thread and back, as the
// Win32 message calls will make it.
#include <benchmark/benchmark.h>

#include "CProcessUtilities.h"
#include "CThread.h"

namespace {

bool gStop = false;

void* YieldBack(void*) {
  while (!gStop) CProcessUtilities::Yield(CProcessUtilities::kYieldThreads);
  return nullptr;
}

void BM_ProcessYieldToAThreadAndBack(benchmark::State& state) {
  gStop = false;
  CThread partner(kThreadTypeCooperative);
  if (partner.Create(YieldBack, nullptr, 0, 0) != 0) {
    state.SkipWithError("no thread");
    return;
  }
  for (auto _ : state) CProcessUtilities::Yield(CProcessUtilities::kYieldThreads);
  gStop = true;
  while (partner.IsRunning()) CProcessUtilities::Yield(CProcessUtilities::kYieldThreads);
}
BENCHMARK(BM_ProcessYieldToAThreadAndBack);

}  // namespace

BENCHMARK_MAIN();
