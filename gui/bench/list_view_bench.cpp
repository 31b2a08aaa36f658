// The list view in a window: a full paint of an owner-data list scrolled
// half-way down, for a short and a million-row list (painting asks for the
// visible rows only); a Shift-click selecting a band of 10 rows beside one
// selecting a million (the selection is kept as runs); sorting 10,000 items
// beside sorting their keys alone with std::sort.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "WinControls.h"
#include "WinMessages.h"
#include "WinWindowCalls.h"
#include "list_view.h"

namespace {

// Measures a list view through window messages, with this procedure as the parent that supplies
// its text. An owner-data list stores no item text; it sends LVN_GETDISPINFOA and the parent
// formats the answer into the list's own buffer, bounded by cchTextMax, so row 50 column 2 reads
// "game 50, column 2". MakeParent must run before MakeList, since it registers both window
// classes. The sort benchmark instead inserts real items, whose keys come from the same Keys
// sequence that the std::sort benchmark uses.
LRESULT CALLBACK ParentProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NOTIFY) {
    auto& header = *reinterpret_cast<NMHDR*>(lParam);
    if (header.code == LVN_GETDISPINFOA) {
      // The notification header is the first member of the larger structure, so the cast is valid
      // once the code has identified it.
      auto& info = reinterpret_cast<NMLVDISPINFOA&>(header);
      if ((info.item.mask & LVIF_TEXT) != 0 && info.item.pszText != nullptr) {
        std::snprintf(info.item.pszText, static_cast<std::size_t>(info.item.cchTextMax), "game %d, column %d",
                      info.item.iItem, info.item.iSubItem);
      }
    }
    // Every notification is answered with zero, which by Win32 convention lets a pending change go
    // ahead.
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

HWND MakeParent() {
  // The benchmark library may call a benchmark function several times, and registering a class
  // name twice fails, so the outcome of the first attempt is kept.
  static const bool registered = [] {
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA record{};
    record.lpfnWndProc = ParentProcedure;
    record.lpszClassName = "ListViewBenchParent";
    return RegisterLVWnd(instance) != 0 && RegisterClassA(&record) != 0;
  }();
  if (!registered) return nullptr;
  return CreateWindowExA(0, "ListViewBenchParent", "", WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr,
                         GetModuleHandleA(nullptr), nullptr);
}

// A list of five columns in the parent.
HWND MakeList(HWND parent, LONG style) {
  // For a child window the menu argument carries the control's identifier, here 1.
  const HWND list = CreateWindowExA(0, "CGUIListViewWnd", "", WS_CHILD | WS_VISIBLE | LVS_REPORT | style, 0, 0, 600,
                                    440, parent, reinterpret_cast<HMENU>(INT_PTR{1}), GetModuleHandleA(nullptr), nullptr);
  for (int at = 0; at < 5; ++at) {
    // Five columns of 110 pixels take 550 of the list's 600, leaving room for a vertical scroll
    // bar.
    LVCOLUMNA column{LVCF_TEXT | LVCF_WIDTH, 0, 110, const_cast<char*>("Column"), 0, 0, 0, 0};
    SendMessageA(list, LVM_INSERTCOLUMNA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&column));
  }
  return list;
}

