// The splitter bar: its face, the drag (the limits the parent sets, the
// clamping, what a release reports and what a cancel does not, a second
// press while dragging) and the inverted bar, which leaves every pixel as
// it found it once drawn twice.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "Displays.h"
#include "HostInput.h"
#include "WinDeviceContexts.h"
#include "WinDrawing.h"
#include "WinGDIObjects.h"
#include "WinWindowCalls.h"
#include "WindowSystem.h"
#include "skinned_controls_test_support.h"
#include "splitter.h"

namespace {

// Left empty, the offered limits stand as they are. These three outlive a test, so SetUp clears
// them before a new splitter can send anything.
std::optional<RECT> gNarrowedLimits;  // what the parent answers 0x8661 with
std::vector<RECT> gOfferedLimits;     // what 0x8661 offered
std::vector<RECT> gReported;          // what 0x8660 reported

// RECT is a plain struct without a comparison. The tests write EXPECT_TRUE(a == b) rather than
// EXPECT_EQ, because the lookup inside gtest's templates does not reach an operator in this
// unnamed namespace.
bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

LRESULT CALLBACK ParentProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kSplitterLimitsMessage: {
      // lParam points to the splitter's own rectangle, and overwriting it is the answer. The offer
      // is copied before that, so gOfferedLimits holds what the splitter proposed even when the
      // parent narrows it.
      auto* limits = reinterpret_cast<RECT*>(lParam);
      gOfferedLimits.push_back(*limits);
      if (gNarrowedLimits) *limits = *gNarrowedLimits;
      return 0;
    }
    case kSplitterMovedMessage: gReported.push_back(*reinterpret_cast<const RECT*>(lParam)); return 0;
    default: return DefWindowProcA(window, message, wParam, lParam);
  }
}

constexpr int kParentWidth = 240, kParentHeight = 260;
// The splitter lies across the parent at y 100, 200 wide and 6 high.
constexpr RECT kSplitterPlace{0, 100, 200, 106};

class SplitterTest : public guitest::SkinnedControlsTest {
 protected:
  void SetUp() override {
    SkinnedControlsTest::SetUp();
    gNarrowedLimits.reset();
    gOfferedLimits.clear();
    gReported.clear();
    parent_ = ShownTopWindow("SplitterTestParent", ParentProcedure, kParentWidth, kParentHeight);
    ASSERT_NE(parent_, nullptr);
    splitter_ = CreateSplitterControl(instance_, parent_, 7);
    ASSERT_NE(splitter_, nullptr);
    SetWindowPos(splitter_, nullptr, kSplitterPlace.left, kSplitterPlace.top, kSplitterPlace.right - kSplitterPlace.left,
                 kSplitterPlace.bottom - kSplitterPlace.top, SWP_NOZORDER);
    InvalidateRect(parent_, nullptr, TRUE);
    UpdateWindow(parent_);
    Pump();
  }
  // Destroying the parent takes the splitter, its child, with it. A class cannot be unregistered
  // while a window of it exists, so the window has to go before the name is given back.
  void TearDown() override {
    if (IsWindow(parent_)) DestroyWindow(parent_);
    UnregisterClassA("SplitterTestParent", nullptr);
    SkinnedControlsTest::TearDown();
  }
  // Both coordinates are cut to 16 bits, so a row above the bar survives the packing: Point(10,
  // -20) gives 0xFFEC000A, whose high word reads back as -20 when taken as signed. The DWORD cast
  // keeps the shift out of the sign bit of an int.
  static LPARAM Point(int x, int y) { return static_cast<LPARAM>((static_cast<DWORD>(y & 0xFFFF) << 16) | (x & 0xFFFF)); }
  void Press(int y = 2) { SendMessageA(splitter_, WM_LBUTTONDOWN, MK_LBUTTON, Point(10, y)); }
  // Rows are relative to the splitter's window, which stays at y 100 during the drag while just
  // the inverted bar moves. Positions therefore do not add up: moves to 10 and then 30 end at 130,
  // not 140.
  void Move(int y) { SendMessageA(splitter_, WM_MOUSEMOVE, MK_LBUTTON, Point(10, y)); }
  void Release(int y) { SendMessageA(splitter_, WM_LBUTTONUP, 0, Point(10, y)); }
  static COLORREF Pixel(HWND window, int x, int y) {
    const HDC dc = GetDC(window);
    const COLORREF pixel = Wyndle::GetPixel(dc, x, y);
    ReleaseDC(window, dc);
    return pixel;
  }
  // The parent's pixels in the band of its client area, row by row.
  std::vector<COLORREF> ParentPixels(int top, int bottom) const {
    // A row is 210 pixels: the bar's 200 and ten more, so that an inversion spilling past its
    // right end is seen. With top 0, the pixel (x, y) stands at index y * 210 + x.
    std::vector<COLORREF> pixels;
    const HDC dc = GetDC(parent_);
    for (int y = top; y < bottom; ++y) {
      for (int x = 0; x < kSplitterPlace.right + 10; ++x) pixels.push_back(Wyndle::GetPixel(dc, x, y));
    }
    ReleaseDC(parent_, dc);
    return pixels;
  }
  // Bands of several colours across the parent, so that an inversion that
  // is not undone shows wherever it lands.
  void PaintParentBands() const {
    const HDC dc = GetDC(parent_);
    const COLORREF colours[] = {0x2040C0, 0x10A030, 0xC08010, 0x808080, 0xFFFFFF, 0x000000};
    // Five bands of 20 rows fill y 0 to 99, down to the splitter. They go straight to the device
    // context and not through WM_PAINT, so a repaint of the parent could not bring them back.
    for (int band = 0; band * 20 < kSplitterPlace.top; ++band) {
      const RECT rect{0, band * 20, kParentWidth, band * 20 + 20};
      const HBRUSH brush = CreateSolidBrush(colours[band % 6]);
      Wyndle::FillRect(dc, &rect, brush);
      DeleteObject(brush);
    }
    ReleaseDC(parent_, dc);
  }

