// The lobby on a real display: its three templates, each over its own
// background and chosen by the room window's size; the dialog rebuilt when
// a resize crosses 780 x 630 or 1,000 x 800 with a user logged in; room
// buttons, clicked through the X server's test extension, that do nothing
// before a login and take the player into the room after it; and a room
// window showing its gradient wallpaper row by row. Screenshots
// of each template go to $QUORVIN_SCREENSHOTS when set.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "WinControls.h"
#include "WinMessages.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "data_slots.h"
#include "environment.h"
#include "game_list.h"
#include "lobby.h"
#include "on_screen_frame.h"
#include "room_record.h"
#include "room_wallpaper.h"
#include "rooms.h"
#include "user_profiles.h"
#include "win_main.h"
#include "window_manager.h"

namespace {

namespace fs = std::filesystem;

// The buttons of each template: the seven rooms, change player, quit.
constexpr int kButtons[3][9] = {{21475, 21485, 21470, 21490, 21495, 21480, 21500, 21630, 21635},
                                {21510, 21520, 21515, 21535, 21530, 21525, 21545, 21640, 21645},
                                {21810, 21820, 21815, 21835, 21830, 21825, 21845, 21840, 21850}};
constexpr int kGameRoomButtons[3] = {kButtons[0][0], kButtons[1][0], kButtons[2][0]};

class LobbyTest : public frametest::OnScreenFrame {
 protected:
  void SetUp() override {
    OnScreenFrame::SetUp();
    if (IsSkipped()) return;
    app_->LinkBuilt("FR_QVDEFAULT.INI");
    app_->LinkBuilt("fr_qv.ini");
    app_->LinkBuilt("QV256FR.dll");
    fs::create_directories(app_->Data() / "Quorvin");
    hInst256Res = LoadLibraryA("QV256FR.dll");
    ASSERT_NE(hInst256Res, nullptr);
    ASSERT_EQ(initAppEnvironment(), 1);
    sets_ = std::make_unique<frametest::BuiltSets>(*app_);
    ASSERT_EQ(initUserData(), 1);
    ASSERT_EQ(initRoomData(), 1);
    mwInitWindowManagement();
    ASSERT_TRUE(registerRoomWindow());
    room_ = createRoomWindow();
    ASSERT_NE(room_, nullptr);
    Wyndle::ShowWindow(room_, SW_SHOW);
  }
  void TearDown() override {
    if (!IsSkipped()) {
      if (hWndLobby != nullptr) DestroyWindow(hWndLobby);
      destroyAllRoomData();
      clearGameList();
      if (room_ != nullptr) DestroyWindow(room_);
      unregisterRoomWindow();
      destroyUserData();
      sets_.reset();
      MSG leftover{};
      while (PeekMessageA(&leftover, nullptr, 0, 0, PM_REMOVE)) {
      }
      mwInitWindowManagement();
      terminateAppEnvironment();
      if (hInst256Res != nullptr) FreeLibrary(hInst256Res);
      hInst256Res = nullptr;
    }
    OnScreenFrame::TearDown();
  }

  // The application window and the room window (its whole client area) at
  // a size that gives the room window `width` x `height`.
  void SizeRoom(int width, int height) {
    RECT client{};
    GetClientRect(appWindow_, &client);
    RECT outer{};
    GetWindowRect(appWindow_, &outer);
    const int extraX = (outer.right - outer.left) - (client.right - client.left);
    const int extraY = (outer.bottom - outer.top) - (client.bottom - client.top);
    SetWindowPos(appWindow_, nullptr, 0, 0, width + extraX, height + extraY, SWP_NOMOVE | SWP_NOZORDER);
    SetWindowPos(room_, nullptr, 0, 0, width, height, SWP_NOZORDER);
    PumpFor(std::chrono::milliseconds(100));
  }
  void Shot(HWND window, const std::string& name) {
    const char* folder = std::getenv("QUORVIN_SCREENSHOTS");
    if (folder == nullptr) return;
    const RECT rect = ScreenRect(window);
    x_.SavePng((fs::path(folder) / (name + ".png")).string(), rect.left, rect.top, rect.right - rect.left,
               rect.bottom - rect.top);
  }
  void LogIn(const char* name) {
    ASSERT_EQ(createUser(name, nullptr, nullptr, 1500, nullptr), 1);
    ASSERT_EQ(loginUserFromName(name, nullptr), 1);
  }

