// The cost of one cooperative switch there and back: the application thread
// yields to a thread that yields straight back.
#include <benchmark/benchmark.h>

#include "Threads.h"

namespace {

bool gStop = false;

void* YieldForever(void*) {
  while (!gStop) YieldToAnyThread();
  return nullptr;
}

// Runs `yield` against a partner thread that yields straight back.
template <class Yield>
void AgainstPartner(benchmark::State& state, Yield yield) {
  gStop = false;
  ThreadID partner;
  if (NewThread(kCooperativeThread, YieldForever, nullptr, 0, 0, nullptr, &partner) != 0) {
    state.SkipWithError("no thread");
    return;
  }
  for (auto _ : state) yield(partner);
  gStop = true;
  YieldToAnyThread();
}

void BM_YieldToAnyThreadAndBack(benchmark::State& state) {
  AgainstPartner(state, [](ThreadID) { YieldToAnyThread(); });
}
BENCHMARK(BM_YieldToAnyThreadAndBack);

void BM_YieldToThreadAndBack(benchmark::State& state) {
  AgainstPartner(state, [](ThreadID partner) { YieldToThread(partner); });
}
BENCHMARK(BM_YieldToThreadAndBack);

}  // namespace

BENCHMARK_MAIN();