  HWND parent_ = nullptr;
  HWND splitter_ = nullptr;
};

TEST_F(SplitterTest, TheFaceIsLightGreyBetweenTwoDarkerLines) {
  for (int x : {0, 100, 199}) {
    EXPECT_EQ(Pixel(splitter_, x, 0), kSplitterLineColour) << x;
    EXPECT_EQ(Pixel(splitter_, x, 1), kSplitterFaceColour) << x;
    EXPECT_EQ(Pixel(splitter_, x, 4), kSplitterFaceColour) << x;
    EXPECT_EQ(Pixel(splitter_, x, 5), kSplitterLineColour) << x;
  }
  EXPECT_FALSE(splitterIsTracking(splitter_));
}

TEST_F(SplitterTest, APressOffersTheParentsClientRectangleAsTheLimits) {
  Press();
  EXPECT_TRUE(splitterIsTracking(splitter_));
  EXPECT_EQ(GetCapture(), splitter_);
  RECT client{};
  GetClientRect(parent_, &client);
  ASSERT_EQ(gOfferedLimits.size(), 1u);
  EXPECT_TRUE(gOfferedLimits[0] == client);
  Release(2);
  EXPECT_FALSE(splitterIsTracking(splitter_));
  EXPECT_EQ(GetCapture(), nullptr);
}

struct DragCase {
  const char* name;
  std::optional<RECT> narrowed;  // the parent's limits, in its coordinates
  std::vector<int> moves;        // pointer positions in the splitter's coordinates
  bool cancel;
  std::optional<RECT> reported;  // in the parent's coordinates
};

