// The attribute pass as the annotator and the coach run it: the position's
// attributes once, then the attributes of every legal move, over middlegame
// positions. The "allocations" counter counts calls of operator new made
// inside the measured loops; it must stay 0.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <new>

#include "board_attributes.h"
#include "chess_rules.h"
#include "move_text_reading.h"
#include "position_evaluation.h"

namespace {

// Counts for the whole program, benchmark library included, so only the difference between two
// readings around a loop means anything.
std::size_t allocations = 0;

}  // namespace

void* operator new(std::size_t size) {
  ++allocations;
  // Asks for at least one byte, because malloc(0) may return null, while operator new must return
  // a valid pointer even for size 0.
  if (void* block = std::malloc(size ? size : 1)) return block;
  throw std::bad_alloc();
}
// The replaced operator new takes its blocks from malloc, so the matching
// deletes give them back there.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

namespace {

// The benchmarks pick an entry by state.range(0), so their DenseRange(0, 4) must be kept in step
// when a position is added or removed.
const char* const kMiddlegames[] = {
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQK2R b KQkq - 0 5",
    "r1bq1rk1/pppnbppp/4pn2/3p2B1/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 3 7",
    "r1b1kb1r/1pqp1ppp/p1n1pn2/8/3NP3/2N1B3/PPP1BPPP/R2QK2R w KQkq - 2 8",
    "2r2rk1/pp1bqppp/2n1pn2/3p4/3P4/P1NBPN2/1P3PPP/2RQ1RK1 w - - 0 13",
};

// Parses the position and generates its moves in the constructor, before the timed loop and the
// first reading of the allocation counter, so the setup is not measured.
struct Position {
  Board88Type board;
  std::uint8_t side = board88::kWhite;
  CHESSMOVE moves[kMoveListCapacity];
  std::uint16_t count = 0;

  explicit Position(const char* fen) {
    int moveNumber = 1;
    eForsytheToBoard(fen, board, side, moveNumber);
    // The separate legal count is not used; the list may hold moves flagged as leaving the king
    // attacked, and the loop skips those.
    std::uint16_t legal = 0;
    eGenerateLegalMoves(board, moves, count, legal, side, 1);
  }
};

void BM_AttributesOfEveryMove(benchmark::State& state) {
  const Position position(kMiddlegames[state.range(0)]);
  int legalMoves = 0;
  const std::size_t allocationsBefore = allocations;
  for (auto _ : state) {
    BoardAttrType before;
    eCalcPositionAttr(position.board, position.side, before);
    // Completes the position's attributes before the move loop, as every eCalcMoveAttr call below
    // is given them.
    eRefreshAttrForMoves(position.board, position.side, before);
    // Reset in each iteration, so the value left at the end is the number of moves in one pass and
    // not a running total.
    legalMoves = 0;
    for (int i = 0; i < position.count; ++i) {
      if (position.moves[i].flags & moveflags::kLeavesKingAttacked) continue;
      MoveAttrType attr = ZeroMoveAttr;
      BoardAttrType after;
      eCalcMoveAttr(position.board, position.moves[i], before, after, attr);
      // Keeps the compiler from removing the calculation, whose result nothing else reads.
      benchmark::DoNotOptimize(attr);
      ++legalMoves;
    }
  }
  // Read before any counter is stored, because adding entries to state.counters can itself
  // allocate.
  const std::size_t allocated = allocations - allocationsBefore;
  state.counters["moves"] = legalMoves;
  // A rate divides by the elapsed time: 40 moves over 1,000 iterations in 2 seconds give 20,000
  // moves per second.
  state.counters["moves/s"] =
      benchmark::Counter(static_cast<double>(legalMoves) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
  state.counters["allocations"] = static_cast<double>(allocated);
}
BENCHMARK(BM_AttributesOfEveryMove)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// Times the two position steps alone, so the cost of the moves can be told apart from them in the
// benchmark above.
void BM_PositionAttributes(benchmark::State& state) {
  const Position position(kMiddlegames[state.range(0)]);
  const std::size_t allocationsBefore = allocations;
  for (auto _ : state) {
    BoardAttrType attr;
    eCalcPositionAttr(position.board, position.side, attr);
    eRefreshAttrForMoves(position.board, position.side, attr);
    benchmark::DoNotOptimize(attr);
  }
  state.counters["allocations"] = static_cast<double>(allocations - allocationsBefore);
}
BENCHMARK(BM_PositionAttributes)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

void BM_EvaluateBoard(benchmark::State& state) {
  const Position position(kMiddlegames[state.range(0)]);
  for (auto _ : state) {
    BoardEvalType eval;
    eEvaluateBoard(position.board, eval);
    benchmark::DoNotOptimize(eval);
  }
}
BENCHMARK(BM_EvaluateBoard)->DenseRange(0, 4);

}  // namespace

BENCHMARK_MAIN();
