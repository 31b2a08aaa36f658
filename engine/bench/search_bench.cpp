// Search speed: nodes per second over a fixed set of middlegame positions,
// each searched to a fixed depth, single thread. Run by hand:
//   build/engine/bench/engine_search_bench
#include <benchmark/benchmark.h>

#include "core/gamefile.h"
#include "node.h"
#include "output.h"
#include "personality.h"
#include "search.h"
#include "xgam.h"

namespace {

constexpr int kDepth = 7;

const char* const kMiddlegames[] = {
    "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQK2R w KQkq -",
    "r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ -",
    "r2q1rk1/1b2bppp/p2ppn2/1p6/3NP3/1BN1B3/PPP1QPPP/R4RK1 w - -",
    "2rq1rk1/pb1nbppp/1p2pn2/2pp4/2PP4/1P2PNP1/PB1NQPBP/R4RK1 w - -",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - -",
};

// The engine is set up once, before the timed loop; setting up each game happens inside it and so
// counts towards the measured time.
void SearchToDepth(benchmark::State& state) {
  EngineInit();
  EngineAlloc(1 << 24);
  PersonDefault();
  uint64_t nodes = 0;
  for (auto _ : state) {
    for (const char* fen : kMiddlegames) {
      cccgame game;
      CccNewGame(&game);
      CccFenToPos(fen, &game.start);
      // The FEN replaces only the start position, so the current one is copied from it to keep the
      // two equal.
      game.pos = game.start;
      Xgam.game = game;
      EngineSetPerson(&Person);
      EngineSetGame(&game);
      benchmark::DoNotOptimize(EngineThink(0, 0, kDepth, 0, nullptr, 0, 0));
      nodes += Nodes;
    }
  }
  // The total covers every iteration, so dividing gives the nodes of one pass over the five
  // positions: 3,000,000 nodes in 3 iterations show as 1,000,000.
  state.counters["nodes"] = benchmark::Counter(static_cast<double>(nodes) / state.iterations());
  // kIsRate makes the library divide the undivided total by the elapsed time.
  state.counters["nps"] = benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsRate);
}

BENCHMARK(SearchToDepth)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
