// One posted message taken and dispatched by the game's pump
// (mainExecutionLoop, with its movie pass and its filters) beside the same
// message through a plain GetMessageA / DispatchMessageA loop; each round
// ends at a WM_QUIT posted behind the message.
#include <benchmark/benchmark.h>

#include "Displays.h"
#include "WinMessages.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "main_loop.h"

namespace {

constexpr UINT kPing = 0x8801;
int gPings = 0;

LRESULT CALLBACK Counting(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kPing) ++gPings;
  return DefWindowProcA(window, message, wParam, lParam);
}

class Target {
 public:
  Target() {
    displayhost::SetDisplays({{1, CGRectMake(0, 0, 1280, 800)}});
    WNDCLASSA record{};
    record.lpfnWndProc = &Counting;
    record.lpszClassName = "PumpBench";
    RegisterClassA(&record);
    window_ = CreateWindowExA(0, "PumpBench", "", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  }
  ~Target() {
    DestroyWindow(window_);
    UnregisterClassA("PumpBench", nullptr);
  }
  void Post() const {
    PostMessageA(window_, kPing, 0, 0);
    PostQuitMessage(0);
  }

 private:
  HWND window_ = nullptr;
};

void BM_PumpRoundTrip(benchmark::State& state) {
  Target target;
  for (auto _ : state) {
    target.Post();
    mainExecutionLoop();
  }
  state.counters["pings"] = gPings;
}
BENCHMARK(BM_PumpRoundTrip);

void BM_PlainLoopRoundTrip(benchmark::State& state) {
  Target target;
  for (auto _ : state) {
    target.Post();
    MSG msg{};
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
}
BENCHMARK(BM_PlainLoopRoundTrip);

}  // namespace

BENCHMARK_MAIN();
