// The window manager over real windows of the window layer: the actions of
// mwWindowInfo as one table, applying room layouts (the previous layout's
// place for an empty rectangle, tool windows kept hidden while the layout
// is hidden, the five windows that keep their size, the application window
// fitted to the screen), the resize message in its order, ids outside the
// table, and the board view presets of the user's layout file.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Displays.h"
#include "MacWindows.h"
#include "WinClasses.h"
#include "WinFiles.h"
#include "WinMessages.h"
#include "WinProfile.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "chess_board.h"
#include "display_board.h"
#include "environment.h"
#include "layout_files.h"
#include "frame_test_support.h"
#include "room_record.h"
#include "startup_standins.h"
#include "user_profiles.h"
#include "user_profile.h"
#include "window_manager.h"

namespace {

// The number must equal the one the window manager sends; with another value RecordingProc would
// record nothing and the order tests would find an empty list.
constexpr UINT kAppResized = 0x8102;
constexpr const char* kClass = "WindowManagerTestWindow";

// The resize messages the windows received, as "id:wParam".
std::vector<std::string> gResized;

// Knows which window it serves by the id that Make keeps in the window's extra bytes. Messages
// other than kAppResized go to the default procedure unrecorded, so creating, moving and showing
// windows leaves no trace in gResized.
LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kAppResized) {
    const int id = static_cast<int>(GetWindowLongA(window, 0));
    gResized.push_back(std::to_string(id) + ":" + std::to_string(wParam));
    // The 30 comes back as the wParam of the room window's message, where the resize test looks
    // for it as "1:30".
    return id == kMwNavigation ? 30 : 0;  // the navigation bar answers its height
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// The window manager keeps its layouts and registered windows in state shared by the whole
// process, so it is set up afresh both before and after each test. Tests make windows through Make
// and then compare what the layout table holds (Stored) with where the window really is (Placed).
class WindowManagerTest : public testing::Test {
 protected:
  void SetUp() override {
    // One display of 1280 by 1024; the fitted rectangles of the screen test are worked out from
    // its width.
    displayhost::SetDisplays({{1, CGRectMake(0, 0, 1280, 1024)}});
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = &RecordingProc;
    // Room for the id at offset 0; without extra bytes SetWindowLongA and GetWindowLongA would
    // fail there.
    windowClass.cbWndExtra = 8;
    windowClass.lpszClassName = kClass;
    ASSERT_NE(RegisterClassA(&windowClass), 0);
    mwInitWindowManagement();
    gResized.clear();
  }
  void TearDown() override {
    // The windows go before their class, because a class with living windows cannot be
    // unregistered.
    for (HWND window : windows_) DestroyWindow(window);
    UnregisterClassA(kClass, nullptr);
    mwInitWindowManagement();
    // Left at 1, the flag would keep tool windows hidden in the tests that follow.
    gMacHideFloaters = 0;
  }
  // A top-level window registered under the id.
  HWND Make(int id, RECT place = RECT{10, 10, 110, 90}) {
    // The place is given by its edges but created by width and height: the default {10, 10, 110,
    // 90} makes a window of 100 by 80. WS_OVERLAPPED has no visible bit, so a window starts hidden
    // until a show action or a layout shows it.
    HWND window = CreateWindowExA(0, kClass, "", WS_OVERLAPPED, static_cast<int>(place.left),
                                  static_cast<int>(place.top), static_cast<int>(place.right - place.left),
                                  static_cast<int>(place.bottom - place.top), nullptr, nullptr, nullptr, nullptr);
    SetWindowLongA(window, 0, id);
    mwWindowInfo(kMwRegister, id, reinterpret_cast<LONG_PTR>(window));
    windows_.push_back(window);
    return window;
  }
  // The layout must be 0 to 7: mwGetRoomLayout answers null outside the table, and the pointer is
  // used here unchecked.
  static RECT Stored(int layout, int id) { return mwGetRoomLayout(layout)->windows[id].rect; }
  static RECT Placed(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
  }

  frametest::AppFolder folder_;
  std::vector<HWND> windows_;
};

bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(WindowManagerTest, TheActionsOfWindowInfo) {
  HWND tool = Make(7);
  // Left, top, width and height, not edges: kMwSetRect stores 20 + 200 = 220 as the right and 30 +
  // 100 = 130 as the bottom.
  const int place[4] = {20, 30, 200, 100};
  RECT out{};
  // Neither 0 nor 1, so that the 0 read later can only have been written by kMwGetVisibleFlag.
  int visible = -1;
  // Position and size again: 5 + 50 and 6 + 60 give the stored {5, 6, 55, 66}.
  WINDOWPOS moved{tool, nullptr, 5, 6, 50, 60, 0};
  struct Case {
    const char* name;
    int action;
    LONG_PTR param;
    bool shown;         // the window is shown afterwards
    int visibleFlag;    // the layout's visible flag afterwards
    int hiddenFlag;     // its hidden-for-a-while flag afterwards
  };
  // The rows run on one window, each starting from the state the row before left, so their order
  // matters. Hiding for a while keeps the visible flag at 1 and sets only the second flag, which
  // is what lets "show again" bring the window back; after a toggle has hidden it both flags are 0
  // and the same action does nothing.
  const Case cases[] = {
      {"show", kMwShow, kMwShowShow, true, 1, 0},
      {"hide a while", kMwShow, kMwShowHideAWhile, false, 1, 1},
      {"hide a while again keeps it hidden", kMwShow, kMwShowHideAWhile, false, 1, 1},
      {"show again", kMwShow, kMwShowAgain, true, 1, 0},
      {"toggle hides", kMwShow, kMwShowToggle, false, 0, 0},
      {"show again does nothing when not hidden", kMwShow, kMwShowAgain, false, 0, 0},
      {"toggle shows", kMwShow, kMwShowToggle, true, 1, 0},
      {"an unknown show value", kMwShow, 3, true, 1, 0},
      {"hide", kMwShow, kMwShowHide, false, 0, 0},
  };
  for (const Case& c : cases) {
    // The answer is 1 for an unknown show value too; it tells that the action was known, not that
    // something changed.
    EXPECT_EQ(mwWindowInfo(c.action, 7, c.param), 1) << c.name;
    EXPECT_EQ(Wyndle::IsWindowVisible(tool) != FALSE, c.shown) << c.name;
    EXPECT_EQ(mwGetRoomLayout(0)->windows[7].visible, c.visibleFlag) << c.name;
    EXPECT_EQ(mwGetRoomLayout(0)->windows[7].temporarilyHidden, c.hiddenFlag) << c.name;
  }

  EXPECT_EQ(mwWindowInfo(kMwSetRect, 7, reinterpret_cast<LONG_PTR>(place)), 1);
  EXPECT_TRUE(Same(Stored(0, 7), RECT{20, 30, 220, 130}));
  EXPECT_EQ(mwWindowInfo(kMwGetRect, 7, reinterpret_cast<LONG_PTR>(&out)), 1);
  EXPECT_TRUE(Same(out, RECT{20, 30, 220, 130}));
  EXPECT_EQ(mwWindowInfo(kMwStorePosition, 7, reinterpret_cast<LONG_PTR>(&moved)), 1);
  EXPECT_TRUE(Same(Stored(0, 7), RECT{5, 6, 55, 66}));
  EXPECT_TRUE(Same(Stored(3, 7), RECT{})) << "a tool window's place goes into the current layout only";
  EXPECT_EQ(mwWindowInfo(kMwStorePosition, 7, 0), 1);
  EXPECT_TRUE(Same(Stored(0, 7), Placed(tool))) << "null: the window's own rectangle";
  EXPECT_EQ(mwWindowInfo(kMwDisable, 7, 0), 1);
  EXPECT_FALSE(IsWindowEnabled(tool));
  EXPECT_EQ(mwWindowInfo(kMwEnable, 7, 0), 1);
  EXPECT_TRUE(IsWindowEnabled(tool));
  EXPECT_EQ(mwWindowInfo(kMwGetVisibleFlag, 7, reinterpret_cast<LONG_PTR>(&visible)), 1);
  EXPECT_EQ(visible, 0);
  EXPECT_EQ(mwWindowInfo(kMwGetVisibleFlag, 7, 0), 1) << "a null pointer is skipped";

  // Replacing: the old window is hidden, the new one registered.
  mwWindowInfo(kMwShow, 7, kMwShowShow);
  // Make registers the window under 8 as well, so after the replacement the same handle stands
  // under both ids.
  HWND other = Make(8);
  EXPECT_EQ(mwWindowInfo(kMwReplace, 7, reinterpret_cast<LONG_PTR>(other)), 1);
  EXPECT_FALSE(Wyndle::IsWindowVisible(tool));
  EXPECT_EQ(mwGetWindow(7), other);
  EXPECT_EQ(mwWindowInfo(kMwReplace, 7, 0), 1);
  EXPECT_EQ(mwGetWindow(7), other) << "null replaces nothing";
  EXPECT_EQ(mwWindowInfo(kMwUnregister, 7, 0), 1);
  EXPECT_EQ(mwGetWindow(7), nullptr);
  EXPECT_EQ(mwWindowInfo(kMwShow, 7, kMwShowShow), 1) << "no window: nothing, yet 1";
  EXPECT_EQ(mwWindowInfo(11, 7, 0), 0) << "an unknown action";
}

TEST_F(WindowManagerTest, IdsOutsideTheTableAnswerNothing) {
  // 31 is the first id past the table's end, and the last value is next to the smallest int, where
  // careless arithmetic on the id would overflow.
  for (int id : {-1, 31, 1000, -2147483647}) {
    EXPECT_EQ(mwWindowInfo(kMwRegister, id, 1234), 0) << id;
    EXPECT_EQ(mwGetWindow(id), nullptr) << id;
    EXPECT_EQ(mwGetVisibility(id), 0) << id;
  }
  for (int layout : {-1, 8, 9999}) {
    EXPECT_EQ(mwGetRoomLayout(layout), nullptr);
    EXPECT_EQ(mwSetRoomLayout(layout, mwGetRoomLayout(0), 1), 0);
    EXPECT_EQ(mwGetTempHiddenStatus(layout), 0);
    // The setter answers 1 even for a layout outside the table, while the getter answers 0.
    EXPECT_EQ(mwSetTempHiddenStatus(layout, 1), 1);
  }
  // For a valid number the answer is the layout that was current before; a number outside the
  // table is handed back and the current layout stays.
  EXPECT_EQ(mwApplyRoomLayout(8), 8) << "nothing changes";
  EXPECT_EQ(mwGetCurrentLayout(), 0);
  EXPECT_EQ(mwSetRoomLayout(2, nullptr, 1), 0);
}

TEST_F(WindowManagerTest, VisibilityIsTheVisibleFlagUnlessHiddenForAWhile) {
  Make(6);
  // No application window is registered here, so the answer comes from the layout's flag and not
  // from a window.
  EXPECT_EQ(mwGetVisibility(0), 1) << "the application window belongs shown in layout 0";
  mwWindowInfo(kMwShow, 6, kMwShowShow);
  EXPECT_EQ(mwGetVisibility(6), 1);
  mwWindowInfo(kMwShow, 6, kMwShowHideAWhile);
  EXPECT_EQ(mwGetVisibility(6), 0);
  EXPECT_EQ(mwGetRoomLayout(0)->windows[6].visible, 1);
}

TEST_F(WindowManagerTest, ApplyingALayoutPlacesEveryManagedWindow) {
  HWND application = Make(kMwApplication, RECT{0, 0, 900, 700});
  HWND navigation = Make(kMwNavigation);
  HWND moveList = Make(6);
  HWND visualThinking = Make(9, RECT{0, 0, 150, 120});
  // Neither layout 1 nor layout 0 has a rectangle for this id, so there is no earlier place to
  // fall back on.
  HWND unplaced = Make(13, RECT{33, 44, 133, 144});
  RoomLayout game{};
  game.windows[kMwApplication].rect = RECT{50, 40, 1050, 840};
  game.windows[kMwNavigation] = WindowLayoutRecord{RECT{0, 0, 1000, 30}, 1, 0};
  game.windows[6] = WindowLayoutRecord{RECT{700, 100, 900, 500}, 1, 0};
  // The record offers 600 by 600, of which window 9 takes only the left and top edges.
  game.windows[9] = WindowLayoutRecord{RECT{300, 300, 900, 900}, 1, 0};
  mwSetRoomLayout(1, &game, 0);
  // Everything but the move list is left zero: empty rectangles and cleared visible flags.
  RoomLayout lobby{};
  lobby.windows[6] = WindowLayoutRecord{RECT{1, 2, 101, 102}, 0, 0};
  mwSetRoomLayout(0, &lobby, 0);

  EXPECT_EQ(mwApplyRoomLayout(1), 0);
  EXPECT_EQ(mwGetCurrentLayout(), 1);
  EXPECT_TRUE(Same(Placed(application), RECT{50, 40, 1050, 840}));
  EXPECT_TRUE(Wyndle::IsWindowVisible(navigation));
  EXPECT_TRUE(Same(Placed(moveList), RECT{700, 100, 900, 500}));
  EXPECT_TRUE(Wyndle::IsWindowVisible(moveList));
  const RECT thinking = Placed(visualThinking);
  EXPECT_EQ(thinking.left, 300);
  EXPECT_EQ(thinking.right - thinking.left, 150) << "window 9 keeps its size";
  EXPECT_TRUE(Same(Placed(unplaced), RECT{33, 44, 133, 144})) << "no place anywhere: not moved";

  // Back to the lobby: its empty application rectangle takes the game
  // room's; the move list goes to its lobby place, hidden there.
  EXPECT_EQ(mwApplyRoomLayout(0), 1);
  EXPECT_TRUE(Same(Stored(0, kMwApplication), RECT{50, 40, 1050, 840}));
  EXPECT_TRUE(Same(Placed(moveList), RECT{1, 2, 101, 102}));
  EXPECT_FALSE(Wyndle::IsWindowVisible(moveList));
  EXPECT_FALSE(Wyndle::IsWindowVisible(navigation)) << "not visible in the lobby's layout";
}

TEST_F(WindowManagerTest, AnEmptyRectangleTakesThePreviousLayoutsPlace) {
  Make(kMwApplication, RECT{0, 0, 800, 600});
  HWND coach = Make(16);
  RoomLayout first{};
  first.windows[16] = WindowLayoutRecord{RECT{400, 300, 600, 500}, 1, 0};
  mwSetRoomLayout(2, &first, 1);
  // Layout 2 has to be applied, not just stored, since the fallback reads the layout that was
  // current before the switch.
  mwApplyRoomLayout(2);
  RoomLayout second{};
  // Visible, but with an empty rectangle, the case that calls for the fallback.
  second.windows[16].visible = 1;
  mwSetRoomLayout(3, &second, 0);
  mwApplyRoomLayout(3);
  EXPECT_TRUE(Same(Placed(coach), RECT{400, 300, 600, 500}));
  EXPECT_TRUE(Same(Stored(3, 16), RECT{400, 300, 600, 500})) << "the place is kept in the new layout";
}

TEST_F(WindowManagerTest, HiddenLayoutsKeepToolWindowsHidden) {
  Make(kMwApplication, RECT{0, 0, 800, 600});
  HWND navigation = Make(kMwNavigation);
  HWND coach = Make(16);
  RoomLayout layout{};
  layout.toolWindowsHidden = 1;
  layout.windows[kMwNavigation] = WindowLayoutRecord{RECT{0, 0, 800, 30}, 1, 0};
  layout.windows[16] = WindowLayoutRecord{RECT{400, 300, 600, 500}, 1, 0};
  mwSetRoomLayout(4, &layout, 0);
  mwApplyRoomLayout(4);
  EXPECT_FALSE(Wyndle::IsWindowVisible(coach));
  EXPECT_TRUE(Wyndle::IsWindowVisible(navigation)) << "the navigation bar follows its own flag";
  // The floaters' flag of the room switch hides them as well.
  mwSetTempHiddenStatus(4, 0);
  // The layout's own flag is now clear, so what keeps the coach hidden is this one alone.
  gMacHideFloaters = 1;
  mwApplyRoomLayout(4);
  EXPECT_FALSE(Wyndle::IsWindowVisible(coach));
  gMacHideFloaters = 0;
  // The layout is applied again after the flag is cleared, and this pass shows the window.
  mwApplyRoomLayout(4);
  EXPECT_TRUE(Wyndle::IsWindowVisible(coach));
}

TEST_F(WindowManagerTest, FiveToolWindowsKeepTheirSize) {
  Make(kMwApplication, RECT{0, 0, 800, 600});
  RoomLayout layout{};
  for (int id = kMwFirstTool; id <= kMwLastTool; ++id) {
    Make(id, RECT{0, 0, 77, 66});
    // Each id gets its own left and top edge, so a window placed from another's record would be
    // noticed.
    layout.windows[id] = WindowLayoutRecord{RECT{id, id, id + 200, id + 100}, 1, 0};
  }
  mwSetRoomLayout(5, &layout, 0);
  mwApplyRoomLayout(5);
  for (int id = kMwFirstTool; id <= kMwLastTool; ++id) {
    const RECT placed = Placed(mwGetWindow(id));
    // These are moved but not resized: window 9 lands at left 9 with its width of 77, while window
    // 11 lands at 11 with the record's 200.
    const bool keeps = id == 9 || id == 10 || id == 15 || id == 22 || id == 23;
    EXPECT_EQ(placed.left, id) << id;
    EXPECT_EQ(placed.right - placed.left, keeps ? 77 : 200) << id;
  }
}

TEST_F(WindowManagerTest, TheApplicationWindowIsFittedToTheScreen) {
  HWND application = Make(kMwApplication, RECT{0, 0, 800, 600});
  Rect bounds{};
  // The bottom edge is asked of the system because the menu bar and the Dock take their share of
  // the display, so it is not simply 1024.
  ASSERT_EQ(GetAvailableWindowPositioningBounds(GetMainDevice(), &bounds), noErr);
  const LONG bottom = bounds.bottom;
  // An oversized window is cut to the screen's width with its left edge kept: 100 to 3000 is 2900
  // wide, becomes 1280, and so ends at 1380. A bottom edge below the screen is cut off. A window
  // wholly beside the screen keeps its size and moves to left 0, so 5000 to 5800 becomes 0 to 800;
  // one wholly below moves up to the top of the available area.
  const struct {
    RECT stored;
    RECT fitted;
  } cases[] = {
      {{100, 100, 3000, 2000}, {100, 100, 1380, bottom}},  // wider and taller than the screen
      {{0, 500, 900, 1400}, {0, 500, 900, bottom}},         // its bottom below the screen
      {{20, 30, 820, 630}, {20, 30, 820, 630}},             // fits
      {{5000, 40, 5800, 640}, {0, 40, 800, 640}},           // wholly beside the screen
      {{-900, 40, -100, 640}, {0, 40, 800, 640}},
      {{30, 3000, 830, 3600}, {30, bounds.top, 830, bounds.top + 600}},  // wholly below
  };
  for (const auto& c : cases) {
    RoomLayout layout{};
    layout.windows[kMwApplication] = WindowLayoutRecord{c.stored, 1, 0};
    mwSetRoomLayout(6, &layout, 0);
    // From the second row on, layout 6 is already the current one; applying it again must still
    // fit and place the window.
    mwApplyRoomLayout(6);
    // The fitted rectangle is written back into the layout, so table and window agree afterwards.
    EXPECT_TRUE(Same(Stored(6, kMwApplication), c.fitted)) << c.stored.right;
    EXPECT_TRUE(Same(Placed(application), c.fitted)) << c.stored.right;
  }
}

TEST_F(WindowManagerTest, TheResizeMessageGoesToNavigationRoomAndStatusInOrder) {
  Make(kMwApplication, RECT{0, 0, 800, 600});
  Make(kMwRoom);
  Make(kMwNavigation);
  // Neither SWP_NOSIZE nor SWP_NOMOVE is set, so this counts as a resize, with edges 10 + 640 =
  // 650 and 20 + 480 = 500.
  const WINDOWPOS moved{mwGetWindow(kMwApplication), nullptr, 10, 20, 640, 480, SWP_NOZORDER};
  EXPECT_EQ(mwAppPosChange(&moved), 1);
  // The bar has to be asked first, since its answer of 30 travels in the room window's message.
  // The application window is registered too but gets no such message.
  EXPECT_EQ(gResized, (std::vector<std::string>{"2:0", "1:30"})) << "the room window gets the bar's answer";
  // The application window's place goes into every layout, unlike a tool window's, so changing
  // rooms does not move it.
  for (int layout = 0; layout < kLayoutCount; ++layout) {
    EXPECT_TRUE(Same(Stored(layout, kMwApplication), RECT{10, 20, 650, 500})) << layout;
  }
  gResized.clear();
  // Still carries the size: the stored edges become 30 + 640 = 670 and 40 + 480 = 520.
  const WINDOWPOS onlyMoved{mwGetWindow(kMwApplication), nullptr, 30, 40, 640, 480, SWP_NOZORDER | SWP_NOSIZE};
  mwAppPosChange(&onlyMoved);
  EXPECT_TRUE(gResized.empty()) << "a move alone resizes nothing";
  EXPECT_TRUE(Same(Stored(7, kMwApplication), RECT{30, 40, 670, 520}));
}

TEST_F(WindowManagerTest, NotifyingReachesTheWindowsFromTheBoardOn) {
  Make(kMwApplication);
  Make(kMwBoard);
  Make(20);
  // The last argument chooses between sending (0) and posting (1). The application window is
  // registered but does not appear among the receivers.
  EXPECT_EQ(mwNotifyWindows(kAppResized, 5, 0, 0), 0) << "sent, and every window answered 0";
  EXPECT_EQ(gResized, (std::vector<std::string>{"4:5", "20:5"}));
  // A posted message waits in the queue and no message loop runs here, so only the answer is
  // checked.
  EXPECT_EQ(mwNotifyWindows(kAppResized, 6, 0, 1), 1) << "posted";
}

// A renderer that keeps the board's view and logs the redraws.
class ViewRenderer : public DisplayBoard {
 public:
  explicit ViewRenderer(ChessBoard* board) : DisplayBoard(board) {}
  static DisplayBoard* Make(ChessBoard* board) { return new ViewRenderer(board); }
  int LoadBoardSet(tag_BOARD*) override { return 1; }
  void LoadPieceSet(tag_PIECE_SET*) override {}
  void SetBoardSize(int size) override { view[0] = size; }
  int GetBoardSize() override { return view[0]; }
  void SetBoardAngle(int angle) override { view[1] = angle; }
  int GetBoardAngle() override { return view[1]; }
  void SetBoardRotation(int rotation) override { view[2] = rotation; }
  int GetBoardRotation() override { return view[2]; }
  void SettingsChanged(unsigned long mask) override { Log().push_back("SettingsChanged " + std::to_string(mask)); }
  void UpdateScreen(HWND, bool) override { Log().push_back("UpdateScreen"); }
  // One log shared by all instances, because the board makes its own renderer and the tests hold
  // no pointer to it. It outlives a test, so SetUp clears it.
  static std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
  }
  // Size, angle and rotation, in the order View lists them. The starting -1 is also the value
  // SaveBoardPreset takes as not reported.
  int view[3] = {-1, -1, -1};
};

