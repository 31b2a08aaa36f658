// The list layout engine: a full paint of a layout scrolled half-way down,
// for a short and a long list (painting costs the visible rows only), and
// appending items one at a time to a short and a long list (the arena's
// growth keeps the cost per row flat), from a new list and into a list
// emptied between runs.
#include <benchmark/benchmark.h>

#include "list_layout.h"

namespace {

constexpr int kArenaWidth = 300, kArenaHeight = 400, kRowHeight = 15;

LRESULT CountRow(tagPAINTLLITEMSTRUCT* item) {
  benchmark::DoNotOptimize(item->itemData);
  return 0;
}

// A layout without a window: an arena of 300 × 400, rows of 16, both bars.
void MakeLayout(LLAYOUT& layout) {
  const LLCALLBACKS callbacks{nullptr, CountRow};
  LL_WndNCCreate(nullptr, &layout, kSbWantVertical | kSbWantHorizontal, &callbacks);
  LL_SetRowHeight(&layout, kRowHeight, 0);
  const RECT arena{0, 0, kArenaWidth, kArenaHeight};
  LL_WndSizeAndArena(&layout, kArenaWidth, kArenaHeight, &arena);
}

void BM_LayoutPaintMidway(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  LLAYOUT layout{};
  MakeLayout(layout);
  for (int index = 0; index < rows; ++index) LL_InsertItem(&layout, index, index, 100 + index % 200);
  LL_SetTopIndex(&layout, rows / 2);
  const RECT update{0, 0, kArenaWidth, kArenaHeight};
  for (auto _ : state) LL_PaintRect(&layout, nullptr, &update, nullptr, 1);
  LL_WndDestroy(&layout);
}
BENCHMARK(BM_LayoutPaintMidway)->Arg(100)->Arg(100000);

void BM_LayoutAppend(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  for (auto _ : state) {
    LLAYOUT layout{};
    MakeLayout(layout);
    for (int index = 0; index < rows; ++index) LL_InsertItem(&layout, index, index, 100 + index % 200);
    benchmark::DoNotOptimize(layout.nCount);
    LL_WndDestroy(&layout);
  }
  state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_LayoutAppend)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The same appends into a list emptied between runs: the arena keeps its
// block, so this is the engine's own cost per row without the memory's
// first touch.
void BM_LayoutAppendAfterReset(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  LLAYOUT layout{};
  MakeLayout(layout);
  for (auto _ : state) {
    LL_ResetContent(&layout);
    for (int index = 0; index < rows; ++index) LL_InsertItem(&layout, index, index, 100 + index % 200);
    benchmark::DoNotOptimize(layout.nCount);
  }
  LL_WndDestroy(&layout);
  state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_LayoutAppendAfterReset)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
