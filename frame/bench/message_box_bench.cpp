// A game message box from the call to a box shown on the screen: the
// skinned dialog made from "IDD_MESSAGEBOX" of the built application
// module, sized to its text, its buttons named and spread, placed, and the
// screen updated once; the box is then taken down outside the timing. The
// screen is the window system's off-screen buffer.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "CFRunLoop.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "cc_skin.h"
#include "message_boxes.h"
#include "offscreen_screen.h"
#include "skinned_toolkit.h"
#include "win_main.h"

namespace {

class Screen {
 public:
  Screen() {
    framebench::UseOffscreenScreenAndDataFolder();
    skin_ = LoadLibraryA(kGUIResourceModuleName);
    ready_ = hInstApp != nullptr && skin_ != nullptr && toolkit_.Up(skin_);
    WNDCLASSA record{};
    record.lpfnWndProc = &DefWindowProcA;
    record.lpszClassName = "MessageBoxBench";
    RegisterClassA(&record);
    hWndApp = CreateWindowExA(0, "MessageBoxBench", "Quorvin", WS_CAPTION | WS_VISIBLE, 20, 40, 900, 700, nullptr,
                              nullptr, nullptr, nullptr);
  }
  ~Screen() {
    msgboxShutdown();
    DestroyWindow(hWndApp);
    toolkit_.Down();
    FreeLibrary(skin_);
    framebench::LeaveOffscreenScreen();
  }
  bool Ready() const { return ready_ && hWndApp != nullptr; }

 private:
  frametest::SkinnedToolkit toolkit_;
  HMODULE skin_ = nullptr;
  bool ready_ = false;
};

void BM_MessageBoxShown(benchmark::State& state) {
  Screen screen;
  if (!screen.Ready()) {
    state.SkipWithError("the application module or the skin cannot be loaded");
    return;
  }
  for (auto _ : state) {
    const HWND box = QVOModelessMessageBox("Voulez-vous vraiment quitter Quorvin ?", 4, nullptr, nullptr);
    RunCurrentEventLoop(kEventDurationNoWait);
    benchmark::DoNotOptimize(box);
    state.PauseTiming();
    QVOModelessMessageBoxDestroy();
    RunCurrentEventLoop(kEventDurationNoWait);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_MessageBoxShown)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
