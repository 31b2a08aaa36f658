// The window manager and the application window: applying a room layout of
// 25 tool windows beside 25 plain SetWindowPos calls to the same places,
// and one live-resize step of the application window (its procedure
// telling the window manager, the status bar's panes laid out) beside the
// same step of a plain window.
#include <benchmark/benchmark.h>

#include <vector>

#include "WinClasses.h"
#include "WinMessages.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "app_window.h"
#include "cwframe.h"
#include "window_manager.h"

namespace {

constexpr const char* kToolClass = "WindowBenchTool";

struct ToolWindows {
  ToolWindows() {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = &DefWindowProcA;
    windowClass.lpszClassName = kToolClass;
    RegisterClassA(&windowClass);
    mwInitWindowManagement();
    for (int id = kMwFirstTool; id <= kMwLastTool; ++id) {
      HWND window =
          CreateWindowExA(0, kToolClass, "", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
      mwWindowInfo(kMwRegister, id, reinterpret_cast<LONG_PTR>(window));
      windows.push_back(window);
    }
    // Two layouts that place every tool window apart, all shown.
    for (int layout : {1, 2}) {
      RoomLayout record{};
      for (int id = kMwFirstTool; id <= kMwLastTool; ++id) {
        const LONG x = 10 * id + 300 * layout;
        record.windows[id] = WindowLayoutRecord{RECT{x, 20 * layout, x + 200, 20 * layout + 150}, 1, 0};
      }
      mwSetRoomLayout(layout, &record, 0);
    }
  }
  ~ToolWindows() {
    for (HWND window : windows) DestroyWindow(window);
    mwInitWindowManagement();
    UnregisterClassA(kToolClass, nullptr);
  }
  std::vector<HWND> windows;
};

void BM_ApplyRoomLayoutOf25ToolWindows(benchmark::State& state) {
  ToolWindows tools;
  int layout = 1;
  for (auto _ : state) {
    mwApplyRoomLayout(layout);
    layout = 3 - layout;
  }
}
BENCHMARK(BM_ApplyRoomLayoutOf25ToolWindows);

void BM_Plain25SetWindowPos(benchmark::State& state) {
  ToolWindows tools;
  int layout = 1;
  for (auto _ : state) {
    const RoomLayout* record = mwGetRoomLayout(layout);
    for (int id = kMwFirstTool; id <= kMwLastTool; ++id) {
      const RECT& rect = record->windows[id].rect;
      SetWindowPos(tools.windows[static_cast<std::size_t>(id - kMwFirstTool)], nullptr, rect.left, rect.top,
                   rect.right - rect.left, rect.bottom - rect.top, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    }
    layout = 3 - layout;
  }
}
BENCHMARK(BM_Plain25SetWindowPos);

// One step: the window one pixel narrower or wider.
void ResizeSteps(benchmark::State& state, HWND window) {
  if (window == nullptr) {
    state.SkipWithError("no window");
    return;
  }
  int step = 0;
  for (auto _ : state) Wyndle::MoveWindow(window, 0, 0, 1024 - (step++ & 1), 768, FALSE);
  DestroyWindow(window);
  MSG leftover{};
  while (PeekMessageA(&leftover, nullptr, 0, 0, PM_REMOVE)) {
  }
}

void BM_AppWindowResizeStep(benchmark::State& state) {
  cwInit();
  mwInitWindowManagement();
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = &appWndProc;
  windowClass.cbWndExtra = 12;
  windowClass.lpszClassName = "WindowBenchApp";
  RegisterClassA(&windowClass);
  tag_CWCREATEDATA record{};
  record.flags = kCwCreateStatusBar;
  ResizeSteps(state, cwCreateWindowEx(0, "WindowBenchApp", "Quorvin", kCwStyleCreateData, 0, 0, 1024, 768, nullptr,
                                      nullptr, nullptr, &record));
  UnregisterClassA("WindowBenchApp", nullptr);
  cwFree();
}
BENCHMARK(BM_AppWindowResizeStep);

void BM_PlainWindowResizeStep(benchmark::State& state) {
  ToolWindows tools;
  ResizeSteps(state, CreateWindowExA(0, kToolClass, "", WS_OVERLAPPED, 0, 0, 1024, 768, nullptr, nullptr, nullptr,
                                     nullptr));
}
BENCHMARK(BM_PlainWindowResizeStep);

}  // namespace

BENCHMARK_MAIN();
