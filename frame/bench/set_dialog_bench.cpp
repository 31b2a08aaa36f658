// The chess-set dialog over 60 board sets (the built ones and users' sets
// beside them) and the game room's board, on the window system's
// off-screen screen: the dialog from the call to shown (aim: 150 ms), a
// kind button's refill of both trees (aim: 20 ms), and the room's board
// switched between two 2D sets (aim: 30 ms).
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "CFRunLoop.h"
#include "WinMessages.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "cc_skin.h"
#include "chess_sets.h"
#include "environment.h"
#include "offscreen_screen.h"
#include "rendered_board.h"
#include "room_record.h"
#include "set_selection_dialog.h"
#include "set_sources.h"
#include "skinned_toolkit.h"
#include "win_main.h"

namespace {

constexpr int kGameRoom = 1;
constexpr int kBoardSets = 60;
constexpr int k2DSets = 21750, kFixedSets = 21745;

// A scratch data folder: the built sets, users' 2D boards up to 60 board
// sets (previews of the built boards), the application module and font.
class SetsFolder {
 public:
  SetsFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "setbench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return;
    root_ = pattern;
    const std::filesystem::path data = QUORVIN_DATA_FOLDER;
    for (const char* file : {"fr_qvsets.idx", "fr_qvsets.dat", "QuorvinFR.dll", "qvxk.ttf"})
      std::filesystem::create_symlink(data / file, root_ / file);
    int built = 0;
    {
      const SetFolderScope scope(root_);
      if (initLoadSets() == 1) built = boardSetCount();
    }
    std::filesystem::create_directories(root_ / "QVSets" / "Boards");
    const char* previews[] = {"bp_noy_l.bmp", "bp_ard_s.bmp", "bp_tou_m.bmp"};
    const char* sizes[] = {"large", "small", "micro"};
    for (int n = 0; n < kBoardSets - built; ++n) {
      std::ofstream(root_ / "QVSets" / "Boards" / ("#user" + std::to_string(n) + ".ini"))
          << "[Board]\nname=Echiquier " << n << "\nclass=2D\nsize=" << sizes[n % 3]
          << "\npreview=" << previews[n % 3] << "\nrooms=game\n";
    }
  }
  ~SetsFolder() {
    std::error_code ignored;
    if (!root_.empty()) std::filesystem::remove_all(root_, ignored);
  }
  const std::filesystem::path& Root() const { return root_; }

 private:
  std::filesystem::path root_;
};

// The application window over the skinned toolkit, the game room's board
// over the scratch sets.
class Program {
 public:
  Program() {
    framebench::UseOffscreenScreenAndDataFolder();
    skin_ = LoadLibraryA(kGUIResourceModuleName);
    ready_ = skin_ != nullptr && toolkit_.Up(skin_) && !folder_.Root().empty();
    if (!ready_) return;
    WNDCLASSA record{};
    record.lpfnWndProc = &DefWindowProcA;
    record.lpszClassName = "SetDialogBench";
    RegisterClassA(&record);
    hWndApp = CreateWindowExA(0, "SetDialogBench", "Quorvin", WS_CAPTION | WS_VISIBLE, 20, 40, 900, 700, nullptr,
                              nullptr, nullptr, nullptr);
    rendered_ = std::make_unique<RenderedBoard>(folder_.Root(), "Noyer (petit)", "");
    ready_ = rendered_->Ready() && boardSetCount() >= kBoardSets;
    room_.id = kGameRoom;
    room_.board = &rendered_->Board();
    room_.boardSet = getBoardIndex("Noyer (petit)", setclass::k2D);
    room_.pieceSet = getPreferredPieceSet(room_.boardSet);
    pAppEnv->currentRoom = &room_;
  }
  ~Program() {
    rendered_.reset();
    if (IsWindow(hWndApp)) DestroyWindow(hWndApp);
    UnregisterClassA("SetDialogBench", nullptr);
    toolkit_.Down();
    FreeLibrary(skin_);
    framebench::LeaveOffscreenScreen();
  }
  bool Ready() const { return ready_; }
  _ROOM& Room() { return room_; }

