// The application window's status bar as the rooms and the game drive it:
// the lobby's single pane and the other rooms' three, pane texts, and the
// progress bar in the second pane.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "Displays.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "WindowSystem.h"
#include "app_window.h"
#include "cmenu.h"
#include "cwframe.h"
#include "environment.h"
#include "frame_test_support.h"
#include "gui_setup.h"
#include "room_record.h"
#include "rooms.h"
#include "status_bar.h"
#include "status_panes.h"
#include "win_main.h"
#include "window_manager.h"

namespace {

// Drives the pane functions of the status bar against a real application window and checks the
// layout, the texts and the progress bar by reading the bar back. The fixture sets up the
// libraries, the window manager and the GUI before the window, then keeps the window's frame data
// so that tests can look at the part records directly. Show picks the room that the layout depends
// on, and the tests size the panes before they look at single ones.
class StatusPaneTest : public testing::Test {
 protected:
  void SetUp() override {
    displayhost::SetDisplays({{1, CGRectMake(0, 0, 1280, 1024)}});
    folder_.LinkBuilt("GUIResourceFR.dll");
    ASSERT_EQ(initAppEnvironment(), 1);
    ASSERT_NE(CustomWindowsLibraryInit(nullptr), 0);
    ASSERT_TRUE(cmMenuLibraryInit(nullptr));
    mwInitWindowManagement();
    ASSERT_NE(initGUI(), nullptr);
    ASSERT_EQ(registerAppWindow(), 1);
    ASSERT_NE(createAppWindow(), nullptr);
    frame_ = cwFrameData(hWndApp);
    ASSERT_NE(frame_, nullptr);
    ASSERT_NE(frame_->statusBar, nullptr);
  }
  void TearDown() override {
    // room_ belongs to the fixture, so the environment must let go of it before the fixture is
    // destroyed, and while pAppEnv is still there to be written.
    pAppEnv->currentRoom = nullptr;
    DestroyWindow(hWndApp);
    unregisterAppWindow();
    shutdownGUI(hInstApp);
    cmMenuLibraryDestroy(nullptr);
    UnregisterClassA(kCwDialogClassName, nullptr);
    mwInitWindowManagement();
    terminateAppEnvironment();
  }
  void Show(int roomId) {
    room_.id = roomId;
    pAppEnv->currentRoom = &room_;
  }
  std::vector<int> Edges() const {
    std::array<int, kStatusMaxParts> edges{};
    // The reply is the number of parts; only that many edges are kept, so the unused zeros of the
    // array stay out of the comparisons.
    const auto count = SendMessageA(hWndApp, kCwStatusGetParts, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
    return {edges.begin(), edges.begin() + count};
  }
  static std::string Text(int pane) {
    // The question mark tells a request nobody answered from an empty pane, which reads back as an
    // empty string.
    char text[kStatusTextSize] = "?";
    SendMessageA(hWndApp, kCwStatusGetText, static_cast<WPARAM>(pane), reinterpret_cast<LPARAM>(text));
    return text;
  }
  const tag_STATUSPART& Part(int pane) const { return *frame_->statusBar->parts[pane]; }

  frametest::AppFolder folder_;
  tag_CWDATA* frame_ = nullptr;
  _ROOM room_{};
};

TEST_F(StatusPaneTest, TheLobbyHasOnePaneAndEveryOtherRoomThree) {
  struct Case {
    int room;
    std::vector<int> percents;
  };
  // The lobby returns after a three-pane room, so the count has to shrink as well as grow. At
  // width 1000 room 1 has its edges 600, 800 and 990 from the bar's left.
  const std::vector<Case> cases = {
      {roomid::kLobby, {99}}, {1, {60, 80, 99}}, {roomid::kLobby, {99}}, {7, {60, 80, 99}}};
  constexpr int kWidth = 1000;
  for (const Case& c : cases) {
    Show(c.room);
    statSetPaneSizes(hWndApp, kWidth);
    std::vector<int> expected;
    for (int percent : c.percents) expected.push_back(frame_->statusBar->rect.left + kWidth * percent / 100);
    EXPECT_EQ(Edges(), expected) << "room " << c.room;
  }
}

TEST_F(StatusPaneTest, ARoomSwitchSizesThePanesForTheBarsWidth) {
  // The bar is 600 wide from x = 4, so 60, 80 and 99 percent lie 360, 480 and 594 from its left
  // edge.
  const RECT bar{4, 500, 604, 516};
  status_Size(frame_->statusBar, &bar);
  Show(roomid::kLobby);
  statRefreshPaneSizes();
  EXPECT_EQ(Edges(), std::vector<int>{4 + 594});
  Show(1);
  statRefreshPaneSizes();
  EXPECT_EQ(Edges(), (std::vector<int>{4 + 360, 4 + 480, 4 + 594}));
}

TEST_F(StatusPaneTest, WithoutARoomShownThePanesAreTheRoomsThree) {
  statSetPaneSizes(hWndApp, 500);
  EXPECT_EQ(Edges().size(), 3u);
}

TEST_F(StatusPaneTest, TextsReachTheirPanesAndClearingEmptiesThem) {
  Show(1);
  statSetPaneSizes(hWndApp, 800);
  statSetPaneText(0, "Partie nulle");
  statSetPaneText(2, "Analyse");
  EXPECT_EQ(Text(0), "Partie nulle");
  EXPECT_EQ(Text(1), "");
  EXPECT_EQ(Text(2), "Analyse");
  statClearPane(2);
  EXPECT_EQ(Text(0), "Partie nulle");
  EXPECT_EQ(Text(2), "");
  statSetPaneText(1, "Ouverture");
  statClear();
  for (int pane = 0; pane < 3; ++pane) EXPECT_EQ(Text(pane), "") << "pane " << pane;
}

TEST_F(StatusPaneTest, TheProgressBarStandsInTheSecondPaneAndFollowsThePercentage) {
  struct Case {
    int created, updated, shownAfterCreate, shownAfterUpdate;
  };
  // A start value of -5 is raised to 0. Each case creates the bar over the previous one, so
  // creation must also reset an old position.
  const std::vector<Case> cases = {{0, 35, 0, 35}, {40, 75, 40, 75}, {-5, 100, 0, 100}};
  Show(1);
  statSetPaneSizes(hWndApp, 800);
  for (const Case& c : cases) {
    statCreateProgressBar(c.created);
    ASSERT_EQ(Part(1).dataType, kStatusProgress);
    EXPECT_EQ(Part(1).data.progress.position, c.shownAfterCreate) << "created at " << c.created;
    statUpdateProgress(c.updated);
    EXPECT_EQ(Part(1).data.progress.position, c.shownAfterUpdate);
    EXPECT_NE(Part(0).dataType, kStatusProgress) << "the first pane keeps its text";
  }
}

}  // namespace
