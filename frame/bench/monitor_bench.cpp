// The engine windows under an engine posting at full speed. An engine
// monitor window's refresh with its text full (aim: 5 ms): one more line of
// engine traffic written, the oldest lines dropped, and the edit control
// given the whole 30,000-byte text again and redrawn, as the window does
// for every line an engine sends. A thinking line added to the thinking
// lines window and to the mentor lines window (aim: 1 ms each): the row
// made from the engine's line, the oldest row dropped from a full page,
// and the list drawn. The screen is the window system's off-screen buffer,
// the controls the skinned toolkit's.
#include <benchmark/benchmark.h>

#include <string>

#include "CFRunLoop.h"
#include "WinMessages.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "dbgwin_text.h"
#include "engine_monitor_window.h"
#include "monitor_bench_game.h"
#include "environment.h"
#include "cc_skin.h"
#include "offscreen_screen.h"
#include "skinned_toolkit.h"
#include "window_manager.h"

namespace {

class MonitorScreen {
 public:
  MonitorScreen() {
    framebench::UseOffscreenScreenAndDataFolder();
    skin_ = LoadLibraryA(kGUIResourceModuleName);
    ready_ = hInstApp != nullptr && skin_ != nullptr && toolkit_.Up(skin_) && initAppEnvironment() == 1;
    if (!ready_) return;
    mwInitWindowManagement();
    window_ = dbgwinCreate(nullptr, 0);
    if (window_ != nullptr) dbgwinShow(window_, 0);
  }
  ~MonitorScreen() {
    if (window_ != nullptr) dbgwinDestroy(window_);
    if (ready_) terminateAppEnvironment();
    toolkit_.Down();
    FreeLibrary(skin_);
    framebench::LeaveOffscreenScreen();
  }
  HWND Window() const { return ready_ ? window_ : nullptr; }
  // Takes the refreshes the writes posted, outside the timing.
  void DropPostedRefreshes() const {
    MSG msg{};
    while (PeekMessageA(&msg, window_, kMonitorRefresh, kMonitorRefresh, PM_REMOVE)) {
    }
  }

 private:
  frametest::SkinnedToolkit toolkit_;
  HMODULE skin_ = nullptr;
  bool ready_ = false;
  HWND window_ = nullptr;
};

// An engine's line of search output, about 200 bytes like a long PV.
std::string TrafficLine(int number) {
  return "<- info depth 14 seldepth 22 nodes " + std::to_string(number * 7919) +
         " pv e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6 e1g1 f8e7 f1e1 b7b5 a4b3 d7d6 c2c3 e8g8 h2h3 c6a5 b3c2 c7c5 "
         "d2d4 d8c7\n";
}

void BM_MonitorRefreshOfAFullText(benchmark::State& state) {
  MonitorScreen screen;
  const HWND window = screen.Window();
  if (window == nullptr) {
    state.SkipWithError("the application module or the monitor window cannot be made");
    return;
  }
  tag_DBGWINDATA* data = dbgwinData(window);
  int number = 0;
  while (dbgwinGetText(data).size() + 400 < kDbgTextSize) dbgwinODS(window, "%s", TrafficLine(++number).c_str());
  screen.DropPostedRefreshes();
  for (auto _ : state) {
    const std::string line = TrafficLine(++number);
    dbgwinODS(window, "%s", line.c_str());
    MSG refresh{};
    PeekMessageA(&refresh, window, kMonitorRefresh, kMonitorRefresh, PM_REMOVE);
    DispatchMessageA(&refresh);
    RunCurrentEventLoop(kEventDurationNoWait);
  }
  state.counters["text_bytes"] = static_cast<double>(dbgwinGetText(data).size());
}
BENCHMARK(BM_MonitorRefreshOfAFullText)->Unit(benchmark::kMillisecond);

// A row added to a full page of the thinking window's lines and drawn.
void BM_ThinkingRowAddedAndDrawn(benchmark::State& state) {
  MonitorScreen screen;
  framebench::ThinkingWindows windows(screen.Window());
  if (screen.Window() == nullptr || !windows.Ready()) {
    state.SkipWithError("the application module or the windows cannot be made");
    return;
  }
  windows.FillThinkingPage();
  RunCurrentEventLoop(kEventDurationNoWait);
  for (auto _ : state) {
    windows.PostThinkingLine();
    RunCurrentEventLoop(kEventDurationNoWait);
  }
  state.counters["rows"] = windows.ThinkingRows();
}
BENCHMARK(BM_ThinkingRowAddedAndDrawn)->Unit(benchmark::kMillisecond);

// A line ranked into the mentor window's best lines and drawn.
void BM_MentorRowRankedAndDrawn(benchmark::State& state) {
  MonitorScreen screen;
  framebench::ThinkingWindows windows(screen.Window());
  if (screen.Window() == nullptr || !windows.Ready()) {
    state.SkipWithError("the application module or the windows cannot be made");
    return;
  }
  for (auto _ : state) {
    windows.PostMentorLine();
    RunCurrentEventLoop(kEventDurationNoWait);
  }
  state.counters["rows"] = windows.MentorRows();
}
BENCHMARK(BM_MentorRowRankedAndDrawn)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