// Presets live in the current user's layout file.
class BoardPresetTest : public WindowManagerTest {
 protected:
  // The order counts: the environment before pAppEnv is used, the user before the paths that
  // depend on it, and the maker before the board, so that the board gets a ViewRenderer.
  void SetUp() override {
    WindowManagerTest::SetUp();
    ASSERT_EQ(initAppEnvironment(), 1);
    initUserData();
    _USER_PROFILE user{};
    std::snprintf(user.name, sizeof user.name, "Alice");
    envSetCurrentUser(&user);
    DisplayBoard::RegisterMaker(false, &ViewRenderer::Make);
    board_ = std::make_unique<ChessBoard>(1);
    board_->LoadBoardSet(0);
    room_.board = board_.get();
    // The preset functions take no board; they reach it through the current room.
    pAppEnv->currentRoom = &room_;
    // Each call makes one level only, so the parents come first.
    CreateDirectoryA(envGetDataPath(), nullptr);
    CreateDirectoryA(envGetUsersPath(), nullptr);
    CreateDirectoryA(envGetCurrentUserPath(), nullptr);
    char file[MAX_PATH];
    layoutGetUserLayoutFileName(file);
    file_ = file;
    ViewRenderer::Log().clear();
  }
  void TearDown() override {
    // The room is taken out while the environment still exists and before its board is destroyed,
    // so no pointer to a dead board stays behind.
    pAppEnv->currentRoom = nullptr;
    board_.reset();
    // Without this, boards made by later tests would still get a ViewRenderer.
    DisplayBoard::RegisterMaker(false, nullptr);
    destroyUserData();
    terminateAppEnvironment();
    WindowManagerTest::TearDown();
  }
  std::vector<int> View() const {
    return {board_->GetBoardSize(), board_->GetBoardAngle(), board_->GetBoardRotation()};
  }
  void SetView(int size, int angle, int rotation) {
    board_->SetBoardSize(size);
    board_->SetBoardAngle(angle);
    board_->SetBoardRotation(rotation);
  }
  _ROOM room_{};
  std::unique_ptr<ChessBoard> board_;
  std::string file_;
};

