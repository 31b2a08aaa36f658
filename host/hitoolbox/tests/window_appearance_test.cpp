/*
 * Checks the colour a window's content is erased with and what collapsing does to a window on
 * screen, to clicks and to calls on it. The colour tests read back pixels of the window's own
 * buffer, while the collapse test reads the composed screen, so that one has to run an update
 * before it looks. Refusals are tested with null pointers, with released windows and with a window
 * that has no collapse box.
 */
#include "window_test_support.h"

namespace wstest {
namespace {

using WindowAppearanceTest = WindowSystemTest;

// WindowPixel counts from the corner of the structure, so the frame's offset is added here. With a
// document window's frame of 22 pixels above and 1 on the left, content pixel (10, 10) is
// structure pixel (11, 32).
std::uint32_t ContentPixel(WindowRef window, int x, int y) {
  Rect structure{}, content{};
  GetWindowBounds(window, kWindowStructureRgn, &structure);
  GetWindowBounds(window, kWindowContentRgn, &content);
  return WindowPixel(window, content.left - structure.left + x, content.top - structure.top + y);
}

TEST_F(WindowAppearanceTest, TheContentColourErasesUntilABrushIsChosenAgain) {
  WindowRef window = NewWindow(kDocumentWindowClass, Rect{100, 100, 200, 300});
  const RGBColor green{0x1234, 0x8080, 0x00FF};
  ASSERT_EQ(SetWindowContentColor(window, &green), noErr);
  EXPECT_EQ(ContentPixel(window, 10, 10), 0xFF128000u) << "the high byte of each component";
  RGBColor read{};
  ASSERT_EQ(GetWindowContentColor(window, &read), noErr);
  // Only the high bytes survive, and reading doubles them: 0x1234 is kept as 0x12 and comes back
  // as 0x1212, while 0x00FF becomes 0.
  EXPECT_EQ(read, (RGBColor{0x1212, 0x8080, 0x0000}));

  // Brush 0 erases in white, and choosing it replaces the colour set above for drawing as well as
  // for reading.
  ASSERT_EQ(SetThemeWindowBackground(window, 0, true), noErr);
  EXPECT_EQ(ContentPixel(window, 10, 10), kWhite);
  ASSERT_EQ(GetWindowContentColor(window, &read), noErr);
  EXPECT_EQ(read, (RGBColor{0xFFFF, 0xFFFF, 0xFFFF}));
}

TEST_F(WindowAppearanceTest, ContentColourRefusals) {
  WindowRef window = NewWindow(kDocumentWindowClass, Rect{100, 100, 200, 300});
  const RGBColor black{0, 0, 0};
  EXPECT_EQ(SetWindowContentColor(window, nullptr), paramErr);
  EXPECT_EQ(GetWindowContentColor(window, nullptr), paramErr);
  // This drops the only reference, so the calls below get a stale pointer. TearDown skips the
  // window because it is no longer valid.
  ReleaseWindow(window);
  EXPECT_EQ(SetWindowContentColor(window, &black), errInvalidWindowPtr);
  RGBColor read{};
  EXPECT_EQ(GetWindowContentColor(window, &read), errInvalidWindowPtr);
}

TEST_F(WindowAppearanceTest, ACollapsedWindowLeavesTheScreenAndTakesNoClicks) {
  WindowRef back = NewWindow(kDocumentWindowClass, Rect{100, 100, 200, 300});
  WindowRef front = NewWindow(kDocumentWindowClass, Rect{100, 100, 200, 300});
  const RGBColor red{0xFFFF, 0, 0};
  SetWindowContentColor(front, &red);
  wshost::UpdateNow();
  ASSERT_EQ(ScreenPixel(150, 150), kRed);
  ASSERT_TRUE(IsWindowCollapsable(front));

  ASSERT_EQ(CollapseWindow(front, true), noErr);
  wshost::UpdateNow();
  EXPECT_TRUE(IsWindowCollapsed(front));
  // A collapsed window still counts as visible; only the screen and hit testing leave it out.
  EXPECT_TRUE(IsWindowVisible(front));
  EXPECT_EQ(ScreenPixel(150, 150), kWhite) << "the window behind shows";
  EXPECT_EQ(FindWindowAt(Point{150, 150}), back);

  ASSERT_EQ(CollapseWindow(front, false), noErr);
  wshost::UpdateNow();
  EXPECT_FALSE(IsWindowCollapsed(front));
  EXPECT_EQ(ScreenPixel(150, 150), kRed);
  EXPECT_EQ(FindWindowAt(Point{150, 150}), front);
}

TEST_F(WindowAppearanceTest, OnlyWindowsWithTheCollapseBoxCollapse) {
  WindowRef plain = nullptr;
  const Rect content{100, 100, 200, 300};
  // Created directly, since NewWindow always asks for the standard document attributes. The window
  // must then be added to windows_ by hand for TearDown to close it.
  ASSERT_EQ(CreateNewWindow(kPlainWindowClass, kWindowNoAttributes, &content, &plain), noErr);
  windows_.push_back(plain);
  EXPECT_FALSE(IsWindowCollapsable(plain));
  EXPECT_EQ(CollapseWindow(plain, true), errUnsupportedWindowAttributesForClass);
  EXPECT_FALSE(IsWindowCollapsed(plain));
  ReleaseWindow(plain);
  EXPECT_EQ(CollapseWindow(plain, true), errInvalidWindowPtr);
  // On a released window the two queries answer false, while CollapseWindow reports an error.
  EXPECT_FALSE(IsWindowCollapsable(plain));
  EXPECT_FALSE(IsWindowCollapsed(plain));
}

}  // namespace
}  // namespace wstest