void BM_OwnerDataPaint(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const HWND parent = MakeParent();
  const HWND list = MakeList(parent, LVS_OWNERDATA);
  SendMessageA(list, LVM_SETITEMCOUNT, static_cast<WPARAM>(count), 0);
  SendMessageA(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(count / 2), 0);
  for (auto _ : state) {
    // Without a fresh invalid area UpdateWindow would send no paint message and the loop would
    // time nothing.
    InvalidateRect(list, nullptr, FALSE);
    UpdateWindow(list);
  }
  // Destroying the parent destroys its child list as well.
  DestroyWindow(parent);
}
BENCHMARK(BM_OwnerDataPaint)->Arg(100)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// Row 0 is the mark; the press with Shift on the last row selects the band.
void BM_ShiftClickSelect(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const HWND parent = MakeParent();
  const HWND list = MakeList(parent, LVS_OWNERDATA);
  SendMessageA(list, LVM_SETITEMCOUNT, static_cast<WPARAM>(count), 0);
  SendMessageA(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(count - 1), 0);
  // Reads the control's live layout, so it must follow the scroll above: the top index and the
  // click position depend on it.
  const _CCLVINFO& info = *listview::StateOf(list);
  const int top = LL_GetTopIndex(&info.ll);
  // Aims at the middle of the last row, counted from the first one shown. With top 0 and rows of
  // 16, ten rows give 9 * 16 + 8 = 152 below the arena's top. Subtracting top also keeps y within
  // its 16 bits of the message for a million rows.
  const int y = info.ll.rcArena.top + (count - 1 - top) * info.ll.cyRow + info.ll.cyRow / 2;
  const LPARAM point = static_cast<LPARAM>((static_cast<DWORD>(y) << 16) | 20);
  for (auto _ : state) {
    state.PauseTiming();
    // The last pass left the band selected, so the selection and the mark are set again with the
    // clock stopped, giving each press the same start.
    SendMessageA(list, kLVSelectAll, 0, 0);
    SendMessageA(list, LVM_SETSELECTIONMARK, 0, 0);
    state.ResumeTiming();
    SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, point);
  }
  // Rows 0 to count - 1 inclusive make count rows; another number means the press missed the last
  // row. Only the final pass is checked.
  if (SendMessageA(list, LVM_GETSELECTEDCOUNT, 0, 0) != count) state.SkipWithError("the band was not selected");
  DestroyWindow(parent);
}
BENCHMARK(BM_ShiftClickSelect)->Arg(10)->Arg(1000000)->Unit(benchmark::kMicrosecond);

std::vector<int> Keys(int count) {
  std::vector<int> keys(static_cast<std::size_t>(count));
  // The fixed seed gives both sort benchmarks the same keys. With values from 0 to 999, 10000
  // items hold about ten of each, so ties are common.
  std::mt19937 random(66);
  for (int& key : keys) key = static_cast<int>(random() % 1000);
  return keys;
}

// Compares instead of subtracting, as the difference of two LPARAM values may not fit an int.
int CompareParams(LPARAM a, LPARAM b, LPARAM) { return a < b ? -1 : (a > b ? 1 : 0); }

void BM_SortItems(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::vector<int> keys = Keys(count);
  const HWND parent = MakeParent();
  for (auto _ : state) {
    state.PauseTiming();
    // Sorting leaves the list in order, so each pass needs a new one filled with the unsorted
    // keys.
    const HWND list = MakeList(parent, 0);
    // Redraw stays off through the sort, to keep repainting out of the measured time.
    SendMessageA(list, WM_SETREDRAW, FALSE, 0);
    for (int at = 0; at < count; ++at) {
      LVITEMA item{};
      // LVIF_PARAM makes lParam count; it is the value the sort hands to CompareParams.
      item.mask = LVIF_TEXT | LVIF_PARAM;
      item.iItem = at;
      item.pszText = const_cast<char*>("item");
      item.lParam = keys[static_cast<std::size_t>(at)];
      SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    }
    state.ResumeTiming();
    SendMessageA(list, LVM_SORTITEMS, 0, reinterpret_cast<LPARAM>(CompareParams));
    state.PauseTiming();
    DestroyWindow(list);
    state.ResumeTiming();
  }
  DestroyWindow(parent);
}
BENCHMARK(BM_SortItems)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_StdSortKeys(benchmark::State& state) {
  const std::vector<int> keys = Keys(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    // std::sort works in place, so each pass sorts an untimed copy and the keys stay unsorted.
    std::vector<int> copy = keys;
    state.ResumeTiming();
    std::sort(copy.begin(), copy.end());
    benchmark::DoNotOptimize(copy.data());
  }
}
BENCHMARK(BM_StdSortKeys)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