// WithParamInterface adds the parameter to a fixture that already is a testing::Test;
// TestWithParam would bring in a second Test base.
class SplitterDragTest : public SplitterTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(SplitterDragTest, TheBarFollowsThePointerWithinTheLimits) {
  const DragCase& drag = GetParam();
  gNarrowedLimits = drag.narrowed;
  Press();
  for (int y : drag.moves) Move(y);
  if (drag.cancel) {
    SendMessageA(splitter_, WM_CANCELMODE, 0, 0);
  } else {
    // Without moves the release comes at row 2, where the press was, and the bar is expected to
    // stay at 100: the row of the press does not shift it.
    Release(drag.moves.empty() ? 2 : drag.moves.back());
  }
  EXPECT_FALSE(splitterIsTracking(splitter_));
  EXPECT_EQ(GetCapture(), nullptr);
  if (!drag.reported) {
    EXPECT_TRUE(gReported.empty());
    return;
  }
  ASSERT_EQ(gReported.size(), 1u);
  const RECT& seen = gReported[0];
  EXPECT_TRUE(seen == *drag.reported) << seen.left << "," << seen.top << "," << seen.right << "," << seen.bottom;
}

// The limits hold the bar's top edge, not its bottom: a move to 300 asks for 100 + 300 = 400, is
// held at 200, and the bar is reported as 200 to 206. Upwards, -80 asks for 20 and is held at 50.
const RECT kNarrow{0, 50, kParentWidth, 200};

INSTANTIATE_TEST_SUITE_P(
    Drags, SplitterDragTest,
    ::testing::Values(DragCase{"ReleasedWithoutMoving", std::nullopt, {}, false, kSplitterPlace},
                      DragCase{"MovedDownThirty", std::nullopt, {10, 30}, false, RECT{0, 130, 200, 136}},
                      DragCase{"MovedUpAboveTheNarrowedTop", kNarrow, {-20, -80}, false, RECT{0, 50, 200, 56}},
                      DragCase{"MovedDownToTheNarrowedBottom", kNarrow, {150}, false, RECT{0, 200, 200, 206}},
                      DragCase{"MovedDownPastTheNarrowedBottom", kNarrow, {300}, false, RECT{0, 200, 200, 206}},
                      DragCase{"MovedAboveTheParent", std::nullopt, {-400}, false, RECT{0, 0, 200, 6}},
                      DragCase{"Cancelled", std::nullopt, {30}, true, std::nullopt}),
    [](const ::testing::TestParamInfo<DragCase>& info) { return std::string(info.param.name); });

TEST_F(SplitterTest, ASecondPressWhileDraggingIsIgnored) {
  Press();
  Move(30);
  Press(40);
  EXPECT_EQ(gOfferedLimits.size(), 1u) << "no second drag starts";
  Release(30);
  ASSERT_EQ(gReported.size(), 1u);
  EXPECT_TRUE(gReported[0] == (RECT{0, 130, 200, 136}));
}

TEST_F(SplitterTest, MovesAndReleasesOutsideADragDoNothing) {
  Move(40);
  Release(40);
  SendMessageA(splitter_, WM_CANCELMODE, 0, 0);
  EXPECT_TRUE(gOfferedLimits.empty());
  EXPECT_TRUE(gReported.empty());
}

TEST_F(SplitterTest, TheInvertedBarDrawnTwiceRestoresEveryPixel) {
  PaintParentBands();
  const std::vector<COLORREF> before = ParentPixels(0, kSplitterPlace.bottom);
  Press();
  Move(-60);  // over the parent's bands at y 40
  std::size_t changed = 0;
  const std::vector<COLORREF> during = ParentPixels(0, kSplitterPlace.bottom);
  for (std::size_t i = 0; i < before.size(); ++i) changed += during[i] != before[i] ? 1 : 0;
  const std::size_t barPixels = 200 * 6;
  EXPECT_EQ(changed, barPixels / 2) << "half the bar's pixels are inverted: a checkerboard";
  const HDC dc = GetDC(parent_);
  // Both pixels lie in one band and had the same colour c; one of them is now c ^ 0xFFFFFF, so
  // their exclusive or is 0xFFFFFF whatever c was.
  EXPECT_EQ(Wyndle::GetPixel(dc, 0, 40) ^ Wyndle::GetPixel(dc, 1, 40), 0xFFFFFFu)
      << "neighbours differ by one inversion";
  ReleaseDC(parent_, dc);
  // This move has to undo the bar at y 40 and draw it at y 70; the cancel then undoes the second
  // one. A bar left behind at either place shows in the comparison below.
  Move(-30);
  SendMessageA(splitter_, WM_CANCELMODE, 0, 0);
  const std::vector<COLORREF> after = ParentPixels(0, kSplitterPlace.bottom);
  for (std::size_t i = 0; i < before.size(); ++i) {
    const int x = static_cast<int>(i % (kSplitterPlace.right + 10)), y = static_cast<int>(i / (kSplitterPlace.right + 10));
    ASSERT_EQ(after[i], before[i]) << x << ", " << y;
  }
}

