// Scrolling, zoom and the mouse-tracking loop of the view wrapper.
#include "CHIView.h"
#include "CHIViewUtilities.h"
#include "CMacWindow.h"
#include "CWindowUtilities.h"
#include "window_test_support.h"

namespace {

using carbonhost::MouseAction;
using wstest::FourCC;

// A scrollable view that takes track events and records what it tracked.
struct Scroller : CHIView {
  // The events are added here because the overrides below run only for events the wrapper has
  // asked for.
  explicit Scroller(OpaqueHIObjectRef* object) : CHIView(object) {
    AddEvent(kEventClassControl, kEventControlTrack);
    AddEvent(kEventClassControl, kEventControlHitTest);
    AddEvent(kEventClassScrollable, kEventScrollableGetInfo);
    AddEvent(kEventClassScrollable, kEventScrollableScrollTo);
  }
  OSStatus DoEventControlTrack(CCarbonEvent& event) override {
    // The base call runs the whole tracking loop up to the release, so the click count is recorded
    // once per press, after the drag is over.
    const OSStatus status = CHIView::DoEventControlTrack(event);
    clickCounts.push_back(event.GetMouseClickCount());
    return status;
  }
  bool TrackMouse(CCarbonEvent& event, const CGPoint& point, unsigned short result) override {
    // Recorded before the base acts on it, so the list keeps the order in which the loop reported
    // its results.
    results.push_back(result);
    return CHIView::TrackMouse(event, point, result);
  }
  std::vector<unsigned long> clickCounts;
  std::vector<unsigned short> results;
};

class ScrollingTest : public wstest::WindowSystemTest {
 protected:
  void SetUp() override {
    WindowSystemTest::SetUp();
    window = NewWindow(kDocumentWindowClass, Rect{100, 100, 300, 400});
    // The window content is 300 wide and 200 high with its corner at global (100, 100), and the
    // view fills the first 100 by 100 of it. Global (150, 150) is therefore the middle of the
    // view. The pane owns the Scroller, so the test does not delete it.
    view = new Scroller(HIObjectOfView(NewPane(window, Rect{0, 0, 100, 100})));
    view->SetImageSize(CGSize{400, 300});
  }
  WindowRef window = nullptr;
  Scroller* view = nullptr;
};

TEST_F(ScrollingTest, OriginStaysWithinTheImage) {
  view->SetImageOrigin(CGPoint{-5, -7}, false);
  EXPECT_EQ(view->GetImageOrigin().x, 0);
  EXPECT_EQ(view->GetImageOrigin().y, 0);
  view->SetImageOrigin(CGPoint{1000, 50}, false);
  EXPECT_EQ(view->GetImageOrigin().x, 300);  // image 400 less the view's 100
  EXPECT_EQ(view->GetImageOrigin().y, 50);
  // At zoom 2 the 100-unit view shows only 50 image units, so the limits grow to 400 - 50 = 350
  // and 300 - 50 = 250. An image of 50 by 50 then leaves no room to scroll.
  view->SetZoom(2);
  view->SetImageOrigin(CGPoint{1000, 1000}, false);
  EXPECT_EQ(view->GetImageOrigin().x, 350);
  EXPECT_EQ(view->GetImageOrigin().y, 250);
  view->SetImageSize(CGSize{50, 50});  // smaller than the view
  view->SetImageOrigin(CGPoint{20, 20}, false);
  EXPECT_EQ(view->GetImageOrigin().x, 0);
  EXPECT_EQ(view->GetImageOrigin().y, 0);
}

TEST_F(ScrollingTest, ScrollingMovesTheContentViewsAndTellsTheScroller) {
  ControlRef content = NewPane(window, Rect{0, 0, 10, 10});
  HIViewAddSubview(view->GetControlRef(), content);
  const std::uint32_t moving = 1;
  // This property marks the view as one whose content subviews move with the origin.
  SetControlProperty(view->GetControlRef(), kPelloryControlTag, FourCC("cont"), sizeof moving, &moving);
  ControlRef scrollBar = NewPane(window, Rect{0, 150, 100, 165});
  // The property holds the ControlRef itself, so its size is that of the reference and the scroll
  // bar has to outlive its use by the view.
  SetControlProperty(view->GetControlRef(), kPelloryControlTag, FourCC("scrl"), sizeof scrollBar, &scrollBar);
  wstest::Recorder told(GetControlEventTarget(scrollBar), {{kEventClassScrollable, kEventScrollableInfoChanged}});
  // The second argument decides whether the scroll bar is told. The later call with false changes
  // the origin again, yet the recorder still holds one event.
  view->SetImageOrigin(CGPoint{30, 40}, true);
  HIRect bounds{};
  HIViewGetBounds(content, &bounds);
  EXPECT_EQ(bounds.origin.x, 30);
  EXPECT_EQ(bounds.origin.y, 40);
  EXPECT_EQ(told.seen.size(), 1u);
  view->SetImageOrigin(CGPoint{0, 0}, false);
  EXPECT_EQ(told.seen.size(), 1u);
}

TEST_F(ScrollingTest, ScrollableProtocol) {
  // The protocol speaks in zoomed units while the view stores image units. At zoom 2 the 400-wide
  // image is reported as 800 and the origin's y of 20 as 40, and the request for (100, 60) is
  // stored as (50, 30). The view size is not scaled.
  view->SetZoom(2);
  view->SetImageOrigin(CGPoint{10, 20}, false);
  CCarbonEvent info(kEventClassScrollable, kEventScrollableGetInfo);
  EXPECT_EQ(info.SendToControl(view->GetControlRef()), noErr);
  EXPECT_EQ(info.GetScrollImageSize().width, 800);
  EXPECT_EQ(info.GetScrollViewSize().width, 100);
  EXPECT_EQ(info.GetParameterHIPoint(kEventParamOrigin).y, 40);
  CCarbonEvent scrollTo(kEventClassScrollable, kEventScrollableScrollTo);
  scrollTo.SetParameterHIPoint(kEventParamOrigin, CGPoint{100, 60});
  EXPECT_EQ(scrollTo.SendToControl(view->GetControlRef()), noErr);
  EXPECT_EQ(view->GetImageOrigin().x, 50);
  EXPECT_EQ(view->GetImageOrigin().y, 30);
}

// Each click is measured against the one before it. The fake clock stands still between them, so
// only the distance can break the chain, and the third click starts again at 1.
TEST_F(ScrollingTest, DoubleClickNeedsTimeAndPlace) {
  Click(150, 150);
  Click(151, 152);  // within 3 units and the double-click time
  Click(155, 152);  // 4 units away
  DispatchAll();
  EXPECT_EQ(view->clickCounts, (std::vector<unsigned long>{1, 2, 1}));
}

TEST_F(ScrollingTest, DraggingLeftOfTheViewScrollsByWholeLines) {
  // Starts away from zero, since at the left limit there would be nothing left to scroll.
  view->SetImageOrigin(CGPoint{100, 0}, false);
  // The move and the release are posted before DispatchAll because the press starts a loop that
  // consumes them itself and ends only on the release.
  Mouse(MouseAction::kDown, 150, 150);
  Mouse(MouseAction::kMoved, 90, 150);  // 10 left of the view (its port x 0 at global 100)
  Mouse(MouseAction::kUp, 90, 150);
  DispatchAll();
  EXPECT_EQ(view->GetImageOrigin().x, 76);  // max(24 + 100 / 24, 24) = 28.17, cut to one line of 24
  EXPECT_EQ(view->results, (std::vector<unsigned short>{kMouseTrackingMouseDown, kMouseTrackingMouseDragged,
                                                        kMouseTrackingMouseUp}));
}

TEST_F(ScrollingTest, WithoutAutoScrollTheLoopNeverTimesOut) {
  // A zero step switches auto-scroll off, so the same drag as in the test before leaves the origin
  // at 100, and the loop waits without a timeout.
  view->SetAutoScrollStep(CGSize{0, 0});
  view->SetImageOrigin(CGPoint{100, 0}, false);
  Mouse(MouseAction::kDown, 150, 150);
  Mouse(MouseAction::kMoved, 90, 150);
  Mouse(MouseAction::kUp, 90, 150);
  DispatchAll();
  EXPECT_EQ(view->GetImageOrigin().x, 100);
  EXPECT_EQ(std::count(view->results.begin(), view->results.end(), kMouseTrackingTimedOut), 0);
}

TEST_F(ScrollingTest, HeldStillOutsideTheViewKeepsScrolling) {
  Mouse(MouseAction::kDown, 150, 150);
  Mouse(MouseAction::kMoved, 250, 150);  // right of the view
  // A local struct with a static function gives the C timer API a plain function pointer, which a
  // member function could not.
  struct Release {
    static void Later(EventLoopTimerRef, void*) { Mouse(MouseAction::kUp, 250, 150); }
  };
  EventLoopTimerRef timer = nullptr;
  // Time moves only when the test moves it: the release comes once the
  // clock has passed it, after the waits have timed out.
  InstallEventLoopTimer(GetCurrentEventLoop(), 0.35, 0, &Release::Later, nullptr, &timer);
  struct Clock {
    static void Tick(EventLoopTimerRef, void*) { carbontest::FakeClockTest::Advance(std::chrono::milliseconds(100)); }
  };
  EventLoopTimerRef ticker = nullptr;
  // Each tick moves the fake clock by 100 ms, so the fourth one passes the 0.35 s at which the
  // release is due. Without the ticker the release would never come and the tracking loop would
  // not end.
  InstallEventLoopTimer(GetCurrentEventLoop(), 0, 0.001, &Clock::Tick, nullptr, &ticker);
  DispatchAll();
  RemoveEventLoopTimer(timer);
  // The ticker repeats until it is removed, and left installed it would go on moving the clock.
  RemoveEventLoopTimer(ticker);
  EXPECT_GT(std::count(view->results.begin(), view->results.end(), kMouseTrackingTimedOut), 0);
  // One step is 24, so anything above that shows that more than one timeout scrolled the view.
  EXPECT_GT(view->GetImageOrigin().x, 24);
}

TEST_F(ScrollingTest, ZoomBackgroundAroundASmallImageOnly) {
  struct Drawer : Scroller {
    using Scroller::Scroller;
    OSStatus DoEventControlDraw(CCarbonEvent& event) override {
      // The last argument is an output: it receives the place of the image within the view.
      DrawZoomBackground(event, ColourRGBA{0, 1, 0, 1}, ColourRGBA{0, 0, 0, 1}, ColourRGBA{1, 0, 0, 1}, imageRect);
      return noErr;
    }
    CGRect imageRect{};
  };
  auto* drawer = new Drawer(HIObjectOfView(NewPane(window, Rect{0, 120, 100, 220})));
  // Scroller's constructor does not ask for draw events, so without this line the override would
  // not be called.
  drawer->AddEvent(kEventClassControl, kEventControlDraw);
  drawer->SetImageSize(CGSize{400, 300});
  wshost::UpdateNow();
  EXPECT_EQ(drawer->imageRect.origin.x, 0);
  EXPECT_EQ(drawer->imageRect.origin.y, 0);
  // The drawer covers global (220, 100) to (320, 200), so this is its centre. The mask drops the
  // top byte and compares only the colour.
  EXPECT_EQ(ScreenPixel(270, 150) & 0xFFFFFF, 0xFF0000u);  // all image
  drawer->SetImageSize(CGSize{50, 40});
  HIViewSetNeedsDisplay(drawer->GetControlRef(), true);
  wshost::UpdateNow();
  // The image is centred in the 100 by 100 view: (100 - 50) / 2 = 25 across and (100 - 40) / 2 =
  // 30 down.
  EXPECT_EQ(drawer->imageRect.origin.x, 25);
  EXPECT_EQ(drawer->imageRect.origin.y, 30);
  EXPECT_EQ(ScreenPixel(225, 105) & 0xFFFFFF, 0x00FF00u);  // background
  EXPECT_EQ(ScreenPixel(270, 150) & 0xFFFFFF, 0xFF0000u);  // image
}

TEST_F(ScrollingTest, ZoomAdjustsTheWindow) {
  HideMenuBar();
  view->SetImageSize(CGSize{300, 150});
  // Content 300 x 200 with the view 100 x 100 at its corner: margins 0
  // left and top, 200 right, 100 bottom.
  EXPECT_EQ(view->GetZoomContentSize(1).width, 500);
  EXPECT_EQ(view->GetZoomContentSize(2).height, 400);
  Rect before{};
  GetWindowBounds(window, kWindowContentRgn, &before);
  view->AdjustWindowForZoom(3);
  Rect after{};
  GetWindowBounds(window, kWindowContentRgn, &after);
  EXPECT_EQ(after, before);
  view->AdjustWindowForZoom(1);
  GetWindowBounds(window, kWindowContentRgn, &after);
  // The corner stays at (100, 100), and the content of 500 by 250 gives right 600 and bottom 350.
  EXPECT_EQ(after, (Rect{100, 100, 350, 600}));
  view->AdjustWindowForZoom(4);  // to the area's origin: 3 in, and the frame
  GetWindowBounds(window, kWindowContentRgn, &after);
  // With 3 taken off, the frame accounts for 1 at the left and 22 at the top.
  EXPECT_EQ(after.left, 4);
  EXPECT_EQ(after.top, 25);
}

TEST_F(ScrollingTest, OneShotRedrawLaterHappensOnceAndLeavesNoTimer) {
  wstest::Painter painter(view->GetControlRef(), wstest::kRed);
  // Paints what is already pending, so that the count taken next does not include the first draw
  // of the view.
  wshost::UpdateNow();
  const int before = painter.draws;
  EXPECT_EQ(CHIViewUtilities::SetNeedsDisplayIn(view->GetControlRef(), 0.25, 0), noErr);
  Turn();
  EXPECT_EQ(painter.draws, before);
  Advance(std::chrono::milliseconds(300));
  Turn();
  Turn();
  EXPECT_EQ(painter.draws, before + 1);
  // A second wait of the same length would show another draw if the timer were still repeating.
  Advance(std::chrono::milliseconds(300));
  Turn();
  Turn();
  EXPECT_EQ(painter.draws, before + 1);
}

TEST_F(ScrollingTest, RedrawLaterOfADisposedViewIsHarmless) {
  ControlRef pane = NewPane(window, Rect{0, 0, 10, 10});
  CHIViewUtilities::SetNeedsDisplayIn(pane, 0.1, 0);
  // The pane goes while its redraw is still pending. There is nothing to expect afterwards: the
  // test passes if the turn after the due time runs without touching the dead view.
  DisposeControl(pane);
  Advance(std::chrono::milliseconds(200));
  Turn();
}

TEST_F(ScrollingTest, ContentPointsBecomeViewPoints) {
  // The conversion adds the bounds origin, so (10, 20) becomes (10 + 5, 20 + 6).
  HIViewSetBoundsOrigin(view->GetControlRef(), 5, 6);
  CGPoint point{10, 20};
  EXPECT_EQ(CHIViewUtilities::ContentToView(view->GetControlRef(), point), noErr);
  EXPECT_EQ(point.x, 15);
  EXPECT_EQ(point.y, 26);
}

}  // namespace
