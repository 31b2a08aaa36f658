// Perft speed of the search's move generator and make-move: every legal
// move generated with GenLegal and made with DoMove down to the leaves, on
// one thread. Reports the leaf positions made per second.
#include <benchmark/benchmark.h>

#include <cstring>

#include "board.h"
#include "core/gamefile.h"
#include "movegen.h"
#include "trans.h"

namespace {

uint64_t Perft(int ply, int depth) {
  const int n = GenLegal(&Spine.pos[ply]);
  uint32_t moves[kGenOutputSize];
  std::memcpy(moves, GenOutput, static_cast<size_t>(n) * sizeof moves[0]);
  if (depth == 1) {
    for (int i = 0; i < n; ++i) DoMove(moves[i], ply);
    return static_cast<uint64_t>(n);
  }
  uint64_t leaves = 0;
  for (int i = 0; i < n; ++i) {
    DoMove(moves[i], ply);
    leaves += Perft(ply + 1, depth - 1);
  }
  return leaves;
}

void BM_Perft(benchmark::State& state, const char* fen, int depth) {
  TransInit(1 << 20);
  cccpos pos;
  CccFenToPos(fen, &pos);
  uint64_t leaves = 0;
  for (auto _ : state) {
    CccpToSpine(&pos);
    leaves += Perft(0, depth);
  }
  state.counters["leaves/s"] = benchmark::Counter(static_cast<double>(leaves), benchmark::Counter::kIsRate);
}

BENCHMARK_CAPTURE(BM_Perft, initial_depth5, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Perft, kiwipete_depth4, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 4)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
