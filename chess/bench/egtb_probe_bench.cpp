// Probe speed on generated 3-man tables: a lookup that stays in the current
// block, one that loads another block, and the searches of the entry points.
#include <benchmark/benchmark.h>

#include <cstring>

#include "egtb_probe.h"
#include "egtb_test_tables.h"

namespace {

void UseTables() {
  static const bool ready = [] {
    EgioCloseTables();
    EgioSetPath(nullptr);
    return EgioSetPath(ScratchTables::Folder().c_str());
  }();
  (void)ready;
}

tag_endgame_io KrkRecord(int rookSquare, int blackKing) {
  tag_endgame_io io{};
  std::strcpy(io.pieces, "KRk");
  io.squares[0] = 2;  // c1: no mirroring
  io.squares[1] = static_cast<uint8_t>(rookSquare);
  io.squares[2] = static_cast<uint8_t>(blackKing);
  io.whiteToMove = 1;
  return io;
}

// The black king walks over the squares of one rook square: the indexes are
// neighbours in one 32,768-byte block.
void BM_ProbeInCurrentBlock(benchmark::State& state) {
  UseTables();
  int byte = 0, square = 40;
  for (auto _ : state) {
    tag_endgame_io io = KrkRecord(63, square);
    EgioLookupRecord(io, &byte);
    benchmark::DoNotOptimize(byte);
    square = square == 55 ? 40 : square + 1;
  }
}
BENCHMARK(BM_ProbeInCurrentBlock);

// Each probe lands in another block of the table (the king's square changes
// the index by 4,096 x 64 entries at a time), so every probe decodes a block.
void BM_ProbeOtherBlock(benchmark::State& state) {
  UseTables();
  int byte = 0, king = 0;
  const int kings[] = {0, 1, 2, 3, 9, 10, 11, 18, 19, 27};
  for (auto _ : state) {
    tag_endgame_io io = KrkRecord(63, 50);
    io.squares[0] = static_cast<uint8_t>(kings[king]);
    king = (king + 1) % 10;
    EgioLookupRecord(io, &byte);
    benchmark::DoNotOptimize(byte);
  }
}
BENCHMARK(BM_ProbeOtherBlock);

void BM_PositionValue(benchmark::State& state) {
  UseTables();
  int32_t value = 0;
  for (auto _ : state) {
    EgioPositionValueFromFen("8/8/8/3k4/8/8/8/K6R w - -", &value);
    benchmark::DoNotOptimize(value);
  }
}
BENCHMARK(BM_PositionValue);

void BM_MoveChoiceSearch(benchmark::State& state) {
  UseTables();
  cccpos pos;
  DemoImportFEN("8/8/8/3k4/8/8/8/K6R w - -", &pos);
  tag_fatvalue bounds;
  for (auto _ : state) {
    DemoSearch(&pos, 2, &bounds);
    benchmark::DoNotOptimize(bounds);
  }
}
BENCHMARK(BM_MoveChoiceSearch);

}  // namespace

BENCHMARK_MAIN();
