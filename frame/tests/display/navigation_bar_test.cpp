// The navigation bar on a real display over the room window and the room
// records: its buttons clicked through the X server's test extension, the
// room shown read back, what the user sees of the bar checked in its
// pixels; the wait for a voiced instruction's end, the application's
// resize and typed keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "WinControls.h"
#include "WinMessages.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "data_slots.h"
#include "environment.h"
#include "game_list.h"
#include "game_record.h"
#include "navigation_bar.h"
#include "on_screen_frame.h"
#include "room_move_queue.h"
#include "rooms.h"
#include "iva.h"
#include "startup_standins.h"
#include "task_lists.h"
#include "win_main.h"
#include "user_profiles.h"
#include "window_manager.h"

namespace {

using namespace std::chrono_literals;

struct ButtonPlace {
  int id, room, top, height;
};
// Where each button stands and the room it selects, top to bottom.
constexpr ButtonPlace kPlaces[] = {
    {21595, roomid::kLobby, 0, 61},        {21565, roomid::kGame, 62, 52},    {21555, roomid::kClassroom, 118, 57},
    {21580, roomid::kTournament, 176, 62}, {21570, roomid::kLibrary, 239, 61}, {21550, roomid::kKids, 301, 61},
    {21560, roomid::kDatabase, 363, 55},   {21575, roomid::kOnline, 419, 63},
};

std::vector<UINT> gAppMessages;
WNDPROC gAppProcedure = nullptr;

LRESULT CALLBACK RecordingApp(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CHAR || message == WM_SYSKEYDOWN) gAppMessages.push_back(message);
  return CallWindowProcA(gAppProcedure, window, message, wParam, lParam);
}

class NavigationBarTest : public frametest::OnScreenFrame {
 protected:
  void SetUp() override {
    OnScreenFrame::SetUp();
    if (IsSkipped()) return;
    app_->LinkBuilt("QV256FR.dll");
    hInst256Res = LoadLibraryA("QV256FR.dll");
    ASSERT_NE(hInst256Res, nullptr);
    ASSERT_EQ(initAppEnvironment(), 1);
    mwInitWindowManagement();
    mwWindowInfo(kMwRegister, kMwApplication, reinterpret_cast<LONG_PTR>(appWindow_));
    ASSERT_TRUE(registerRoomWindow());
    ASSERT_EQ(initRoomData(), 1);
    // A user is logged in: the lobby shows without opening the login dialog.
    ASSERT_EQ(initUserData(), 1);
    _USER_PROFILE user{};
    std::snprintf(user.name, sizeof user.name, "Alice");
    envSetCurrentUser(&user);
    room_ = createRoomWindow();
    ASSERT_NE(room_, nullptr);
    ASSERT_EQ(registerNavigationWindow(), 1);
    bar_ = createNavigationWindow();
    ASSERT_NE(bar_, nullptr);
    gAppMessages.clear();
    gAppProcedure = reinterpret_cast<WNDPROC>(
        SetWindowLongA(appWindow_, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordingApp)));
    standinsReset();
    // Every room but the lobby shows the bar, as the rooms ask.
    for (int layout = roomid::kGame; layout < kLayoutCount; ++layout)
      mwGetRoomLayout(layout)->windows[kMwNavigation].visible = 1;
  }
  void TearDown() override {
    if (pAppEnv != nullptr) {
      stopIVAImmediately();
      for (int list : {0, 1}) taskListDestroy(list);
      if (bar_ != nullptr) DestroyWindow(bar_);
      UnregisterClassA(kNavigationClass, hInstApp);
      destroyAllRoomData();
      if (room_ != nullptr) DestroyWindow(room_);
      unregisterRoomWindow();
      clearGameList();
      roomMoveQueueFlush(nullptr);
      destroyUserData();
      terminateAppEnvironment();
      mwInitWindowManagement();
    }
    if (hInst256Res != nullptr) FreeLibrary(hInst256Res);
    hInst256Res = nullptr;
    OnScreenFrame::TearDown();
  }
  static RECT PlaceInBar(HWND bar, HWND button) {
    RECT rect = ScreenRect(button);
    MapWindowPoints(nullptr, bar, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
  }
  std::vector<int> CheckedButtons() const {
    std::vector<int> checked;
    for (const ButtonPlace& place : kPlaces) {
      if (SendMessageA(GetDlgItem(bar_, place.id), BM_GETCHECK, 0, 0) == BST_CHECKED) checked.push_back(place.id);
    }
    return checked;
  }
  static long Count(const std::string& prefix) {
    return std::count_if(standinCalls().begin(), standinCalls().end(),
                         [&](const std::string& call) { return call.rfind(prefix, 0) == 0; });
  }
  HWND room_ = nullptr;
  HWND bar_ = nullptr;
};

