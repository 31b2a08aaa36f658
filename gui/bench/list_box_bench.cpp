// The list box in a window: a full paint of a list scrolled half-way down,
// for a short and a long list (painting draws the visible items only);
// adding items unsorted to a short and a long list (the cost per item stays
// flat); appending coloured-text items to a short and a long text (earlier
// lines are not laid out again).
#include <benchmark/benchmark.h>

#include <string>

#include "WinControls.h"
#include "WinWindowCalls.h"
#include "color_text.h"
#include "list_box.h"

namespace {

HWND MakeWindow(const char* className, LONG style) {
  static const bool registered = [] {
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    return RegisterListWnd(instance) != 0 && RegisterColorText(instance) != 0;
  }();
  if (!registered) return nullptr;
  return CreateWindowExA(0, className, "", WS_VISIBLE | style, 0, 0, 300, 400, nullptr, nullptr,
                         GetModuleHandleA(nullptr), nullptr);
}

void AddItems(HWND list, int count) {
  for (int index = 0; index < count; ++index) {
    const std::string text = "item " + std::to_string(index);
    SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  }
}

void BM_ListBoxPaintAfterScroll(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const HWND list = MakeWindow("CGUIListWnd", WS_VSCROLL);
  SendMessageA(list, WM_SETREDRAW, FALSE, 0);
  AddItems(list, count);
  SendMessageA(list, WM_SETREDRAW, TRUE, 0);
  SendMessageA(list, LB_SETTOPINDEX, static_cast<WPARAM>(count / 2), 0);
  for (auto _ : state) {
    InvalidateRect(list, nullptr, FALSE);
    UpdateWindow(list);
  }
  DestroyWindow(list);
}
BENCHMARK(BM_ListBoxPaintAfterScroll)->Arg(100)->Arg(100000);

void BM_ListBoxAddUnsorted(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    const HWND list = MakeWindow("CGUIListWnd", WS_VSCROLL);
    AddItems(list, count);
    state.PauseTiming();
    DestroyWindow(list);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ListBoxAddUnsorted)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ColorTextAppend(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    const HWND control = MakeWindow("CGUIColorText", WS_VSCROLL);
    for (int index = 0; index < count; ++index) {
      const std::string text = std::to_string(index) + ". e4";
      _CTITEM item{0, text.c_str(), static_cast<std::int32_t>(text.size()), index, kCtSelectable};
      SendMessageA(control, kCtAddText, 0, reinterpret_cast<LPARAM>(&item));
    }
    state.PauseTiming();
    DestroyWindow(control);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ColorTextAppend)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