 private:
  SetsFolder folder_;
  frametest::SkinnedToolkit toolkit_;
  HMODULE skin_ = nullptr;
  std::unique_ptr<RenderedBoard> rendered_;
  _ROOM room_{};
  bool ready_ = false;
};

std::chrono::steady_clock::time_point gShownAt;
benchmark::State* gRefills = nullptr;

// Notes when the dialog first shows, then cancels it.
void CALLBACK NoteShownAndCancel(HWND, UINT, UINT_PTR timer, DWORD) {
  const HWND dialog = selectSetDialog();
  if (dialog == nullptr || !Wyndle::IsWindowVisible(dialog)) return;
  gShownAt = std::chrono::steady_clock::now();
  KillTimer(nullptr, timer);
  PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
}

void BM_SetDialogOpen(benchmark::State& state) {
  Program program;
  if (!program.Ready()) {
    state.SkipWithError("the modules, the skin or the sets cannot be loaded");
    return;
  }
  for (auto _ : state) {
    int boardSet = program.Room().boardSet, pieceSet = program.Room().pieceSet;
    const auto start = std::chrono::steady_clock::now();
    SetTimer(nullptr, 0, 0, &NoteShownAndCancel);
    doSelectSetDlg(kGameRoom, &boardSet, &pieceSet);
    state.SetIterationTime(std::chrono::duration<double>(gShownAt - start).count());
  }
}
BENCHMARK(BM_SetDialogOpen)->UseManualTime()->Unit(benchmark::kMillisecond);

// Inside the open dialog: each iteration a kind button pressed, the other
// kind then 2D in turn, both trees refilled.
void CALLBACK RefillAndCancel(HWND, UINT, UINT_PTR timer, DWORD) {
  const HWND dialog = selectSetDialog();
  if (dialog == nullptr || !Wyndle::IsWindowVisible(dialog) || gRefills == nullptr) return;
  KillTimer(nullptr, timer);
  // The refills pump messages: a tick already queued finds no state.
  benchmark::State& state = *gRefills;
  gRefills = nullptr;
  bool twoD = false;
  for (auto _ : state) {
    twoD = !twoD;
    SendMessageA(dialog, WM_COMMAND, static_cast<WPARAM>(twoD ? k2DSets : kFixedSets), 0);
  }
  PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
}

void BM_SetDialogRadioRefill(benchmark::State& state) {
  Program program;
  if (!program.Ready()) {
    state.SkipWithError("the modules, the skin or the sets cannot be loaded");
    return;
  }
  gRefills = &state;
  int boardSet = program.Room().boardSet, pieceSet = program.Room().pieceSet;
  SetTimer(nullptr, 0, 0, &RefillAndCancel);
  doSelectSetDlg(kGameRoom, &boardSet, &pieceSet);
  gRefills = nullptr;
}
BENCHMARK(BM_SetDialogRadioRefill)->Unit(benchmark::kMillisecond);

// The room's board switched between two 2D sets and their pieces.
void BM_SelectSetChangeWholeSet(benchmark::State& state) {
  Program program;
  if (!program.Ready()) {
    state.SkipWithError("the modules, the skin or the sets cannot be loaded");
    return;
  }
  const int boards[2] = {getBoardIndex("Noyer (petit)", setclass::k2D), getBoardIndex("Ardoise (petit)", setclass::k2D)};
  const int pieces[2] = {getPreferredPieceSet(boards[0]), getPreferredPieceSet(boards[1])};
  int which = 0;
  for (auto _ : state) {
    which = 1 - which;
    benchmark::DoNotOptimize(selectSetChangeWholeSet(&program.Room(), boards[which], pieces[which]));
  }
}
BENCHMARK(BM_SelectSetChangeWholeSet)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
