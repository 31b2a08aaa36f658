// The start-up CPU benchmark as the environment runs it: 50 iterations,
// which every start waits for.
#include <benchmark/benchmark.h>

#include "cpu_benchmark.h"

namespace {

void StartupBenchmark(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(CPUBenchmark(50, nullptr));
}
BENCHMARK(StartupBenchmark)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
