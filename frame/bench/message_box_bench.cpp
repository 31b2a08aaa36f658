// A game message box from the call to a box shown on the screen: the
// skinned dialog made from "IDD_MESSAGEBOX" of the built application
// module, sized to its text, its buttons named and spread, placed, and the
// screen updated once; the box is then taken down outside the timing. The
// screen is the window system's off-screen buffer.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "CDMModuleCG.h"
#include "CDisplayManager.h"
#include "CFRunLoop.h"
#include "CFile.h"
#include "CMacFilePath.h"
#include "Displays.h"
#include "MacWindows.h"
#include "WinModules.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "cc_skin.h"
#include "message_boxes.h"
#include "skinned_toolkit.h"
#include "win_main.h"

namespace {

class Screen {
 public:
  Screen() {
    displayhost::SetDisplays({{1, CGRectMake(0, 0, 1280, 1024)}});
    CDisplayManager::AddDMModule(kCDMModuleTypeCoreGraphics, new CDMModuleCG);
    CDisplayManager::SetScreenDevice(CDisplayRef(GetMainDevice()));
    const CFile data(CString(QUORVIN_DATA_FOLDER, -1, kCFStringEncodingUTF8), kCFURLPOSIXPathStyle);
    CMacFilePath::SetLibraryConvertsPaths(true);
    CMacFilePath::SetCurrentDir(data.GetFullPath(kCFURLHFSPathStyle), false);
    hInstApp = LoadLibraryA("QuorvinFR.dll");
    Wyndle::SetAppModule(hInstApp);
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
    FreeLibrary(hInstApp);
    CDisplayManager::RemoveDMModule(kCDMModuleTypeCoreGraphics);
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