TEST_F(NavigationBarTest, EachButtonStandsAtItsPlaceAndClickingItShowsItsRoom) {
  selectRoom(roomid::kTournament);
  ASSERT_EQ(navWndShow(), 1);
  EXPECT_TRUE(Wyndle::IsWindowVisible(bar_));
  EXPECT_EQ(mwGetVisibility(kMwNavigation), 1);
  PumpFor(100ms);
  // The lobby's button last: the lobby hides the bar.
  std::vector<ButtonPlace> order(std::begin(kPlaces) + 1, std::end(kPlaces));
  order.push_back(kPlaces[0]);
  for (const ButtonPlace& place : order) {
    SCOPED_TRACE(place.id);
    const HWND button = GetDlgItem(bar_, place.id);
    ASSERT_NE(button, nullptr);
    const RECT rect = PlaceInBar(bar_, button);
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, place.top);
    EXPECT_EQ(rect.right - rect.left, kNavigationWidth);
    EXPECT_EQ(rect.bottom - rect.top, place.height);
    Click(button);
    EXPECT_TRUE(PumpUntil([&] { return roomGetMode() == place.room; }));
    const std::vector<int> expected = place.room == roomid::kLobby ? std::vector<int>{} : std::vector<int>{place.id};
    EXPECT_EQ(CheckedButtons(), expected);
  }
  EXPECT_FALSE(Wyndle::IsWindowVisible(bar_)) << "the lobby hides the bar";
}

TEST_F(NavigationBarTest, TheButtonOfTheRoomShownSelectsNothingNew) {
  ASSERT_EQ(navWndShow(), 1);
  selectRoom(roomid::kClassroom);
  PumpFor(100ms);
  const long entered = Count("classRoomSelect");
  Click(GetDlgItem(bar_, 21555));
  PumpFor(300ms);
  EXPECT_EQ(roomGetMode(), roomid::kClassroom);
  EXPECT_EQ(Count("classRoomSelect"), entered);
  EXPECT_EQ(Count("classRoomUnselect"), 0);
}

