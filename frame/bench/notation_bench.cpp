// The notation window: its layout for a client size in each format (aim:
// under 5 ms each), on measurements as the fonts and controls give them;
// appending one move to the list as the game model announces it (aim:
// under 1 ms); rebuilding the list of a 600-half-move game (aim: under
// 50 ms). The window is the real one from the application module, with the
// skinned toolkit's controls, on the window system's off-screen screen.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "CFRunLoop.h"
#include "WinClasses.h"
#include "WinMessages.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "game_and_player_records.h"
#include "game_flow.h"
#include "game_list.h"
#include "game_moves.h"
#include "game_text_test_support.h"
#include "gui_setup.h"
#include "notation_measures.h"
#include "notation_window.h"
#include "skinned_screen.h"
#include "window_manager.h"
#include "win32_helpers.h"
#include "win_main.h"

namespace {

void BM_NotationLayout(benchmark::State& state) {
  tagMLDLGDATA data = notationtest::Measured();
  tag_GAME game{};
  const int height = static_cast<int>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(mldLayoutFor(data, &game, true, 400, height));
}
// Heights of formats 1, 2 and 3.
BENCHMARK(BM_NotationLayout)->Arg(40)->Arg(100)->Arg(500);

constexpr UINT kGameChanged = 0x8103;
constexpr const char* kParentClass = "NotationBenchParent";

// Knights out and back: a line as long as wanted, every move legal.
const char* const kShuffle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};

// The notation window over the current game, in format 3.
class NotationScreen {
 public:
  NotationScreen() {
    if (!screen_.Ready()) return;
    if (hChessFont == nullptr) hChessFont = createSimpleFont("Quorvin", 10, 800, 0);
    if (hChessHugeFont == nullptr) hChessHugeFont = createSimpleFont("Quorvin", 22, 800, 0);
    WNDCLASSA record{};
    record.lpfnWndProc = &DefWindowProcA;
    record.lpszClassName = kParentClass;
    RegisterClassA(&record);
    parent_ = CreateWindowExA(0, kParentClass, "", WS_OVERLAPPED, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
    game_ = gametext::gameFromFen("");
    setCurrentGame(game_);
    if (parent_ == nullptr || game_ == nullptr || mldCreate(parent_, hInstApp) != 0) return;
    window_ = mwGetWindow(notation::kWindowId);
    if (window_ == nullptr) return;
    SetWindowPos(window_, nullptr, 700, 60, 300, 600, SWP_NOZORDER);
    Wyndle::ShowWindow(window_, SW_SHOW);
  }
  ~NotationScreen() {
    if (window_ != nullptr) mldDestroy(window_);
    setCurrentGame(nullptr);
    if (game_ != nullptr) gameDestroy(game_);
    if (parent_ != nullptr) DestroyWindow(parent_);
    UnregisterClassA(kParentClass, nullptr);
  }
  HWND Window() const { return window_; }
  tag_GAME* Game() const { return game_; }
  // The game starts again, its list with it.
  void Restart() {
    gameMoveDeleteAll(game_);
    game_->side = game_->startSide;
    Announce(gamechange::kResumed);
  }
  // Plays the next move of the shuffle.
  bool PlayNext() { return gametext::play(game_, {kShuffle[gameMoveCurrentIndex(game_) % 4]}); }
  void Announce(int code) const {
    SendMessageA(window_, kGameChanged, static_cast<WPARAM>(code), reinterpret_cast<LPARAM>(game_));
  }
  // Lets the window paint what it invalidated.
  static void Settle() { RunCurrentEventLoop(kEventDurationNoWait); }

 private:
  framebench::SkinnedScreen screen_;
  HWND parent_ = nullptr;
  HWND window_ = nullptr;
  tag_GAME* game_ = nullptr;
};

// One move made and announced, as after each move of a game; the list
// starts again every 600 half-moves (outside the timing).
void BM_NotationAppendMove(benchmark::State& state) {
  NotationScreen screen;
  if (screen.Window() == nullptr) {
    state.SkipWithError("the application module or the notation window cannot be made");
    return;
  }
  for (auto _ : state) {
    if (gameMoveCurrentIndex(screen.Game()) == 600) {
      state.PauseTiming();
      screen.Restart();
      NotationScreen::Settle();
      state.ResumeTiming();
    }
    screen.PlayNext();
    screen.Announce(gamechange::kNewMove);
  }
  state.counters["rows"] = static_cast<double>(mldData(screen.Window())->rows.size());
}
BENCHMARK(BM_NotationAppendMove)->Unit(benchmark::kMicrosecond);

// The whole list of a 600-half-move game built again, as after a game is
// loaded or a variation chosen.
void BM_NotationRebuild600(benchmark::State& state) {
  NotationScreen screen;
  if (screen.Window() == nullptr) {
    state.SkipWithError("the application module or the notation window cannot be made");
    return;
  }
  while (gameMoveCurrentIndex(screen.Game()) < 600) screen.PlayNext();
  for (auto _ : state) {
    screen.Announce(gamechange::kResumed);
    NotationScreen::Settle();
  }
  state.counters["rows"] = static_cast<double>(mldData(screen.Window())->rows.size());
}
BENCHMARK(BM_NotationRebuild600)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