  std::unique_ptr<frametest::BuiltSets> sets_;
  HWND room_ = nullptr;
};

using WallpaperDisplayTest = LobbyTest;

TEST(LobbyFamilyTest, TheRoomWindowsSizeChoosesTheTemplate) {
  const struct {
    int width, height, family;
  } cases[] = {{780, 900, 0}, {1200, 630, 0}, {781, 631, 1}, {1000, 1200, 1}, {1300, 800, 1}, {1001, 801, 2}};
  for (const auto& c : cases) EXPECT_EQ(lobbyFamilyForSize(c.width, c.height), c.family) << c.width << "x" << c.height;
}

TEST_F(LobbyTest, EachTemplateStandsOnItsBackgroundCentredInTheRoom) {
  const struct {
    int width, height, family, backgroundWidth, backgroundHeight;
    const char* name;
  } cases[] = {{780, 630, 0, 760, 500, "lobby_tiny"},
               {1000, 800, 1, 960, 680, "lobby_small"},
               {1240, 920, 2, 1200, 880, "lobby_large"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SizeRoom(c.width, c.height);
    ASSERT_NE(createLobbyDialog(c.width, c.height), nullptr);
    EXPECT_EQ(lobbyShownFamily(), c.family);
    RECT dialog{};
    GetWindowRect(hWndLobby, &dialog);
    RECT room{};
    GetWindowRect(room_, &room);
    EXPECT_EQ(dialog.right - dialog.left, c.backgroundWidth) << "the dialog takes its background's size";
    EXPECT_EQ(dialog.bottom - dialog.top, c.backgroundHeight);
    EXPECT_NEAR((dialog.left + dialog.right) / 2, (room.left + room.right) / 2, 1) << "centred";
    EXPECT_NEAR((dialog.top + dialog.bottom) / 2, (room.top + room.bottom) / 2, 1);
    // Every room's button and the player's two lie inside the dialog.
    for (int id : kButtons[c.family]) {
      HWND button = GetDlgItem(hWndLobby, id);
      ASSERT_NE(button, nullptr) << id;
      RECT place{};
      GetWindowRect(button, &place);
      EXPECT_GE(place.left, dialog.left) << id;
      EXPECT_LE(place.right, dialog.right) << id;
      EXPECT_GE(place.top, dialog.top) << id;
      EXPECT_LE(place.bottom, dialog.bottom) << id;
    }
    PumpFor(std::chrono::milliseconds(300));
    Shot(hWndLobby, c.name);
    DestroyWindow(hWndLobby);
    EXPECT_EQ(hWndLobby, nullptr);
  }
}

TEST_F(LobbyTest, RoomButtonsWaitForALoginAndResizingRebuildsTheDialog) {
  SizeRoom(780, 630);
  ASSERT_NE(createLobbyDialog(780, 630), nullptr);
  PumpFor(std::chrono::milliseconds(200));
  Click(GetDlgItem(hWndLobby, kGameRoomButtons[0]));
  PumpFor(std::chrono::milliseconds(300));
  EXPECT_NE(hWndLobby, nullptr) << "nobody logged in: the button does nothing";
  EXPECT_NE(roomGetMode(), 1);
  EXPECT_EQ(lobbyHandleResize(nullptr), 0) << "nobody logged in: no rebuild";

  LogIn("Anne");
  SizeRoom(1000, 800);
  EXPECT_EQ(lobbyHandleResize(nullptr), 1) << "across 780 x 630";
  EXPECT_EQ(lobbyShownFamily(), 1);
  SizeRoom(990, 790);
  EXPECT_EQ(lobbyHandleResize(nullptr), 0) << "the same background: only centred";
  SizeRoom(1240, 920);
  EXPECT_EQ(lobbyHandleResize(nullptr), 1) << "across 1,000 x 800";
  EXPECT_EQ(lobbyShownFamily(), 2);

  PumpFor(std::chrono::milliseconds(200));
  Click(GetDlgItem(hWndLobby, kGameRoomButtons[2]));
  EXPECT_TRUE(PumpUntil([] { return hWndLobby == nullptr && roomGetMode() == 1; })) << "into the game room";
}

// A room that paints its own wallpaper shows a gradient row by row: the
// top colour in the first row, the bottom colour in the last, each
// component moving one way between them.
TEST_F(WallpaperDisplayTest, TheRoomWindowShowsTheGradientRowByRow) {
  constexpr std::uint32_t kTop = 0x203868, kBottom = 0xE0B060;
  _ROOM* database = roomGetRoom(roomid::kDatabase);
  database->initialised = 1;
  database->wallpaperIsBitmap = 0;
  database->gradientTop = kTop;
  database->gradientBottom = kBottom;
  ASSERT_EQ(selectRoom(roomid::kDatabase), roomid::kDatabase);
  // The room's layout gives the room window no place here: it is sized
  // after the switch, which applies the wallpaper to the new size.
  SizeRoom(600, 400);
  RedrawWindow(room_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  PumpFor(std::chrono::milliseconds(300));
  const RECT rect = ScreenRect(room_);
  const int x = (rect.left + rect.right) / 2;

  const auto component = [](std::uint32_t colour, int shift) { return static_cast<int>(colour >> shift & 0xFF); };
  std::uint32_t previous = x_.ShownPixel(x, rect.top);
  for (int shift : {16, 8, 0}) {
    EXPECT_NEAR(component(previous, shift), component(kTop, shift), 12) << "top row, shift " << shift;
    EXPECT_NEAR(component(x_.ShownPixel(x, rect.bottom - 1), shift), component(kBottom, shift), 12)
        << "bottom row, shift " << shift;
  }
  for (int y = rect.top + 1; y < rect.bottom; ++y) {
    const std::uint32_t colour = x_.ShownPixel(x, y);
    EXPECT_GE(component(colour, 16), component(previous, 16)) << "red rises, row " << y - rect.top;
    EXPECT_LE(component(colour, 0), component(previous, 0) + 0) << "blue falls, row " << y - rect.top;
    previous = colour;
  }
  Shot(room_, "wallpaper_gradient");
}

}  // namespace
