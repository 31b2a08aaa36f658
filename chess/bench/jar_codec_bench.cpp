// Speed of the jar block codec on a block shaped like an endgame table:
// decoding each method, coding fast and with the trial of every method.
#include <benchmark/benchmark.h>

#include "jar_codec.h"
#include "jar_test_blocks.h"

namespace {

void BM_Decode(benchmark::State& state) {
  const Block block = TableLikeBlock(1);
  const int length = JacEncode(block.data(), static_cast<int>(state.range(0)));
  Block coded(JacCodedBuffer(), JacCodedBuffer() + length);
  Block out(kJarBlockSize);
  for (auto _ : state) {
    std::copy(coded.begin(), coded.end(), JacCodedBuffer());
    benchmark::DoNotOptimize(JacDecode(length, out.data()));
  }
  state.SetBytesProcessed(state.iterations() * kJarBlockSize);
  state.SetLabel("method " + std::to_string(coded[0]) + ", " + std::to_string(length) + " bytes");
}
BENCHMARK(BM_Decode)->Arg(kJacRuns)->Arg(kJacLz)->Arg(0)->Arg(kJacRowsByColumn)->Arg(kJacFlippedByRow);

void BM_Encode(benchmark::State& state) {
  const Block block = TableLikeBlock(2);
  for (auto _ : state) benchmark::DoNotOptimize(JacEncode(block.data(), static_cast<int>(state.range(0))));
  state.SetBytesProcessed(state.iterations() * kJarBlockSize);
}
BENCHMARK(BM_Encode)->Arg(kJacLz)->Arg(kJacRowsByColumn)->Arg(kJacLz | kJacThorough)->Arg(kJacTryAll);

}  // namespace

BENCHMARK_MAIN();
