// The application menu on a real display: the check marks kept in line
// with the tool windows and the notation, greyed items toggled, and the
// commands every room shares as one table of effects over a real game in
// the game room; a hint asked in a mated position answered in a game
// message box.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "WinControls.h"
#include "WinMessages.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "app_window.h"
#include "captured_window.h"
#include "display_suites.h"
#include "environment.h"
#include "frame_services.h"
#include "game_list.h"
#include "game_record.h"
#include "main_loop.h"
#include "move_text_reading.h"
#include "menu_commands.h"
#include "on_screen_frame.h"
#include "rooms.h"
#include "startup_standins.h"
#include "user_profiles.h"
#include "teaching_services.h"
#include "user_profile.h"
#include "win32_helpers.h"
#include "window_manager.h"

namespace {

constexpr UINT kFlipBoard = 0x810D;
constexpr const char* kToolClass = "MenuCommandTestTool";

constexpr UINT kGameChanged = 0x8103;
constexpr WPARAM kNotationChanged = 16;

std::vector<UINT> gFlips;
// The games the tool windows were told had their notation changed.
std::vector<LPARAM> gRenotated;

LRESULT CALLBACK ToolProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kFlipBoard) gFlips.push_back(static_cast<UINT>(wParam));
  if (message == kGameChanged && wParam == kNotationChanged) gRenotated.push_back(lParam);
  return DefWindowProcA(window, message, wParam, lParam);
}

