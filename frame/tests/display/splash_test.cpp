// The splash window on a real display: the application module's picture
// centred on the desktop in its own size, painted once the application
// palette exists (also when it comes late), gone when it is closed (also
// before the palette exists); a picture that cannot be loaded shows nothing
// and still closes; closing without a splash answers 0.
#include <gtest/gtest.h>

#include <chrono>

#include "WinGDIObjects.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "on_screen_frame.h"
#include "game_memory.h"
#include "pal.h"
#include "splash_window.h"
#include "win_main.h"

namespace {

using namespace std::chrono_literals;

class SplashTest : public frametest::OnScreenFrame {
 protected:
  void SetUp() override {
    OnScreenFrame::SetUp();
    if (IsSkipped()) return;
    RGBQUAD* table = palCopySystemPalette(256);
    ASSERT_NE(table, nullptr);
    hPalApp = palCreateCustomPalette(table, kGamePaletteFirst, kGamePaletteLast);
    memFree_rel(table);
  }
  void TearDown() override {
    splashDestroy();
    if (hPalApp != nullptr) DeleteObject(hPalApp);
    hPalApp = nullptr;
    OnScreenFrame::TearDown();
  }
};

TEST_F(SplashTest, ThePictureStandsCentredInItsSizeUntilClosed) {
  ASSERT_EQ(splashCreate("SPLASH"), 1);
  EXPECT_EQ(splashCreate("SPLASH"), 0) << "one splash at a time";
  ASSERT_TRUE(PumpUntil([] { return splashWindow() != nullptr && Wyndle::IsWindowVisible(splashWindow()); }));
  const HWND splash = splashWindow();
  RECT place{};
  GetWindowRect(splash, &place);
  RECT desktop{};
  GetWindowRect(GetDesktopWindow(), &desktop);
  EXPECT_EQ(place.right - place.left, 480);
  EXPECT_EQ(place.bottom - place.top, 320);
  EXPECT_EQ(place.left, desktop.left + (desktop.right - desktop.left) / 2 - 240);
  EXPECT_EQ(place.top, desktop.top + (desktop.bottom - desktop.top) / 2 - 160);
  ExpectMatchesGolden(splash, "splash");
  EXPECT_EQ(splashDestroy(), 1);
  EXPECT_EQ(splashWindow(), nullptr);
  EXPECT_FALSE(IsWindow(splash)) << "the window went with the splash thread";
  EXPECT_EQ(splashDestroy(), 0) << "no splash thread any more";
}

// A start that fails before the application palette exists closes its
// splash at once: the paint that waits for the palette gives up.
TEST_F(SplashTest, ASplashClosedBeforeThePaletteExistsGoesAtOnce) {
  DeleteObject(hPalApp);
  hPalApp = nullptr;
  ASSERT_EQ(splashCreate("SPLASH"), 1);
  ASSERT_TRUE(PumpUntil([] { return splashWindow() != nullptr && Wyndle::IsWindowVisible(splashWindow()); }));
  const HWND splash = splashWindow();
  PumpFor(100ms);
  EXPECT_EQ(splashDestroy(), 1);
  EXPECT_EQ(splashWindow(), nullptr);
  EXPECT_FALSE(IsWindow(splash)) << "the splash thread ended: its paint stopped waiting for the palette";
}

// The palette made after the splash first painted: the picture shows then.
TEST_F(SplashTest, APaletteMadeLaterBringsThePicture) {
  const HPALETTE palette = hPalApp;
  hPalApp = nullptr;
  ASSERT_EQ(splashCreate("SPLASH"), 1);
  ASSERT_TRUE(PumpUntil([] { return splashWindow() != nullptr && Wyndle::IsWindowVisible(splashWindow()); }));
  PumpFor(100ms);
  hPalApp = palette;
  ExpectMatchesGolden(splashWindow(), "splash");
  EXPECT_EQ(splashDestroy(), 1);
}

TEST_F(SplashTest, AMissingPictureShowsNothingAndStillCloses) {
  ASSERT_EQ(splashCreate("NO_SUCH_PICTURE"), 1);
  PumpFor(200ms);
  EXPECT_EQ(splashWindow(), nullptr);
  EXPECT_EQ(splashDestroy(), 1);
  EXPECT_EQ(splashDestroy(), 0);
}

}  // namespace
