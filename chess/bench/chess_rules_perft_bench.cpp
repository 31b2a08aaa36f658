// Perft with the library's generator, which computes check and mate flags for
// every move (the mate test tries every reply of every checking move), and the
// notation writer over whole move lists. Counters report leaves per second.
#include <benchmark/benchmark.h>

#include "chess_rules.h"
#include "move_notation.h"
#include "move_text_reading.h"

namespace {

// Times three jobs over four fixed positions: counting leaves to a fixed depth, generating one
// flagged move list, and writing each move of such a list as text. Each benchmark first turns a
// FEN string into a board and a side to move outside the timed loop, then repeats its one call on
// that same board. The generation and notation runs share the second position, so their figures
// describe the same move list.
struct BenchPosition {
  const char* fen;
  int depth;
};

// BM_Perft takes its argument as an index here, so its DenseRange(0, 3) has to change along with
// the number of rows; row 1 also feeds the other two benchmarks.
const BenchPosition kPositions[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 5},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 4},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 6},
    {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 5},
};

void readPosition(const char* fen, Board88Type& board, std::uint8_t& side) {
  int moveNumber = 1;
  eForsytheToBoard(fen, board, side, moveNumber);
}

void BM_Perft(benchmark::State& state) {
  const BenchPosition& position = kPositions[state.range(0)];
  Board88Type board;
  std::uint8_t side = board88::kWhite;
  readPosition(position.fen, board, side);
  std::uint64_t leaves = 0;
  for (auto _ : state) {
    leaves = chessRulesPerft(board, side, position.depth);
    benchmark::DoNotOptimize(leaves);
  }
  state.counters["leaves"] = static_cast<double>(leaves);
  // The variable holds the leaves of one walk, so it is multiplied by the iterations before
  // kIsRate divides by the time: 3 walks of 1,000 leaves in 2 seconds give 1,500.
  state.counters["leaves/s"] =
      benchmark::Counter(static_cast<double>(leaves * state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Perft)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_GenerateWithFlags(benchmark::State& state) {
  Board88Type board;
  std::uint8_t side = board88::kWhite;
  readPosition(kPositions[1].fen, board, side);
  CHESSMOVE list[kMoveListCapacity];
  std::uint16_t count = 0;
  for (auto _ : state) {
    eGenerateOnlyLegalMoves(board, list, count, side);
    benchmark::DoNotOptimize(list);
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_GenerateWithFlags);

void BM_NotateEveryMove(benchmark::State& state) {
  Board88Type board;
  std::uint8_t side = board88::kWhite;
  readPosition(kPositions[1].fen, board, side);
  CHESSMOVE list[kMoveListCapacity];
  std::uint16_t count = 0;
  // Generated once before the loop, so that only the notation is timed.
  eGenerateOnlyLegalMoves(board, list, count, side);
  const int kind = static_cast<int>(state.range(0));
  for (auto _ : state) {
    for (int i = 0; i < count; ++i) {
      char text[kMoveTextSize];
      eNotateSingleMove(board, list, count, i, kind, DefaultPunctuation[kind], text);
      benchmark::DoNotOptimize(text);
    }
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_NotateEveryMove)->Arg(kShortAlgebraic)->Arg(kDescriptive);

}  // namespace

BENCHMARK_MAIN();
