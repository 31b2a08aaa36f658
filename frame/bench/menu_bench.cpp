// The menu commands and the game-details dialog over the built application
// module and skin, on the window system's off-screen screen: the move list
// shown and hidden by its menu command (the dispatch, the window and its
// check mark, the screen updated), and the game-details dialog opened on a
// real game and cancelled as soon as its loop runs.
#include <benchmark/benchmark.h>

#include "CFRunLoop.h"
#include "MacWindows.h"
#include "WinMessages.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "app_window.h"
#include "cc_skin.h"
#include "environment.h"
#include "data_slots.h"
#include "game_details.h"
#include "menu_bench_game.h"
#include "menu_commands.h"
#include "offscreen_screen.h"
#include "skinned_toolkit.h"
#include "win_main.h"
#include "window_manager.h"

namespace {

constexpr UINT kMoveListCommand = 40088;

// The application window of the game with its menu, over the skinned
// toolkit, the environment and the 256-colour library.
class Program {
 public:
  Program() {
    framebench::UseOffscreenScreenAndDataFolder();
    skin_ = LoadLibraryA(kGUIResourceModuleName);
    hInst256Res = LoadLibraryA("QV256FR.dll");
    ready_ = hInstApp != nullptr && skin_ != nullptr && hInst256Res != nullptr && toolkit_.Up(skin_) &&
             initAppEnvironment() == 1;
    if (!ready_) return;
    mwInitWindowManagement();
    ready_ = registerAppWindow() == 1 && createAppWindow() != nullptr;
  }
  ~Program() {
    if (IsWindow(hWndApp)) DestroyWindow(hWndApp);
    unregisterAppWindow();
    mwInitWindowManagement();
    terminateAppEnvironment();
    toolkit_.Down();
    FreeLibrary(hInst256Res);
    FreeLibrary(skin_);
    framebench::LeaveOffscreenScreen();
  }
  bool Ready() const { return ready_; }

 private:
  frametest::SkinnedToolkit toolkit_;
  HMODULE skin_ = nullptr;
  bool ready_ = false;
};

void BM_MenuCommandTogglesTheMoveList(benchmark::State& state) {
  Program program;
  if (!program.Ready()) {
    state.SkipWithError("the application modules or the skin cannot be loaded");
    return;
  }
  WNDCLASSA record{};
  record.lpfnWndProc = &DefWindowProcA;
  record.lpszClassName = "MenuBenchTool";
  RegisterClassA(&record);
  const HWND moveList =
      CreateWindowExA(0, "MenuBenchTool", "", WS_POPUP, 900, 100, 240, 400, nullptr, nullptr, nullptr, nullptr);
  mwWindowInfo(kMwRegister, toolwindow::kMwMoveList, reinterpret_cast<LONG_PTR>(moveList));
  for (auto _ : state) {
    genericMenuHandler(hWndApp, kMoveListCommand, 0);
    RunCurrentEventLoop(kEventDurationNoWait);
  }
  DestroyWindow(moveList);
  UnregisterClassA("MenuBenchTool", nullptr);
}
BENCHMARK(BM_MenuCommandTogglesTheMoveList)->Unit(benchmark::kMillisecond);

// Cancels the game-details dialog from inside its loop.
void CALLBACK CancelTheDialog(HWND, UINT, UINT_PTR timer, DWORD) {
  const HWND dialog = gameDetailsDialog();
  if (dialog == nullptr) return;
  KillTimer(nullptr, timer);
  PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
}

void BM_GameDetailsOpened(benchmark::State& state) {
  Program program;
  if (!program.Ready()) {
    state.SkipWithError("the application modules or the skin cannot be loaded");
    return;
  }
  framebench::StartCurrentGame();
  for (auto _ : state) {
    SetTimer(nullptr, 0, 0, &CancelTheDialog);
    benchmark::DoNotOptimize(framebench::RunGameDetailsOnACopy());
  }
  framebench::EndCurrentGame();
}
BENCHMARK(BM_GameDetailsOpened)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