TEST_F(BoardPresetTest, AMissingSectionLoadsTheDefaultsAndALockedPresetIsKept) {
  // No Preset_F4 section has been written yet, so the values come from the defaults.
  LoadBoardPreset(4, true);
  EXPECT_EQ(View(), (std::vector<int>{2720, 0, 0}));
  // 16777215 is 0xFFFFFF, all 24 low bits set; the change is announced before the redraw.
  EXPECT_EQ(ViewRenderer::Log(), (std::vector<std::string>{"SettingsChanged 16777215", "UpdateScreen"}));
  WritePrivateProfileStringA("Preset_F5", "lock", "1", file_.c_str());
  WritePrivateProfileStringA("Preset_F5", "board_size", "1000", file_.c_str());
  SetView(3000, 45, 90);
  SaveBoardPreset(5);
  // The board stands at 3000, yet the file keeps 1000 because the section's lock key is 1.
  EXPECT_EQ(GetPrivateProfileIntA("Preset_F5", "board_size", 0, file_.c_str()), 1000u) << "locked";
  SaveBoardPreset(6);
  EXPECT_EQ(GetPrivateProfileIntA("Preset_F6", "board_angle", 0, file_.c_str()), 45u);
  // Moves the board away from the saved view, so the values expected next can only come from the
  // file.
  SetView(0, 0, 0);
  ViewRenderer::Log().clear();
  LoadBoardPreset(6, false);
  EXPECT_EQ(View(), (std::vector<int>{3000, 45, 90}));
  EXPECT_TRUE(ViewRenderer::Log().empty()) << "no redraw asked";
  // A value the board does not report is not written.
  SetView(-1, 10, -1);
  SaveBoardPreset(7);
  // The default 12345 comes back only if the key is absent, which shows that the -1 was not
  // written.
  EXPECT_EQ(GetPrivateProfileIntA("Preset_F7", "board_size", 12345, file_.c_str()), 12345u);
  EXPECT_EQ(GetPrivateProfileIntA("Preset_F7", "board_angle", 0, file_.c_str()), 10u);
}

TEST_F(BoardPresetTest, WithoutABoardPresetsDoNothing) {
  // Only the room loses the board; board_ itself lives on, so View can still show that the preset
  // calls left it alone.
  room_.board = nullptr;
  LoadBoardPreset(2, true);
  SaveBoardPreset(2);
  EXPECT_TRUE(ViewRenderer::Log().empty());
  EXPECT_EQ(View(), (std::vector<int>{-1, -1, -1}));
}

}  // namespace
