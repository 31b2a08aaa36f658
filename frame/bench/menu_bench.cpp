// The menu commands and the game-details dialog over the built application
// module and skin, on the window system's off-screen screen: the move list
// shown and hidden by its menu command (the dispatch, the window and its
// check mark, the screen updated), the game-details dialog opened on a
// real game and cancelled as soon as its loop runs, and the share of one
// core the about box takes while its text scrolls and its pictures turn
// (aim: under 10%: the ticker sleeps until its next tick).
#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>

#include "CFRunLoop.h"
#include "MacWindows.h"
#include "WinMessages.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "about_box.h"
#include "app_window.h"
#include "cc_skin.h"
#include "environment.h"
#include "data_slots.h"
#include "dialog_utilities.h"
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

double ProcessCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

HWND AboutBox() {
  const HWND box = GetActiveWindow();
  return box != nullptr && GetDlgItem(box, 701) != nullptr ? box : nullptr;
}

// Closes the about box once it has been up for the timer's period.
void CALLBACK CloseTheAboutBox(HWND, UINT, UINT_PTR timer, DWORD) {
  const HWND box = AboutBox();
  if (box == nullptr) return;
  KillTimer(nullptr, timer);
  PostMessageA(box, WM_COMMAND, IDCANCEL, 0);
}

// The about box left open for three seconds with its ticker thread and
// picture timer running, as a user reads it: the process's CPU time over
// the wall time, as "cpu_share" (of one core).
void BM_AboutBoxScrolling(benchmark::State& state) {
  Program program;
  if (!program.Ready()) {
    state.SkipWithError("the application modules or the skin cannot be loaded");
    return;
  }
  constexpr UINT kShownMilliseconds = 3000;
  double cpu = 0, wall = 0;
  for (auto _ : state) {
    const double cpuBefore = ProcessCpuSeconds();
    const auto wallBefore = std::chrono::steady_clock::now();
    SetTimer(nullptr, 0, kShownMilliseconds, &CloseTheAboutBox);
    benchmark::DoNotOptimize(qvDialogBoxParam(hInstApp, "CREDITBOX", hWndApp, &AboutDlgProc, 0, 0));
    cpu += ProcessCpuSeconds() - cpuBefore;
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
  }
  state.counters["cpu_share"] = wall > 0 ? cpu / wall : 0;
}
BENCHMARK(BM_AboutBoxScrolling)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
