// Users and the lobby: a login whose profile holds 1,000 rated opponents
// (aim: under 50 ms; the logout before it, which saves the profile,
// included), a login puzzle of each kind built by the drill builder (aim:
// a median under 1 s), and the lobby dialog made for a room window's size
// over its background (a rebuild; aim: 50 ms), on the window system's
// off-screen screen.
#include <benchmark/benchmark.h>

#include <random>

#include "CFRunLoop.h"
#include "cc_skin.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "data_slots.h"
#include "environment.h"
#include "frame_test_support.h"
#include "lobby.h"
#include "offscreen_screen.h"
#include "rooms.h"
#include "skinned_toolkit.h"
#include "user_profiles.h"
#include "win_main.h"

namespace {

constexpr int kOpponents = 1000;

void BM_LogInWithAThousandOpponents(benchmark::State& state) {
  frametest::AppFolder folder;
  folder.LinkBuilt("FR_QVDEFAULT.INI");
  folder.LinkBuilt("fr_qv.ini");
  initAppEnvironment();
  initUserData();
  initRoomData();
  if (createUser("Anne", nullptr, nullptr, 1500, nullptr) == 0 || loginUserFromName("Anne", nullptr) == 0) {
    state.SkipWithError("no user could be made");
  } else {
    for (int k = 0; k < kOpponents; ++k) {
      RatedOpponentRecord opponent{};
      std::snprintf(opponent.name, sizeof opponent.name, "Adversaire %d", k);
      opponent.wins = k % 7;
      envGetCurrentUser()->opponents.push_back(opponent);
    }
    for (auto _ : state) benchmark::DoNotOptimize(loginUserFromName("Anne", nullptr));
  }
  logoutUser(nullptr);
  destroyAllRoomData();
  destroyUserData();
  terminateAppEnvironment();
}
BENCHMARK(BM_LogInWithAThousandOpponents)->Unit(benchmark::kMillisecond);

// The puzzle kinds in the order of their draws: mate, pin, avert mate,
// fork.
void BM_LoginPuzzleOfKind(benchmark::State& state) {
  const int draw = static_cast<int>(state.range(0));
  std::uint32_t seed = 1;
  for (auto _ : state) {
    std::mt19937 generator(seed++);
    bool first = true;
    const auto random = [&](int n) {
      if (first && n == 4) {
        first = false;
        return draw;
      }
      return static_cast<int>(generator() % static_cast<std::uint32_t>(n));
    };
    Board88Type board{};
    benchmark::DoNotOptimize(buildLoginPuzzle(board, random, [] { return true; }));
  }
  state.SetLabel("kind " + std::to_string(loginPuzzleKindOfDraw(draw)));
}
BENCHMARK(BM_LoginPuzzleOfKind)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_LobbyDialogRebuilt(benchmark::State& state) {
  framebench::UseOffscreenScreenAndDataFolder();
  frametest::SkinnedToolkit toolkit;
  HMODULE skin = LoadLibraryA(kGUIResourceModuleName);
  hInst256Res = LoadLibraryA("QV256FR.dll");
  if (hInstApp == nullptr || skin == nullptr || hInst256Res == nullptr || !toolkit.Up(skin)) {
    state.SkipWithError("the modules or the skin cannot be loaded");
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(createLobbyDialog(1000, 800));
    RunCurrentEventLoop(kEventDurationNoWait);
    state.PauseTiming();
    DestroyWindow(hWndLobby);
    state.ResumeTiming();
  }
  toolkit.Down();
  FreeLibrary(hInst256Res);
  hInst256Res = nullptr;
  FreeLibrary(skin);
  framebench::LeaveOffscreenScreen();
}
BENCHMARK(BM_LobbyDialogRebuilt)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
