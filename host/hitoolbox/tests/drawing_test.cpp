/*
 * Checks the way from a view's draw event to the pixels of its window, and from there to the
 * composed screen. Tests typically put painters on panes, which fill them with a colour and count
 * their draws, then run an update and read pixels back. Window and screen are separate stages, so
 * some tests check that one changes while the other does not. Rects list top, left, bottom, right,
 * whereas the pixel helpers take x before y, and a pane's screen position is its window's corner
 * plus its own.
 */
#include <cstdio>
#include <unistd.h>

#include "png_reader.h"
#include "window_test_support.h"

namespace wstest {
namespace {

using DrawingTest = WindowSystemTest;

TEST_F(DrawingTest, OnlyInvalidatedViewsAreDrawn) {
  WindowRef window = NewWindow(kPlainWindowClass, Rect{100, 100, 300, 400});
  ControlRef left = NewPane(window, Rect{0, 0, 100, 100});
  ControlRef right = NewPane(window, Rect{0, 150, 100, 250});
  Painter red(left, kRed), blue(right, kBlue);
  // Two views are drawn but the result is 1, because they are in one window. A new window needs no
  // invalidating: its first update draws all of it.
  EXPECT_EQ(wshost::UpdateNow(), 1);
  EXPECT_EQ(red.draws, 1);
  EXPECT_EQ(blue.draws, 1);
  EXPECT_EQ(wshost::UpdateNow(), 0);  // nothing invalid: nothing drawn
  HIViewSetNeedsDisplay(right, true);
  EXPECT_TRUE(HIViewGetNeedsDisplay(right));
  EXPECT_FALSE(HIViewGetNeedsDisplay(left));
  EXPECT_EQ(wshost::UpdateNow(), 1);
  EXPECT_EQ(red.draws, 1);
  EXPECT_EQ(blue.draws, 2);
  EXPECT_EQ(WindowPixel(window, 50, 50), kRed);
  EXPECT_EQ(WindowPixel(window, 200, 50), kBlue);
  // x 120 lies in the gap between the panes, which end at 100 and begin at 150, so the window's
  // own white background shows.
  EXPECT_EQ(WindowPixel(window, 120, 50), kWhite);
}

// Counts what reaches the screen.
struct CountingPresenter : wshost::ScreenPresenter {
  int presents = 0;
  void Present(const std::uint32_t*, std::size_t, const std::vector<Rect>&) override { ++presents; }
};

// The presenter is a local object handed over by address, so it must be taken back before the test
// returns. The checks here are EXPECTs for that reason too: a failing ASSERT would leave early and
// skip the last line.
TEST_F(DrawingTest, NothingReachesTheScreenWhileUpdatesAreDisabled) {
  CountingPresenter presenter;
  wshost::SetScreenPresenter(&presenter);
  WindowRef window = NewWindow(kPlainWindowClass, Rect{100, 100, 300, 400});
  Painter red(NewPane(window, Rect{0, 0, 100, 100}), kRed);
  DisableScreenUpdates();
  DisableScreenUpdates();
  wshost::UpdateNow();
  EXPECT_EQ(red.draws, 1) << "windows still draw";
  EnableScreenUpdates();
  wshost::UpdateNow();
  // Two disables need two enables; after the first the screen is still held.
  EXPECT_EQ(presenter.presents, 0) << "updates nest";
  EnableScreenUpdates();
  wshost::UpdateNow();
  // What was drawn meanwhile arrives in a single present, without the view being drawn again.
  EXPECT_EQ(presenter.presents, 1);
  EXPECT_EQ(ScreenPixel(150, 150), kRed);
  EnableScreenUpdates();  // unmatched: nothing changes
  wshost::SetScreenPresenter(nullptr);
}

TEST_F(DrawingTest, UpdatesRunOnTheEventLoop) {
  WindowRef window = NewWindow(kPlainWindowClass, Rect{100, 100, 300, 400});
  ControlRef pane = NewPane(window, Rect{0, 0, 100, 100});
  Painter red(pane, kRed);
  // No UpdateNow in this test: a turn of the event loop must find the invalid view by itself, and
  // the last turn, with nothing invalid, must draw nothing.
  Turn();
  EXPECT_EQ(red.draws, 1);
  HIViewSetNeedsDisplay(pane, true);
  Turn();
  EXPECT_EQ(red.draws, 2);
  Turn();
  EXPECT_EQ(red.draws, 2);
}

TEST_F(DrawingTest, FrontWindowCoversTheOneBehind) {
  // The windows overlap from 200 to 300 both ways, so (250, 250) shows whichever is in front and
  // (150, 150) belongs to the back one alone.
  WindowRef back = NewWindow(kPlainWindowClass, Rect{100, 100, 300, 300});
  WindowRef front = NewWindow(kPlainWindowClass, Rect{200, 200, 400, 400});
  Painter red(NewPane(back, Rect{0, 0, 200, 200}), kRed);
  Painter blue(NewPane(front, Rect{0, 0, 200, 200}), kBlue);
  wshost::UpdateNow();
  EXPECT_EQ(ScreenPixel(150, 150), kRed);
  EXPECT_EQ(ScreenPixel(250, 250), kBlue);
  EXPECT_NE(ScreenPixel(50, 150), kRed);  // desktop
  SelectWindow(back);
  wshost::UpdateNow();
  EXPECT_EQ(ScreenPixel(250, 250), kRed);
  EXPECT_EQ(red.draws, 1);  // raising a window composites, it does not redraw
  SetWindowAlpha(back, 0.5f);
  wshost::UpdateNow();
  const std::uint32_t mixed = ScreenPixel(250, 250);
  // Half red over half blue gives 127.5 in each channel; the tolerance of 1 leaves the rounding
  // open.
  EXPECT_NEAR(static_cast<int>((mixed >> 16) & 0xFF), 128, 1);
  EXPECT_NEAR(static_cast<int>(mixed & 0xFF), 128, 1);
  HideWindow(back);
  wshost::UpdateNow();
  EXPECT_EQ(ScreenPixel(250, 250), kBlue);
}

TEST_F(DrawingTest, ScrollingMovesPixelsAndRedrawsWhatItUncovers) {
  WindowRef window = NewWindow(kPlainWindowClass, Rect{100, 100, 300, 300});
  ControlRef pane = NewPane(window, Rect{0, 0, 100, 100});
  struct Stripes {
    // An event handler is a plain function, so the list of clips comes in through the user data
    // pointer. Each draw adds one entry, which gives both the number of draws and their areas.
    static OSStatus Draw(EventHandlerCallRef, EventRef event, void* count) {
      CGContextRef context = nullptr;
      GetEventParameter(event, kEventParamCGContextRef, typeCGContextRef, nullptr, sizeof context, nullptr, &context);
      const CGRect clip = CGContextGetClipBoundingBox(context);
      static_cast<std::vector<CGRect>*>(count)->push_back(clip);
      CGContextSetRGBFillColor(context, 0, 0, 1, 1);
      CGContextFillRect(context, CGRectMake(0, 0, 100, 10));  // a blue band at the top
      return noErr;
    }
  };
  std::vector<CGRect> clips;
  const EventTypeSpec type{kEventClassControl, kEventControlDraw};
  InstallEventHandler(GetControlEventTarget(pane), &Stripes::Draw, 1, &type, &clips, nullptr);
  wshost::UpdateNow();
  // The null rectangle means the whole view. The pixels move at once, before any update, so the
  // band from y 0 to 10 is already at 30 to 40 when it is read.
  EXPECT_EQ(HIViewScrollRect(pane, nullptr, 0, 30), noErr);
  EXPECT_EQ(WindowPixel(window, 50, 35), kBlue);  // the band moved down by 30
  wshost::UpdateNow();
  ASSERT_EQ(clips.size(), 2u);
  EXPECT_EQ(clips[1].size.height, 30);  // only the uncovered strip is drawn
  EXPECT_EQ(WindowPixel(window, 50, 5), kBlue);
}

TEST_F(DrawingTest, TitleBarShowsAndScreenshotMatchesTheScreen) {
  WindowRef window = NewWindow(kDocumentWindowClass, Rect{100, 100, 300, 400});
  SetWindowTitleWithCFString(window, CFSTR("Board"));
  Painter red(NewPane(window, Rect{0, 0, 50, 50}), kRed);
  wshost::UpdateNow();
  // The content starts at y 100 with the title bar above it, so y 85 is in the bar.
  EXPECT_NE(ScreenPixel(200, 85), kWhite);  // title bar
  EXPECT_EQ(ScreenPixel(120, 120), kRed);
  char path[] = "/tmp/screenXXXXXX";
  // mkstemp creates the file to reserve a unique name. The descriptor is closed since the picture
  // is written by path.
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  ASSERT_EQ(wshost::SaveScreenPng(path), 0);
  const ReadPng png = ReadPngFile(path);
  // Removed before the checks, so that a failing ASSERT leaves no file behind.
  std::remove(path);
  ASSERT_TRUE(png.ok);
  EXPECT_EQ(png.width, 1280u);
  EXPECT_EQ(png.height, 800u);
  // Row 120 of 1280 pixels, then column 120, at three bytes a pixel with red first: byte 461160.
  const size_t at = (120 * 1280 + 120) * 3;
  EXPECT_EQ(png.bytes[at], 0xFF);
  EXPECT_EQ(png.bytes[at + 1], 0x00);
  EXPECT_EQ(wshost::SaveWindowPng(nullptr, path), errInvalidWindowPtr);
}

TEST_F(DrawingTest, FlushShowsQuickDrawPixelsAndLeavesUpdatesPending) {
  WindowRef window = NewWindow(kPlainWindowClass, Rect{100, 100, 300, 300});
  wshost::UpdateNow();
  const std::uint32_t before = ScreenPixel(110, 110);
  SetPort(GetWindowPort(window));
  const RGBColor red{0xFFFF, 0, 0};
  RGBForeColor(&red);
  const Rect painted{0, 0, 50, 50};
  PaintRect(&painted);
  EXPECT_EQ(ScreenPixel(110, 110), before);  // drawn, not shown yet
  OpaqueRgnHandle corner;
  // Covers the screen from 100 to 120, while the painted square reaches 150. So (110, 110) is
  // shown and (130, 130), though painted, has to wait.
  SetRectRgn(&corner, 0, 0, 20, 20);
  QDFlushPortBuffer(GetWindowPort(window), &corner);
  EXPECT_EQ(ScreenPixel(110, 110), kRed);
  EXPECT_EQ(ScreenPixel(130, 130), before);  // outside the flushed region
  // A pending update is not drawn by a flush, so it cannot erase the drawing.
  const Rect invalid{0, 40, 10, 50};
  // This is x 40 to 50 and y 0 to 10 of the window, inside the red square; (145, 105) on the
  // screen lies in it.
  InvalWindowRect(window, &invalid);
  QDFlushPortBuffer(GetWindowPort(window), nullptr);
  EXPECT_EQ(ScreenPixel(130, 130), kRed);
  EXPECT_EQ(ScreenPixel(145, 105), kRed);
  wshost::UpdateNow();
  EXPECT_EQ(ScreenPixel(145, 105), kWhite);  // the update erased its area
  // An offscreen world is on no screen.
  GWorldPtr world = nullptr;
  const Rect bounds{0, 0, 8, 8};
  ASSERT_EQ(NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0), noErr);
  QDFlushPortBuffer(world, nullptr);
  DisposeGWorld(world);
  // The current port is shared state, so it is not left pointing at this test's window.
  SetPort(nullptr);
}

TEST_F(DrawingTest, MenuBarDrawnWhileShownWithMenus) {
  wshost::UpdateNow();
  // There are no menus yet, hence no bar, and this pixel is the desktop's. It is compared with
  // later, once the bar is shown and again once it is hidden.
  const std::uint32_t desktop = ScreenPixel(600, 10);
  MenuRef menu = nullptr;
  CreateNewMenu(128, 0, &menu);
  SetMenuTitleWithCFString(menu, CFSTR("Game"));
  InsertMenu(menu, 0);
  DrawMenuBar();
  wshost::UpdateNow();
  EXPECT_NE(ScreenPixel(600, 10), desktop);
  HideMenuBar();
  wshost::DamageScreen();
  wshost::UpdateNow();
  EXPECT_EQ(ScreenPixel(600, 10), desktop);
  DisposeMenu(menu);
}

}  // namespace
}  // namespace wstest