// The personalities of the shipped table whose rating lies in the bounds
// (and of the type, when one is given: 129 a grandmaster).
std::set<std::string> ShippedPersonalities(int lowest, int highest, int onlyType = 0) {
  std::ifstream table(QUORVIN_PERSONALITY_TABLE);
  std::set<std::string> names;
  std::string line;
  while (std::getline(table, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string name, type, rating;
    std::getline(fields, name, '\t');
    std::getline(fields, type, '\t');
    std::getline(fields, rating, '\t');
    if (name == "name") continue;
    const int value = std::atoi(rating.c_str());
    if (onlyType != 0 && std::atoi(type.c_str()) != onlyType) continue;
    if (value >= lowest && value <= highest) names.insert(frametest::Latin1(name));
  }
  return names;
}

class MenuCommandTest : public frametest::OnScreenFrame {
 protected:
  void SetUp() override {
    OnScreenFrame::SetUp();
    app_->LinkBuilt("Quorvin/Personnalités");
    ASSERT_EQ(initAppEnvironment(), 1);
    mwInitWindowManagement();
    ASSERT_EQ(registerAppWindow(), 1);
    ASSERT_NE(createAppWindow(), nullptr);
    WNDCLASSA tool{};
    tool.lpfnWndProc = &ToolProc;
    tool.lpszClassName = kToolClass;
    RegisterClassA(&tool);
    gFlips.clear();
  }
  void TearDown() override {
    if (game_ != nullptr) {
      removeGameFromGameList(game_);
      gameDestroy(game_);
    }
    clearGameList();
    destroyUserData();
    for (HWND window : tools_) DestroyWindow(window);
    if (IsWindow(hWndApp)) DestroyWindow(hWndApp);
    MSG leftover{};
    while (PeekMessageA(&leftover, nullptr, 0, 0, PM_REMOVE)) {
    }
    unregisterAppWindow();
    UnregisterClassA(kToolClass, nullptr);
    hWndApp = appWindow_;
    nGameExecState = 0;
    mwInitWindowManagement();
    terminateAppEnvironment();
    OnScreenFrame::TearDown();
  }
  HWND Tool(int id) {
    HWND window = CreateWindowExA(0, kToolClass, "", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    mwWindowInfo(kMwRegister, id, reinterpret_cast<LONG_PTR>(window));
    tools_.push_back(window);
    return window;
  }
  static bool Checked(UINT id) { return (getMenuItemState(hWndApp, id) & 8) != 0; }
  static bool Called(const std::string& call) {
    return std::find(standinCalls().begin(), standinCalls().end(), call) != standinCalls().end();
  }
  static std::string LastCallStarting(const std::string& prefix) {
    for (auto it = standinCalls().rbegin(); it != standinCalls().rend(); ++it)
      if (it->rfind(prefix, 0) == 0) return *it;
    return "";
  }
  // The players of the game room's new game, "WHITE - BLACK"; the new game
  // becomes the test's current one.
  std::string SeatedInGameRoom() {
    game_ = getGameInRoom(roomid::kGame);
    setCurrentGame(game_);
    return game_ == nullptr ? "" : std::string(game_->white.name) + " - " + game_->black.name;
  }
  // A game from the position (null: the initial one), made current.
  tag_GAME* StartGame(int whiteType, int blackType, const Board88Type* position = nullptr, std::uint8_t side = 0x10) {
    tag_PLAYER white{}, black{};
    std::snprintf(white.name, sizeof white.name, "Alice");
    std::snprintf(black.name, sizeof black.name, "Bob");
    white.type = whiteType;
    black.type = blackType;
    black.role = 1;
    white.clockType = black.clockType = 7;  // no clock
    game_ = gameCreate(0x100, nullptr, &white, &black, nullptr, position, nullptr, side, 1, 0);
    addGameToGameList(game_, roomid::kGame);
    setCurrentGame(game_);
    return game_;
  }
  void LogIn(const char* name, int rating) {
    if (envGetCurrentUser() == nullptr) initUserData();
    _USER_PROFILE user{};
    std::snprintf(user.name, sizeof user.name, "%s", name);
    user.rating = rating;
    envSetCurrentUser(&user);
  }
  // The text of the next game message box, read once it shows; then its
  // OK button is clicked.
  void ReadAndCloseTheNextBox(std::string& shown) {
    WhileInsideTheLoop([this, &shown] {
      const HWND box = frametest::ModalBox();
      if (box == nullptr) return false;
      shown = frametest::TextOf(GetDlgItem(box, 301));
      Click(GetDlgItem(box, 1));
      return true;
    });
  }
  tag_GAME* game_ = nullptr;
  std::vector<HWND> tools_;
};

TEST_F(MenuCommandTest, SyncChecksTheNotationAndTheVisibleToolWindowsOnly) {
  envSetNotation(3, 0);
  Tool(6);
  mwWindowInfo(kMwShow, 6, kMwShowShow);
  Tool(7);
  setMenuItemCheck(hWndApp, 40037);  // drifted: the window is hidden
  syncWindowMenuChecks();
  for (UINT id = 40153; id <= 40158; ++id) EXPECT_EQ(Checked(id), id == 40156) << id;
  EXPECT_TRUE(Checked(40088)) << "the move list is visible";
  EXPECT_FALSE(Checked(40037)) << "a drifted mark is repaired";
  EXPECT_FALSE(Checked(40035)) << "no coach window";
}

TEST_F(MenuCommandTest, AGreyedItemToggledEndsCheckedAndEnabled) {
  ASSERT_NE(enableMenuItem(hWndApp, 40034, FALSE), 0);
  EXPECT_EQ(getMenuItemState(hWndApp, 40034) & 3, 3);
  EXPECT_EQ(toggleMenuItemCheck(hWndApp, 40034), 1);
  EXPECT_EQ(getMenuItemState(hWndApp, 40034), 8);
  EXPECT_EQ(toggleMenuItemCheck(hWndApp, 40034), 0);
  EXPECT_EQ(getMenuItemState(hWndApp, 40034), 0);
  EXPECT_EQ(getMenuItemState(hWndApp, 65000), -1) << "no such item";
  EXPECT_EQ(toggleMenuItemCheck(hWndApp, 65000), 0);
}

TEST_F(MenuCommandTest, TheCommandTableOverARealGame) {
  EXPECT_EQ(genericMenuHandler(hWndApp, 40023, 0), 0) << "not a command of the table";
  EXPECT_EQ(genericMenuHandler(hWndApp, 40002, 0), 1) << "handled without a game, doing nothing";
  tag_GAME* game = StartGame(0, 0);
  Tool(kMwBoard);
  Tool(7);

  // 11 turns the board: 0x810D (1) posted to the managed windows.
  EXPECT_EQ(genericMenuHandler(hWndApp, 11, 0), 1);
  PumpFor(std::chrono::milliseconds(20));
  EXPECT_EQ(gFlips, (std::vector<UINT>{1, 1})) << "the board and the captured pieces";
  // Notation: the setting and the checks follow, and the windows (the
  // move list among them) are told to write the game's moves again.
  for (UINT id = 40153; id <= 40158; ++id) {
    gRenotated.clear();
    EXPECT_EQ(genericMenuHandler(hWndApp, id, 0), 1);
    EXPECT_EQ(envGetNotation(), static_cast<int>(id - 40153));
    for (UINT other = 40153; other <= 40158; ++other) EXPECT_EQ(Checked(other), other == id) << id;
    PumpFor(std::chrono::milliseconds(20));
    EXPECT_EQ(gRenotated, (std::vector<LPARAM>{reinterpret_cast<LPARAM>(game), reinterpret_cast<LPARAM>(game)})) << id;
  }
  // Take back at the start: refused, said in pane 0.
  EXPECT_EQ(genericMenuHandler(hWndApp, 40018, 0), 1);
  EXPECT_EQ(StatusPaneText(hWndApp, 0), getStringResource(232));
  // A tool window toggles and its mark follows.
  EXPECT_EQ(genericMenuHandler(hWndApp, 40037, 0), 1);
  EXPECT_EQ(mwGetVisibility(7), 1);
  EXPECT_TRUE(Checked(40037));
  EXPECT_EQ(genericMenuHandler(hWndApp, 40037, 0), 1);
  EXPECT_EQ(mwGetVisibility(7), 0);
  EXPECT_FALSE(Checked(40037));
  // Blunder alert flips its setting and its mark.
  const int alert = envGetBlunderAlertStatus();
  EXPECT_EQ(genericMenuHandler(hWndApp, 40180, 0), 1);
  EXPECT_NE(envGetBlunderAlertStatus(), alert);
  EXPECT_EQ(Checked(40180), envGetBlunderAlertStatus() != 0);
  // Switch sides exchanges the players and turns the board.
  gFlips.clear();
  EXPECT_EQ(genericMenuHandler(hWndApp, 40031, 0), 1);
  PumpFor(std::chrono::milliseconds(20));
  EXPECT_STREQ(game->white.name, "Bob");
  EXPECT_STREQ(game->black.name, "Alice");
  EXPECT_EQ(gFlips, (std::vector<UINT>{1, 1}));
}

// The captured-pieces window shown by its menu item and closed by its
// close box's command: hidden, not destroyed, and the item's check mark
// gone.
TEST_F(MenuCommandTest, TheCapturedWindowsCloseBoxUnchecksItsItem) {
  InitCommonControls();  // the dialog class, as the program's start registers it
  ASSERT_EQ(capturedCreate(hWndApp, hInstApp), 0);
  const HWND captured = mwGetWindow(toolwindow::kMwCaptured);
  ASSERT_NE(captured, nullptr);
  tools_.push_back(captured);
  SetWindowPos(captured, nullptr, 300, 200, 260, 160, SWP_NOZORDER);
  EXPECT_EQ(genericMenuHandler(hWndApp, kCapturedMenuItem, 0), 1);
  ASSERT_TRUE(PumpUntil([captured] { return Wyndle::IsWindowVisible(captured) != 0; }));
  EXPECT_TRUE(Checked(kCapturedMenuItem));
  // The close box's command, as the window system posts it.
  PostMessageA(captured, WM_SYSCOMMAND, SC_CLOSE, 0);
  ASSERT_TRUE(PumpUntil([captured] { return Wyndle::IsWindowVisible(captured) == 0; })) << "the close box hides it";
  EXPECT_FALSE(Checked(kCapturedMenuItem));
  EXPECT_EQ(mwGetVisibility(toolwindow::kMwCaptured), 0);
  EXPECT_TRUE(IsWindow(captured)) << "hidden, not destroyed";
}

TEST_F(MenuCommandTest, AHintInAMatedPositionExplainsItAndStartsNoEngine) {
  // Fool's mate: White to move, mated.
  Board88Type board{};
  std::uint8_t side = 0;
  int moveNumber = 1;
  ASSERT_EQ(eForsytheToBoard("rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", board, side, moveNumber), 0);
  tag_GAME* game = StartGame(0, 0, &board, side);
  std::string shown;
  ReadAndCloseTheNextBox(shown);
  EXPECT_EQ(genericMenuHandler(hWndApp, 40026, 0), 1);
  EXPECT_EQ(shown, getStringResource(203));
  EXPECT_EQ(game->white.engine, nullptr);
  EXPECT_EQ(game->black.engine, nullptr);
  EXPECT_EQ(game->third.engine, nullptr) << "no mentor engine started";
}

TEST_F(MenuCommandTest, ARandomOpponentIsSeatedByRatingAndByCoin) {
  installFrameServices();  // the personalities folder of the environment
  ASSERT_TRUE(registerRoomWindow());
  ASSERT_EQ(initRoomData(), 1);
  ASSERT_NE(createRoomWindow(), nullptr);
  ASSERT_NE(selectRoom(roomid::kGame), 0);
  ASSERT_EQ(roomGetMode(), roomid::kGame);
  // The test's game in place of the room's own.
  if (tag_GAME* own = getGameInRoom(roomid::kGame)) {
    removeGameFromGameList(own);
    gameDestroy(own);
  }
  StartGame(0, 1);
  LogIn("Zoe", 2600);
  const std::set<std::string> strong = ShippedPersonalities(2300, 2700);
  for (int draw = 0; draw < 5; ++draw) {
    EXPECT_EQ(genericMenuHandler(hWndApp, 40183, 0), 1);
    const std::string seated = SeatedInGameRoom();
    const std::string prefix = "Zoe - ";
    ASSERT_EQ(seated.rfind(prefix, 0), 0u) << seated;
    EXPECT_EQ(strong.count(seated.substr(prefix.size())), 1u) << seated;
  }
  // Two humans: the computer side by a coin toss, the other side the user.
  setCurrentGame(game_);
  game_->white.type = game_->black.type = 0;
  LogIn("Zoe", 1500);
  const std::set<std::string> weak = ShippedPersonalities(1100, 1500);
  std::set<bool> userWhite;
  for (int draw = 0; draw < 12; ++draw) {
    game_->white.type = game_->black.type = 0;
    EXPECT_EQ(genericMenuHandler(hWndApp, 40187, 0), 1);
    const std::string seated = SeatedInGameRoom();
    const std::size_t dash = seated.find(" - ");
    const std::string white = seated.substr(0, dash), black = seated.substr(dash + 3);
    const bool whiteIsUser = white == "Zoe";
    userWhite.insert(whiteIsUser);
    EXPECT_EQ(weak.count(whiteIsUser ? black : white), 1u) << seated;
  }
  EXPECT_EQ(userWhite.size(), 2u) << "the coin falls both ways";
  // The other commands of the table: a grandmaster, then four bands of
  // ratings; the user keeps white.
  game_->white.type = 0;
  std::snprintf(game_->white.name, sizeof game_->white.name, "Zoe");
  game_->black.type = 1;
  const struct {
    UINT id;
    std::set<std::string> allowed;
  } bands[] = {
      {40184, ShippedPersonalities(0, 4000, 129)}, {40185, ShippedPersonalities(1900, 2300)},
      {40186, ShippedPersonalities(1500, 1900)},   {40188, ShippedPersonalities(800, 1100)},
  };
  for (const auto& band : bands) {
    ASSERT_FALSE(band.allowed.empty()) << band.id;
    for (int draw = 0; draw < 3; ++draw) {
      setCurrentGame(game_);
      EXPECT_EQ(genericMenuHandler(hWndApp, band.id, 0), 1);
      const std::string seated = SeatedInGameRoom();
      const std::string prefix = "Zoe - ";
      ASSERT_EQ(seated.rfind(prefix, 0), 0u) << band.id << " " << seated;
      EXPECT_EQ(band.allowed.count(seated.substr(prefix.size())), 1u) << band.id << " " << seated;
    }
  }
  destroyAllRoomData();
  unregisterRoomWindow();
}

// Command 40040: the text of data resource 850 in a box, whether the text
// ends with a terminator or the resource simply ends.
TEST_F(MenuCommandTest, TheTipShowsItsDataResourceWithOrWithoutATerminator) {
  app_->Link(QUORVIN_TIP_MODULE, "tip_unterminated.dll");
  const HMODULE unterminated = LoadLibraryA("tip_unterminated.dll");
  ASSERT_NE(unterminated, nullptr);
  const HINSTANCE application = hInstApp;
  const struct {
    HINSTANCE module;
    std::string expected;
  } cases[] = {
      {application, frametest::Latin1("Astuce : cliquez avec le bouton droit sur l'échiquier pour ouvrir son menu.")},
      {unterminated, "Astuce sans fin"},
  };
  for (const auto& c : cases) {
    hInstApp = c.module;
    std::string shown;
    ReadAndCloseTheNextBox(shown);
    EXPECT_EQ(genericMenuHandler(hWndApp, 40040, 0), 1);
    EXPECT_EQ(shown, c.expected);
  }
  hInstApp = application;
  FreeLibrary(unterminated);
}
}  // namespace
