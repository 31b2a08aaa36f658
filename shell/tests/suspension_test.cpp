// What the shell does when the display manager suspends full screen, and
// the cursor while an alert is up.
#include "CQuorvinGame.h"
#include "shell_test_support.h"
#include "window_test_support.h"

namespace {

class SuspensionTest : public wstest::WindowSystemTest {
 protected:
  void SetUp() override {
    WindowSystemTest::SetUp();
    const Rect content{100, 50, 400, 450};
    for (WindowRef* window : {&gameWindow_, &otherWindow_}) {
      ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &content, window), 0);
      ShowWindow(*window);
    }
  }
  void TearDown() override {
    for (WindowRef window : {gameWindow_, otherWindow_}) ReleaseWindow(window);
    WindowSystemTest::TearDown();
  }
  // Makes gameWindow_ the game's window, then hands the suspend message straight to DoMessage, so
  // no real display change is needed.
  void Suspend(CMacGame& game) {
    CMacGame::SetGameWindow(gameWindow_, false);
    game.DoMessage(ShellCode("dmsf"), nullptr);
  }
  // True only while both windows show; a false result does not tell which one is hidden.
  bool AllShown() const { return IsWindowVisible(gameWindow_) && IsWindowVisible(otherWindow_); }

  shelltest::ShellFixture fixture_;
  WindowRef gameWindow_ = nullptr;
  WindowRef otherWindow_ = nullptr;
};

TEST_F(SuspensionTest, TheShellHidesItsWindowsWhileSuspendedUnlessToldNotTo) {
  {
    CMacGame game;
    // The game key is formatted once a run, by the first object asked.
    const std::string shellKey = game.GetPropertyText(ShellCode("regk")).GetNarrow();
    // Flag and string must both be stored before InitialiseCommandLine runs, or the switch would
    // not reach this object.
    Wyndle::SetRegistryFlag(HKEY_CURRENT_USER, shellKey.c_str(), "GameUseCommandLine", true);
    Wyndle::SetRegistryString(HKEY_CURRENT_USER, shellKey.c_str(), "GameCommandLine", CString("-debugignoresuspend"));
    game.InitialiseCommandLine();
    Suspend(game);
    EXPECT_TRUE(AllShown());
    // Only the flag changes: the string with the switch stays stored, yet after initialising again
    // the same object hides its window. This case comes last because nothing here shows a hidden
    // window again.
    Wyndle::SetRegistryFlag(HKEY_CURRENT_USER, shellKey.c_str(), "GameUseCommandLine", false);
    game.InitialiseCommandLine();
    game.DoMessage(ShellCode("dmsx"), nullptr);  // another message: nothing
    EXPECT_TRUE(AllShown());
    Suspend(game);
    EXPECT_FALSE(IsWindowVisible(gameWindow_));
  }
}

TEST_F(SuspensionTest, TheGamesWindowsStayVisible) {
  // This test stores no switch, so the windows stay up through CQuorvinGame itself.
  CQuorvinGame game;
  game.InitialiseCommandLine();
  Suspend(game);
  EXPECT_TRUE(AllShown());
}

}  // namespace