TEST_F(SplitterTest, TheParentIsRepaintedOnceTheDragEnds) {
  Press();
  Move(20);
  Release(20);
  Pump();
  EXPECT_EQ(Pixel(splitter_, 50, 2), kSplitterFaceColour);
}

TEST_F(SplitterTest, ASplitterDestroyedWhileDraggedLeavesNoCaptureAndReportsNothing) {
  Press();
  Move(20);
  DestroyWindow(splitter_);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_TRUE(gReported.empty());
}

TEST_F(SplitterTest, TheClassBackgroundBrushGoesWithTheClass) {
  // A class with a living window cannot be unregistered. The brush handle is read while the class
  // still exists, to be tried again after it has gone.
  DestroyWindow(splitter_);
  WNDCLASSEXA record{};
  record.cbSize = sizeof record;
  ASSERT_TRUE(GetClassInfoExA(instance_, "CGUISplitter", &record));
  ASSERT_NE(record.hbrBackground, nullptr);
  EXPECT_EQ(UnRegisterSplitter(instance_), 1);
  EXPECT_FALSE(GetClassInfoExA(instance_, "CGUISplitter", &record));
  // DeleteObject fails on a handle that no longer names an object, which shows that unregistering
  // freed the brush. The class is then registered again, as the test found it.
  EXPECT_FALSE(DeleteObject(record.hbrBackground)) << "already deleted";
  EXPECT_EQ(RegisterSplitter(instance_), 1);
}

// The mouse as the screen hands it over: a press on the bar, a drag up
// over the parent's upper pane (outside the splitter, which holds the
// capture) and a release there.
class InjectedSplitterTest : public SplitterTest {
 protected:
  // Displays and routing are in place before the windows are made. TearDown goes the other way: it
  // closes the windows first, then ends the routing and resets the input state last.
  void SetUp() override {
    displayhost::SetDisplays({{1, CGRectMake(0, 0, 1280, 800)}});
    wshost::RouteInputToWindows(true);
    SplitterTest::SetUp();
  }
  void TearDown() override {
    SplitterTest::TearDown();
    wshost::RouteInputToWindows(false);
    carbonhost::ResetInputState();
  }
  // A point of the splitter's client area on the screen.
  CGPoint At(int x, int y) const {
    POINT point{x, y};
    ClientToScreen(splitter_, &point);
    return CGPoint{static_cast<CGFloat>(point.x), static_cast<CGFloat>(point.y)};
  }
  void Mouse(carbonhost::MouseAction action, CGPoint where) {
    carbonhost::TranslateMouseInput({action, where, CGPoint{0, 0}});
    Pump();
  }
};

TEST_F(InjectedSplitterTest, ADragOfTheMouseMovesTheBarAndReportsWhereItEnded) {
  Mouse(carbonhost::MouseAction::kDown, At(50, 2));
  EXPECT_TRUE(splitterIsTracking(splitter_));
  Mouse(carbonhost::MouseAction::kMoved, At(50, -30));
  Mouse(carbonhost::MouseAction::kMoved, At(50, -42));
  // Released at row -42, the bar ends at 100 - 42 = 58, though the press was at row 2.
  Mouse(carbonhost::MouseAction::kUp, At(50, -42));
  EXPECT_FALSE(splitterIsTracking(splitter_));
  ASSERT_EQ(gReported.size(), 1u);
  EXPECT_TRUE(gReported[0] == (RECT{0, 58, 200, 64})) << gReported[0].top;
}

}  // namespace