TEST_F(NavigationBarTest, TheBarLooksLikeAColumnOfRoomButtonsWithTheCheckedOneLit) {
  ASSERT_EQ(navWndShow(), 1);
  selectRoom(roomid::kLibrary);
  const RECT bar = ScreenRect(bar_);
  SettledPixels(bar_);
  const std::string shot = (app_->Root() / "navigation_bar.png").string();
  ASSERT_TRUE(x_.SavePng(shot, bar.left, bar.top, bar.right - bar.left, bar.bottom - bar.top));
  if (const char* out = std::getenv("QUORVIN_SCREENSHOT_OUT")) {
    std::filesystem::copy_file(shot, std::filesystem::path(out) / "navigation_bar.png",
                               std::filesystem::copy_options::overwrite_existing);
  }
  // The checked button's panel is gilded, the others dark wood: compare a
  // point of the panel's face beside the piece.
  const auto faceBrightness = [&](int id) {
    const RECT rect = ScreenRect(GetDlgItem(bar_, id));
    const std::vector<std::uint32_t> pixels = x_.ShownPixels(rect.left + 6, rect.top + 8, 1, 1);
    const std::uint32_t pixel = pixels.at(0);
    return ((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF);
  };
  EXPECT_GT(faceBrightness(21570), 400u) << "the library's button is lit";
  for (int other : {21595, 21565, 21555, 21580, 21550, 21560, 21575}) EXPECT_LT(faceBrightness(other), 300u) << other;
  // Below the buttons, the bar's own background.
  const std::vector<std::uint32_t> below = x_.ShownPixels(bar.left + 30, bar.top + 485, 1, 1);
  const std::uint32_t pixel = below.at(0);
  EXPECT_LT(((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF), 200u) << "dark wood under the buttons";
  // Checked and disabled, the library's button shows its own grey disabled
  // picture, not the brown picture of the button whose id follows.
  const HWND library = GetDlgItem(bar_, 21570);
  EnableWindow(library, FALSE);
  SettledPixels(bar_);
  const RECT rect = ScreenRect(library);
  const std::uint32_t face = x_.ShownPixels(rect.left + 6, rect.top + 8, 1, 1).at(0);
  const int red = static_cast<int>((face >> 16) & 0xFF), blue = static_cast<int>(face & 0xFF);
  EXPECT_LT(std::abs(red - blue), 20) << std::hex << face;
}

TEST_F(NavigationBarTest, DuringAVoiceOfAGameThatWaitsForItTheSwitchWaitsForItsEnd) {
  ASSERT_EQ(navWndShow(), 1);
  selectRoom(roomid::kGame);
  tag_GAME* game = gameCreate(0x1000, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0x10, 1, 0);
  ASSERT_NE(game, nullptr);
  addGameToGameList(game, roomid::kGame);
  setCurrentGame(game);
  // A voice that waits ten minutes between its commands.
  for (int list : {0, 1}) ASSERT_EQ(taskListCreate(list, 0), 1);
  ASSERT_NE(startIVAWithoutHook(ivatype::kNoArchive, "{D:600000}{K:}"), nullptr);
  Click(GetDlgItem(bar_, 21570));
  PumpFor(700ms);
  EXPECT_EQ(roomGetMode(), roomid::kGame) << "the voice still runs";
  ASSERT_NE(getCurrentIVA(), nullptr);
  stopIVAImmediately();
  EXPECT_TRUE(PumpUntil([&] { return roomGetMode() == roomid::kLibrary; }));
  // Without the flag the switch happens at once.
  game->flags = 0;
  ASSERT_NE(startIVAWithoutHook(ivatype::kNoArchive, "{D:600000}{K:}"), nullptr);
  navSelectRoom(roomid::kKids);
  EXPECT_EQ(roomGetMode(), roomid::kKids);
}

TEST_F(NavigationBarTest, TheApplicationsResizeGivesTheBarItsHeightAndTypedKeysGoToTheApplication) {
  RECT client{0, 0, 640, 520};
  EXPECT_EQ(SendMessageA(bar_, kAppResizedMessage, 7, reinterpret_cast<LPARAM>(&client)), 7);
  RECT rect = ScreenRect(bar_);
  EXPECT_EQ(rect.right - rect.left, kNavigationWidth);
  EXPECT_EQ(rect.bottom - rect.top, 520 - roomStatusBarHeight());
  RECT stored{};
  mwWindowInfo(kMwGetRect, kMwNavigation, reinterpret_cast<LONG_PTR>(&stored));
  EXPECT_EQ(stored.right, kNavigationWidth);
  EXPECT_EQ(stored.bottom, 520 - roomStatusBarHeight());
  SendMessageA(bar_, WM_CHAR, 'a', 0);
  SendMessageA(bar_, WM_SYSKEYDOWN, 'F', 0);
  // (The loop's translation of the posted system key may add a character.)
  EXPECT_TRUE(PumpUntil([&] { return gAppMessages.size() >= 2; }));
  ASSERT_GE(gAppMessages.size(), 2u);
  EXPECT_EQ(gAppMessages[0], WM_CHAR);
  EXPECT_EQ(gAppMessages[1], WM_SYSKEYDOWN);
  // Hidden, the bar is marked hidden and shown again at its place.
  EXPECT_EQ(navWndHide(), 1);
  EXPECT_FALSE(Wyndle::IsWindowVisible(bar_));
  EXPECT_EQ(mwGetVisibility(kMwNavigation), 0);
  EXPECT_EQ(navWndShow(), 1);
  EXPECT_TRUE(Wyndle::IsWindowVisible(bar_));
}

}  // namespace
