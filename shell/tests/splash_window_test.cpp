// The splash window of a game that asks for one: its picture's size,
// centred on the main screen, faded in to full opacity, closed when the
// game's window arrives; a game that does not ask shows none.
#include <filesystem>

#include "CQuorvinGame.h"
#include "CWindowUtilities.h"
#include "Displays.h"
#include "MacWindows.h"
#include "shell_test_support.h"

namespace {

// The picture is one the tests keep, 682 x 503.
constexpr int kPictureWidth = 682;
constexpr int kPictureHeight = 503;

class SplashGame : public CQuorvinGame {
 public:
  long GetPropertyNumber(unsigned long code) override {
    return code == ShellCode("spls") ? 1 : CQuorvinGame::GetPropertyNumber(code);
  }
  const char* GetPropertyString(unsigned long code) override {
    return code == ShellCode("splp") ? "Images\\splash.png" : CQuorvinGame::GetPropertyString(code);
  }
};

// Without the fixed clock of the window tests: the fade takes its half
// second of real time.
class SplashWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    displayhost::SetDisplays({{1, CGRectMake(0, 0, 1280, 800)}});
    std::filesystem::create_directories(fixture_.Data() / "Images");
    std::filesystem::copy_file(std::string(QUORVIN_SHELL_FIXTURES) + "/options_dialog_first_run.png",
                               fixture_.Data() / "Images" / "splash.png");
  }
  static std::vector<WindowRef> Splashes() { return CWindowUtilities::GetWindowsOfClass(kPlainWindowClass, true); }

  shelltest::ShellFixture fixture_;
};

TEST_F(SplashWindowTest, TheGamesPictureShowsCentredUntilTheGameWindowComes) {
  SplashGame game;
  ASSERT_EQ(game.OpenSplashWindow(), 0);
  const std::vector<WindowRef> shown = Splashes();
  ASSERT_EQ(shown.size(), 1u);
  Rect content{};
  GetWindowBounds(shown[0], kWindowContentRgn, &content);
  EXPECT_EQ(content.right - content.left, kPictureWidth);
  EXPECT_EQ(content.bottom - content.top, kPictureHeight);
  EXPECT_NEAR((content.left + content.right) / 2, 640, 1);
  float alpha = 0;
  GetWindowAlpha(shown[0], &alpha);
  EXPECT_FLOAT_EQ(alpha, 1.0f);

  EXPECT_EQ(game.PumpSplashWindow(), 0);  // half a second of events, the window still there
  EXPECT_EQ(Splashes().size(), 1u);

  WindowRef gameWindow = nullptr;
  Rect bounds{100, 100, 400, 500};
  ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &bounds, &gameWindow), noErr);
  CMacGame::SetGameWindow(gameWindow, false);
  EXPECT_TRUE(Splashes().empty());
  CMacGame::SetGameWindow(nullptr, false);
  ReleaseWindow(gameWindow);
}

TEST_F(SplashWindowTest, TheGameOfThisProgramShowsNone) {
  CQuorvinGame game;
  EXPECT_EQ(game.OpenSplashWindow(), 0);
  EXPECT_TRUE(Splashes().empty());
}

TEST_F(SplashWindowTest, AMissingPictureShowsNoneAndSaysWhy) {
  std::filesystem::remove(fixture_.Data() / "Images" / "splash.png");
  SplashGame game;
  EXPECT_NE(game.OpenSplashWindow(), 0);
  EXPECT_TRUE(Splashes().empty());
}

}  // namespace
