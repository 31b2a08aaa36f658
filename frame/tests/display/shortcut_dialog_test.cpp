// The room shortcut dialog on a real display: two rooms' tile dialogs (the
// test module's) filled in, the dialog sized to them plus its frame, tiles
// clicked through the X server's test extension reaching the room's
// handler, the same room not rebuilt, the disabled dialog, the close box.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "WinMessages.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "data_slots.h"
#include "environment.h"
#include "on_screen_frame.h"
#include "room_move_queue.h"
#include "rooms.h"
#include "shortcut_dialog.h"
#include "win_main.h"
#include "window_manager.h"

namespace {

using namespace std::chrono_literals;

// Dialog template ids in the test's tile module: the first holds tiles 501 to 503, the second 601
// to 604.
constexpr unsigned kThreeTiles = 9001, kFourTiles = 9002;

// Each command the rooms' handler receives, in order of arrival. It is global because the handler
// is a plain function with no fixture to reach, so its contents outlive a test unless cleared.
std::vector<std::pair<HWND, int>> gCommands;
int RecordCommand(HWND window, int command) {
  gCommands.emplace_back(window, command);
  return 1;
}

class ShortcutDialogTest : public frametest::OnScreenFrame {
 protected:
  // A skip in the base SetUp only returns from that function, hence the second check here. Room
  // data must exist before the handlers can be put in the room records, and the tile module must
  // be loaded before the dialog is created on it.
  void SetUp() override {
    OnScreenFrame::SetUp();
    if (IsSkipped()) return;
    app_->LinkBuilt("QV256FR.dll");
    hInst256Res = LoadLibraryA("QV256FR.dll");
    ASSERT_NE(hInst256Res, nullptr);
    app_->Link(QUORVIN_SHORTCUT_TILES_MODULE, "shortcut_tiles.dll");
    tiles_ = LoadLibraryA("shortcut_tiles.dll");
    ASSERT_NE(tiles_, nullptr);
    ASSERT_EQ(initAppEnvironment(), 1);
    mwInitWindowManagement();
    ASSERT_EQ(initRoomData(), 1);
    roomGetRoom(roomid::kGame)->shortcutHandler = &RecordCommand;
    roomGetRoom(roomid::kClassroom)->shortcutHandler = &RecordCommand;
    dialog_ = shortcutDlgCreate(appWindow_, tiles_);
    ASSERT_NE(dialog_, nullptr);
    gCommands.clear();
  }
  // Runs after a skip or a failed assertion in SetUp too, so each part is checked before it is
  // released. The dialog goes before the module that supplies its templates is freed.
  void TearDown() override {
    if (pAppEnv != nullptr) {
      shortcutDlgDestroy();
      destroyAllRoomData();
      roomMoveQueueFlush(nullptr);
      terminateAppEnvironment();
      mwInitWindowManagement();
    }
    if (tiles_ != nullptr) FreeLibrary(tiles_);
    if (hInst256Res != nullptr) FreeLibrary(hInst256Res);
    // This global outlives the fixture, so it must not keep the handle just freed.
    hInst256Res = nullptr;
    OnScreenFrame::TearDown();
  }
  void Show() {
    // SWP_NOSIZE makes the two zeros ignored, so the dialog keeps the size it took from its tiles.
    SetWindowPos(dialog_, HWND_TOP, 200, 300, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
    PumpFor(100ms);
  }
  static tagSIZE SizeOf(const RECT& rect) { return tagSIZE{rect.right - rect.left, rect.bottom - rect.top}; }
  static tagSIZE ClientSize(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    return SizeOf(client);
  }
  void SaveShot(const std::string& name) {
    SettledPixels(dialog_);
    constexpr LONG kTitleBar = 22;
    RECT rect = ScreenRect(dialog_);
    const std::string shot = (app_->Root() / (name + ".png")).string();
    // The shot reaches 22 pixels above the window's rectangle and one pixel past its other three
    // sides: a window from x 200 to 400 is saved from 199, 202 wide.
    ASSERT_TRUE(x_.SavePng(shot, rect.left - 1, rect.top - kTitleBar, rect.right - rect.left + 2,
                           rect.bottom - rect.top + kTitleBar + 1));
    // The copy is made only when the variable is set. Its folder must already exist, since
    // copy_file creates none.
    if (const char* out = std::getenv("QUORVIN_SCREENSHOT_OUT")) {
      std::filesystem::copy_file(shot, std::filesystem::path(out) / (name + ".png"),
                                 std::filesystem::copy_options::overwrite_existing);
    }
  }
  HMODULE tiles_ = nullptr;
  HWND dialog_ = nullptr;
};

TEST_F(ShortcutDialogTest, EachRoomsTilesFillTheDialogWhichTakesTheirSizeAndClicksReachTheRoom) {
  const struct {
    int room;
    unsigned tileTemplate;
    std::vector<int> tiles;
  } rooms[] = {{roomid::kGame, kThreeTiles, {501, 502, 503}}, {roomid::kClassroom, kFourTiles, {601, 602, 603, 604}}};
  // Starts at zero so the first room passes the width check with any real width; the second room
  // then has to change it, which needs templates of different widths.
  tagSIZE previous{};
  for (const auto& room : rooms) {
    SCOPED_TRACE(room.room);
    shortcutDlgSetContents(room.room, room.tileTemplate, "SHORTCUT_TILE");
    Show();
    const HWND tiles = shortcutDlgTiles();
    ASSERT_NE(tiles, nullptr);
    EXPECT_EQ(GetParent(tiles), dialog_);
    const tagSIZE inner = SizeOf(ScreenRect(tiles));
    const tagSIZE client = ClientSize(dialog_);
    EXPECT_EQ(client.cx, inner.cx);
    EXPECT_EQ(client.cy, inner.cy);
    EXPECT_NE(inner.cx, previous.cx);
    previous = inner;
    // The stored place is the dialog's size.
    RECT stored{};
    mwWindowInfo(kMwGetRect, kMwShortcuts, reinterpret_cast<LONG_PTR>(&stored));
    EXPECT_EQ(SizeOf(stored).cx, SizeOf(ScreenRect(dialog_)).cx);
    EXPECT_EQ(SizeOf(stored).cy, SizeOf(ScreenRect(dialog_)).cy);
    // Emptied for each room so that the count after the loop shows exactly one command per tile:
    // three for the game room, four for the classroom.
    gCommands.clear();
    for (int id : room.tiles) {
      const HWND tile = GetDlgItem(tiles, id);
      ASSERT_NE(tile, nullptr) << id;
      Click(tile);
      // The click travels through the X server, so its command arrives later and has to be pumped
      // for.
      EXPECT_TRUE(PumpUntil([&] { return !gCommands.empty() && gCommands.back().second == id; })) << id;
    }
    EXPECT_EQ(gCommands.size(), room.tiles.size());
    SaveShot("shortcut_dialog_" + std::to_string(room.room));
  }
}

TEST_F(ShortcutDialogTest, ReturningToTheRoomShownKeepsItsTilesAndTemplateZeroChangesNothing) {
  shortcutDlgSetContents(roomid::kGame, kThreeTiles, "SHORTCUT_TILE");
  const HWND tiles = shortcutDlgTiles();
  ASSERT_NE(tiles, nullptr);
  shortcutDlgSetContents(roomid::kGame, kThreeTiles, "SHORTCUT_TILE");
  EXPECT_EQ(shortcutDlgTiles(), tiles);
  // An equal handle alone would not show that the window is still alive.
  EXPECT_TRUE(IsWindow(tiles));
  shortcutDlgSetContents(roomid::kClassroom, 0, "SHORTCUT_TILE");
  EXPECT_EQ(shortcutDlgTiles(), tiles);
  // A room's tiles replace the last ones.
  shortcutDlgSetContents(roomid::kClassroom, kFourTiles, nullptr);
  EXPECT_FALSE(IsWindow(tiles));
  // Tile 604 exists only in the four-tile template, so finding it shows which dialog is now up.
  EXPECT_NE(GetDlgItem(shortcutDlgTiles(), 604), nullptr);
}

TEST_F(ShortcutDialogTest, ADisabledDialogDisablesItsTilesAndTheCloseBoxHidesIt) {
  shortcutDlgSetContents(roomid::kGame, kThreeTiles, "SHORTCUT_TILE");
  Show();
  mwWindowInfo(kMwShow, kMwShortcuts, kMwShowShow);
  EnableWindow(dialog_, FALSE);
  // EnableWindow on a parent leaves the child's own enabled state alone, so the dialog has to pass
  // the change on itself.
  EXPECT_FALSE(IsWindowEnabled(shortcutDlgTiles()));
  Click(GetDlgItem(shortcutDlgTiles(), 501));
  // There is no event to wait for when nothing should happen, so a fixed time is given for a stray
  // command to turn up.
  PumpFor(300ms);
  EXPECT_TRUE(gCommands.empty());
  EnableWindow(dialog_, TRUE);
  EXPECT_TRUE(IsWindowEnabled(shortcutDlgTiles()));
  EXPECT_EQ(SendMessageA(dialog_, kWindowClassQuery, 0, 0), 5) << "a floating window";
  EXPECT_EQ(SendMessageA(dialog_, WM_SYSCOMMAND, SC_CLOSE, 0), 1);
  EXPECT_FALSE(Wyndle::IsWindowVisible(dialog_));
  EXPECT_EQ(mwGetVisibility(kMwShortcuts), 0);
  EXPECT_TRUE(IsWindow(dialog_)) << "hidden, not destroyed";
}

// The game room's own tiles (the application module's dialog 117) on the
// room's tile picture: each wears its caption (dark ink in the middle of
// its face; a tile narrower than its caption would show a bare face), and
// the strip below them shows the picture's pale parchment.
TEST_F(ShortcutDialogTest, TheGameRoomsTilesEachWearTheirCaptionOnTheTilePicture) {
  // The dialog from SetUp reads templates from the test module; template 117 is in the
  // application's, so the dialog is made anew on that.
  shortcutDlgDestroy();
  dialog_ = shortcutDlgCreate(appWindow_, hInstApp);
  ASSERT_NE(dialog_, nullptr);
  shortcutDlgSetContents(roomid::kGame, 117, "SHORTCUT_TILE");
  Show();
  const HWND tiles = shortcutDlgTiles();
  ASSERT_NE(tiles, nullptr);
  SettledPixels(dialog_);
  for (const int id : {21650, 21655, 21660, 21665, 21800}) {
    const HWND tile = GetDlgItem(tiles, id);
    ASSERT_NE(tile, nullptr) << id;
    const RECT rect = ScreenRect(tile);
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    int ink = 0;
    // Samples only the middle of the face, away from its edges: a 120 by 40 tile is read from (20,
    // 10) over 80 by 20 pixels. A pixel is ink when its brightest channel is under 90.
    for (const std::uint32_t p : x_.ShownPixels(rect.left + width / 6, rect.top + height / 4, width * 2 / 3, height / 2))
      ink += std::max({p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF}) < 90 ? 1 : 0;
    EXPECT_GT(ink, 10) << "tile " << id << " wears its caption";
  }
  // Under the tiles: only the picture's two parchment tones.
  const RECT strip = ScreenRect(tiles);
  int parchment = 0, total = 0;
  // Three rows, leaving out the bottom one and two columns at either side.
  for (const std::uint32_t p : x_.ShownPixels(strip.left + 2, strip.bottom - 4, strip.right - strip.left - 4, 3)) {
    const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
    // The order of the channels matters besides their ranges: (232, 220, 200) counts, while (224,
    // 230, 200) is within range but fails because green exceeds red.
    parchment += (r >= 224 && r <= 240 && g >= 214 && g <= 232 && b >= 190 && b <= 212 && r > g && g > b) ? 1 : 0;
    ++total;
  }
  EXPECT_EQ(parchment, total) << "the tile picture fills the strip";
  SaveShot("shortcut_dialog_game_room");
}

}  // namespace
