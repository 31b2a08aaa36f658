// The rooms: a switch between two rooms whose layouts place 20 tool
// windows, a room-timer tick over 1,000 queued thinking posts, and reading
// a layout file of 8 rooms with 31 windows each.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "CFile.h"
#include "CMacFilePath.h"
#include "Displays.h"
#include "WinModules.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "environment.h"
#include "game_allocator.h"
#include "layout_files.h"
#include "room_move_queue.h"
#include "room_timer.h"
#include "rooms.h"
#include "win32_helpers.h"
#include "win_main.h"
#include "window_manager.h"

namespace {

constexpr int kToolWindows = 20;
constexpr int kQueuedPosts = 1000;

// A scratch folder, the path layer's current folder, holding the build's
// application module (for the window names); the environment, the rooms
// and their window on a plain application window.
class Rooms {
 public:
  // The order matters: the current folder is set before the module is loaded by its bare name,
  // window management starts before the tools register, and the layouts are fetched only after the
  // room data is set up.
  Rooms() {
    std::string pattern = (std::filesystem::temp_directory_path() / "rooms-bench-XXXXXX").string();
    // mkdtemp overwrites the X's in place, so on success pattern holds the real folder name.
    folder_ = mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
    // A link rather than a copy, so clearing the folder later removes the link and leaves the
    // build's module alone.
    std::filesystem::create_symlink(std::filesystem::path(QUORVIN_DATA_FOLDER) / "QuorvinFR.dll",
                                    folder_ / "QuorvinFR.dll");
    displayhost::SetDisplays({{1, CGRectMake(0, 0, 1600, 1200)}});
    CMacFilePath::SetLibraryConvertsPaths(true);
    const CString data(folder_.c_str(), -1, kCFStringEncodingUTF8);
    CMacFilePath::SetCurrentDir(CFile(data, kCFURLPOSIXPathStyle).GetFullPath(kCFURLHFSPathStyle), false);
    hInstApp = LoadLibraryA("QuorvinFR.dll");
    Wyndle::SetAppModule(hInstApp);
    initAppEnvironment();
    initRoomData();
    mwInitWindowManagement();
    WNDCLASSA record{};
    record.lpfnWndProc = &DefWindowProcA;
    record.lpszClassName = "RoomsBench";
    RegisterClassA(&record);
    hWndApp = CreateWindowExA(0, "RoomsBench", "", WS_OVERLAPPED, 0, 0, 1200, 900, nullptr, nullptr, nullptr, nullptr);
    registerRoomWindow();
    room_ = createRoomWindow();
    for (int i = 0; i < kToolWindows; ++i) {
      tools_[i] = CreateWindowExA(0, "RoomsBench", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
      mwWindowInfo(kMwRegister, kMwFirstTool + i, reinterpret_cast<LONG_PTR>(tools_[i]));
      for (int layout : {1, 2}) {
        WindowLayoutRecord& place = mwGetRoomLayout(layout)->windows[kMwFirstTool + i];
        // Place and visibility both differ between the two layouts, so a switch has work to do for
        // every tool: tool 3 has left edge 910 and visible 0 in layout 1, but 920 and 1 in layout
        // 2.
        place.rect = RECT{900 + 10 * layout, 40 * i, 1200, 40 * i + 35};
        place.visible = (i + layout) % 2;
      }
    }
  }
  ~Rooms() {
    destroyAllRoomData();
    // The tools were created without an owner, so destroying the application window would not take
    // them down.
    for (HWND tool : tools_) DestroyWindow(tool);
    DestroyWindow(room_);
    unregisterRoomWindow();
    DestroyWindow(hWndApp);
    hWndApp = nullptr;
    UnregisterClassA("RoomsBench", nullptr);
    terminateAppEnvironment();
    std::error_code ignored;
    // The error code overload reports a failed removal instead of throwing out of the destructor.
    std::filesystem::remove_all(folder_, ignored);
  }
  const std::filesystem::path& Folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
  HWND room_ = nullptr;
  HWND tools_[kToolWindows] = {};
};

void BM_SelectRoomWithTwentyToolWindows(benchmark::State& state) {
  Rooms rooms;
  for (auto _ : state) {
    // Each iteration ends in room 2, so the next one starts with a real change; the two switches
    // count as two items.
    selectRoom(1);
    selectRoom(2);
  }
  state.SetItemsProcessed(2 * state.iterations());
}
BENCHMARK(BM_SelectRoomWithTwentyToolWindows)->Unit(benchmark::kMillisecond);

void BM_RoomTimerTickWithAThousandPosts(benchmark::State& state) {
  GUID game{};
  std::memset(&game, 7, sizeof game);
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < kQueuedPosts; ++i) {
      // The text is allocated for the queue and not freed here; "post" with its terminator takes 5
      // of the 8 bytes.
      auto* text = static_cast<char*>(gameAllocate(8));
      std::strcpy(text, "post");
      roomMoveQueueAdd(&game, 1, nullptr, nullptr, nullptr, text);
    }
    state.ResumeTiming();
    roomTimerTick(0);
  }
  roomMoveQueueFlush(nullptr);
}
BENCHMARK(BM_RoomTimerTickWithAThousandPosts)->Unit(benchmark::kMillisecond);

void BM_LoadALayoutFileOfEightRooms(benchmark::State& state) {
  Rooms rooms;
  std::string text = "[Desktop]\nwidth=1600\nheight=1200\n";
  const char* sections[] = {"lobbyroom",   "gameroom",     "kidsroom",       "classroom",
                            "libraryroom", "databaseroom", "tournamentroom", "onlineroom"};
  for (const char* section : sections) {
    text += std::string("[") + section + "]\n";
    for (int id = 0; id < kManagedWindowCount; ++id) {
      // Ids without a name in the module are skipped; a named id 5 gives the line name=5 10 300
      // 400 1.
      const std::string key = getStringResource(kLayoutWindowNameFirstString + id);
      if (!key.empty()) text += key + "=" + std::to_string(id) + " 10 300 400 1\n";
    }
  }
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // first load, which names it relative to the current folder.
  std::ofstream(rooms.Folder() / "bench.lay") << text;
  for (auto _ : state) layoutLoadWindows("bench.lay", 0);
}
BENCHMARK(BM_LoadALayoutFileOfEightRooms)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
