// The tree view in a window: deleting an expanded branch of N items and
// expanding the same branch (the rows of a branch come and go as one band,
// so the large branch costs about N times the item cost, not N squared).
#include <benchmark/benchmark.h>

#include "WinControls.h"
#include "WinWindowCalls.h"
#include "tree_view.h"

namespace {

HWND MakeTree() {
  static const bool registered = RegisterTVWnd(GetModuleHandleA(nullptr)) != 0;
  if (!registered) return nullptr;
  return CreateWindowExA(0, "CGUITreeViewWnd", "", WS_VISIBLE | WS_VSCROLL | TVS_HASLINES | TVS_HASBUTTONS, 0, 0, 300,
                         400, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
}

HTREEITEM Insert(HWND tree, HTREEITEM parent, const char* text) {
  TVINSERTSTRUCTA insert{};
  insert.hParent = parent;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT;
  insert.item.pszText = const_cast<char*>(text);
  return reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
}

// Rows above and below the branch, and the branch's N children, collapsed.
HTREEITEM FillAroundBranch(HWND tree, int count) {
  for (int index = 0; index < 100; ++index) Insert(tree, TVI_ROOT, "above");
  const HTREEITEM branch = Insert(tree, TVI_ROOT, "branch");
  for (int index = 0; index < 100; ++index) Insert(tree, TVI_ROOT, "below");
  for (int index = 0; index < count; ++index) Insert(tree, branch, "child item");
  return branch;
}

void BM_TreeDeleteBranch(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    const HWND tree = MakeTree();
    const HTREEITEM branch = FillAroundBranch(tree, count);
    SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(branch));
    state.ResumeTiming();
    SendMessageA(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(branch));
    state.PauseTiming();
    DestroyWindow(tree);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_TreeDeleteBranch)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_TreeExpandBranch(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    const HWND tree = MakeTree();
    const HTREEITEM branch = FillAroundBranch(tree, count);
    state.ResumeTiming();
    SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(branch));
    state.PauseTiming();
    DestroyWindow(tree);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_TreeExpandBranch)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
