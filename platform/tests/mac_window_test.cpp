// The window class, window utilities and menu item properties.
#include <chrono>

#include "CHIView.h"
#include "CHIViewUtilities.h"
#include "CMacWindow.h"
#include "CMenuUtilities.h"
#include "CRootControl.h"
#include "CWindowUtilities.h"
#include "window_test_support.h"

namespace {

using wstest::FourCC;

// Records the parent movements it is told of.
struct DeltaRecorder : CHIView {
  using CHIView::CHIView;
  // Only logs the delta and does not call the base version, so each entry stands for one
  // notification.
  void HandleSuperResize(const CRect& delta) override { deltas.push_back(delta); }
  std::vector<CRect> deltas;
};

// Holds at most one CMacWindow per test, in `window`. A test that deletes it early must also set
// the pointer to null, or TearDown deletes it a second time.
class MacWindowTest : public wstest::WindowSystemTest {
 protected:
  // The CMacWindow goes before the base fixture's own clean-up runs. Deleting null does nothing,
  // so a test need not have made a window.
  void TearDown() override {
    delete window;
    WindowSystemTest::TearDown();
  }
  // Overwrites `window` without deleting the one before, so a second call within a test needs a
  // delete first. CRect takes left, top, right, bottom while Rect lists top, left, bottom, right:
  // the content here is 300 wide and 200 tall.
  CMacWindow* MakeWindow(unsigned long windowClass, short brush = 0) {
    window = new CMacWindow(windowClass, kWindowStandardDocumentAttributes, CRect(100, 100, 400, 300), brush);
    ShowWindow(window->GetWindowRef());
    return window;
  }
  CMacWindow* window = nullptr;
};

TEST_F(MacWindowTest, ResizingTellsTheViewsAndMovingDoesNot) {
  MakeWindow(kDocumentWindowClass);
  auto* recorder = new DeltaRecorder(HIObjectOfView(NewPane(window->GetWindowRef(), Rect{10, 10, 50, 50})));
  // Window events that no window handler takes go on to the application target. A recorder there
  // stays empty only if the window reports the bounds change as handled.
  wstest::Recorder unhandled(GetApplicationEventTarget(), {{kEventClassWindow, kEventWindowBoundsChanged}});
  // Still 200 tall and 300 wide, only 10 lower and 20 further right, so there is no size change to
  // report.
  const Rect moved{110, 120, 310, 420};
  SetWindowBounds(window->GetWindowRef(), kWindowContentRgn, &moved);
  EXPECT_TRUE(recorder->deltas.empty());
  const Rect resized{110, 120, 320, 460};  // 40 wider, 10 taller
  SetWindowBounds(window->GetWindowRef(), kWindowContentRgn, &resized);
  ASSERT_EQ(recorder->deltas.size(), 1u);
  const CRect& delta = recorder->deltas[0];
  // The delta holds the change of each edge, not a rectangle: the content went from 200 by 300 to
  // 210 by 340, so bottom is 10, right is 40, and top and left stay 0.
  EXPECT_EQ((std::vector<short>{delta.top, delta.left, delta.bottom, delta.right}), (std::vector<short>{0, 0, 10, 40}));
  EXPECT_TRUE(unhandled.seen.empty());  // handled, also when only moved
}

TEST_F(MacWindowTest, ViewsFollowTheWindowByTheirResizeOptions) {
  MakeWindow(kDocumentWindowClass);
  // In content 200 tall and 300 wide, this pane leaves a margin of 10 on all four sides.
  CHIView* view = CHIViewUtilities::GetCHIView(NewPane(window->GetWindowRef(), Rect{10, 10, 190, 290}), true);
  view->SetLayoutOptions(0, 27, CRect());
  window->SetWindowBounds(CRect(100, 100, 500, 400), kWindowContentRgn, 0);
  // The content is now 300 tall and 400 wide. Bottom 300 - 10 = 290 and right 400 - 10 = 390, so
  // the margins held and the view stretched both ways.
  EXPECT_EQ(static_cast<const Rect&>(view->GetControlBounds()), (Rect{10, 10, 290, 390}));
}

TEST_F(MacWindowTest, ContentBoundsSetThroughTheStructure) {
  MakeWindow(kDocumentWindowClass);
  EXPECT_EQ(window->SetWindowBounds(CRect(50, 60, 250, 160), kWindowContentRgn, 0), noErr);
  EXPECT_EQ(static_cast<const Rect&>(window->GetWindowBounds(kWindowContentRgn)), (Rect{60, 50, 160, 250}));
  EXPECT_EQ(window->SetWindowBounds(CRect(70, 60, 270, 160), kWindowContentRgn, 1), noErr);  // with a transition
  // Read straight after the call, so the window must already be at its target when SetWindowBounds
  // returns, with a transition too.
  EXPECT_EQ(window->GetWindowBounds(kWindowContentRgn).left, 70);
}

TEST_F(MacWindowTest, SheetsAndMovableModalsGetTheirBrushes) {
  struct BrushCase {
    unsigned long windowClass;
    short brush;
    std::uint32_t colour;
  };
  // The brush argument is 0 in each case, so the differing colours come from the window class
  // alone. Compositing is expected for the sheet only.
  for (const BrushCase& c : {BrushCase{kSheetWindowClass, 0, 0xF6FDFD}, BrushCase{kMovableModalWindowClass, 0, 0xF6FDFD},
                             BrushCase{kDocumentWindowClass, 0, 0xFFFFFF}}) {
    MakeWindow(c.windowClass, c.brush);
    // Draws what is pending, so that the pixel read below already shows the background.
    wshost::UpdateNow();
    Rect content{};
    GetWindowBounds(window->GetWindowRef(), kWindowContentRgn, &content);
    // The mask drops the top byte and leaves the 24 colour bits. The class is printed because the
    // loop hides which case failed.
    EXPECT_EQ(ScreenPixel(content.left + 5, content.top + 5) & 0xFFFFFF, c.colour) << c.windowClass;
    WindowAttributes attributes = 0;
    GetWindowAttributes(window->GetWindowRef(), &attributes);
    EXPECT_EQ((attributes & kWindowCompositingAttribute) != 0, c.windowClass == kSheetWindowClass);
    // The window's attribute and the root control's own answer must agree, as they are asked for
    // separately.
    EXPECT_EQ(window->GetRootControl()->IsCompositing(), c.windowClass == kSheetWindowClass);
    delete window;
    window = nullptr;
  }
}

TEST_F(MacWindowTest, WrappingAnExistingWindowHoldsAReference) {
  WindowRef existing = NewWindow(kDocumentWindowClass, Rect{100, 100, 200, 200});
  {
    // The inner block ends the wrapper's life before the window's, so that what it leaves behind
    // can be checked.
    CMacWindow wrapper(existing);
    // One reference from the window's creation and one held by the wrapper.
    EXPECT_EQ(GetWindowRetainCount(existing), 2u);
    EXPECT_EQ(wrapper.GetRootControl()->GetControlRef(), HIViewGetRoot(existing));
    // Root bounds are local to the window: content at (100, 100) to (200, 200) gives 0 to 100 both
    // ways.
    EXPECT_EQ(static_cast<const Rect&>(wrapper.GetRootControl()->GetControlBounds()), (Rect{0, 0, 100, 100}));
  }
  EXPECT_EQ(GetWindowRetainCount(existing), 1u);
  // The root view outlives the wrapper, but no CHIView may remain attached to it. Passing false
  // looks one up without making it.
  EXPECT_EQ(CHIViewUtilities::GetCHIView(HIViewGetRoot(existing), false), nullptr);
}

TEST_F(MacWindowTest, PropertiesAndSheetFlag) {
  MakeWindow(kDocumentWindowClass);
  // A property that was never set reads as 0, so a caller cannot tell it from a stored 0.
  EXPECT_EQ(window->GetPropertyInteger(FourCC("prnt")), 0u);
  // An address fills more than 32 bits on common 64-bit systems, so a store that cut the value
  // short would show.
  const unsigned long address = reinterpret_cast<unsigned long>(this);
  EXPECT_EQ(window->SetPropertyInteger(FourCC("prnt"), address), noErr);
  EXPECT_EQ(window->GetPropertyInteger(FourCC("prnt")), address);
  CCarbonEvent opening(kEventClassWindow, kEventWindowSheetOpening);
  // The flag changes although the event is reported as not handled, which lets other handlers see
  // it as well.
  EXPECT_EQ(opening.SendToTarget(GetWindowEventTarget(window->GetWindowRef())), eventNotHandledErr);
  EXPECT_TRUE(window->IsSheetOpen());
  CCarbonEvent closing(kEventClassWindow, kEventWindowSheetClosing);
  closing.SendToTarget(GetWindowEventTarget(window->GetWindowRef()));
  EXPECT_FALSE(window->IsSheetOpen());
}

TEST_F(MacWindowTest, RootControlErasesItsWindowAndOnlyInvalidatesOnSetBounds) {
  MakeWindow(kDocumentWindowClass);
  CRootControl* root = window->GetRootControl();
  // Empties the update region first, so that what is measured below comes from SetControlBounds
  // alone.
  wshost::UpdateNow();
  root->SetControlBounds(CRect(0, 0, 10, 10));
  // The root keeps the full content size; the 10 by 10 rectangle asked for is not taken as its new
  // bounds.
  EXPECT_EQ(static_cast<const Rect&>(root->GetControlBounds()), (Rect{0, 0, 200, 300}));
  Rect update{};
  GetWindowBounds(window->GetWindowRef(), kWindowUpdateRgn, &update);
  // The update region is in screen coordinates: (0, 0, 10, 10) moved by the content's origin at
  // (100, 100).
  EXPECT_EQ(update, (Rect{100, 100, 110, 110}));
  EXPECT_EQ(root->GetSuperHIView(), nullptr);
}

TEST_F(MacWindowTest, ModalLoopRunsUntilQuit) {
  MakeWindow(kMovableModalWindowClass);
  struct Quit {
    static void Now(EventLoopTimerRef, void* window) { static_cast<CMacWindow*>(window)->QuitModalEventLoop(); }
  };
  EventLoopTimerRef timer = nullptr;
  // Must be installed before the modal loop starts, since that call blocks. With no delay and no
  // interval the timer fires once, when the loop first gets to it, and receives the window as its
  // user data.
  InstallEventLoopTimer(GetCurrentEventLoop(), 0, 0, &Quit::Now, window, &timer);
  EXPECT_EQ(window->RunModalEventLoop(), noErr);
  RemoveEventLoopTimer(timer);
  // The loop has ended by now, so a second quit finds no modal state and reports that instead of
  // succeeding.
  EXPECT_EQ(window->QuitModalEventLoop(), windowNoAppModalStateErr);
}

using WindowUtilitiesTest = wstest::WindowSystemTest;

TEST_F(WindowUtilitiesTest, BorderlessWindowsHaveNoFrame) {
  WindowRef window = nullptr;
  const Rect content{100, 100, 200, 300};
  ASSERT_EQ(CreateCustomWindow(CWindowUtilities::GetBorderlessWDEFSpec(), kPlainWindowClass, 0, &content, &window), noErr);
  windows_.push_back(window);
  // The gap holds four frame widths, not a rectangle. All zero means structure and content
  // coincide, which the bounds below confirm.
  const Rect gap = CWindowUtilities::GetStructureContentGap(window);
  EXPECT_EQ(gap, (Rect{0, 0, 0, 0}));
  Rect structure{};
  GetWindowBounds(window, kWindowStructureRgn, &structure);
  EXPECT_EQ(structure, content);
  std::uint32_t features = 0;
  // Calls the window definition directly, as the Window Manager would. The result goes through the
  // pointer passed in the long, and the return value 1 tells that it was filled in.
  EXPECT_EQ(CWindowUtilities::BorderlessWDEF(0, window, kWindowMsgGetFeatures, reinterpret_cast<long>(&features)), 1);
  EXPECT_EQ(features, 0x40004312u);
  EXPECT_EQ(CWindowUtilities::BorderlessWDEF(0, window, kWindowMsgHitTest, 0), wInContent);
  OpaqueRgnHandle region;
  GetWindowRegionRec request{&region, kWindowTitleBarRgn};
  CWindowUtilities::BorderlessWDEF(0, window, kWindowMsgGetRegion, reinterpret_cast<long>(&request));
  // A window without a frame has no title bar, so its region must come back empty.
  EXPECT_TRUE(EmptyRgn(&region));
}

TEST_F(WindowUtilitiesTest, FrameWidthsAndWindowsOfAClass) {
  WindowRef document = NewWindow(kDocumentWindowClass, Rect{100, 100, 200, 200});
  WindowRef front = NewWindow(kDocumentWindowClass, Rect{100, 300, 200, 400});
  NewWindow(kFloatingWindowClass, Rect{300, 100, 400, 200});
  NewWindow(kDocumentWindowClass, Rect{300, 300, 400, 400}, false);
  EXPECT_EQ(CWindowUtilities::GetStructureContentGap(document), (Rect{22, 1, 1, 1}));
  // Front to back: the later window comes first. True leaves out the hidden document window, false
  // counts it too, and the floating window is of another class in both.
  EXPECT_EQ(CWindowUtilities::GetWindowsOfClass(kDocumentWindowClass, true),
            (std::vector<OpaqueWindowPtr*>{front, document}));
  EXPECT_EQ(CWindowUtilities::GetWindowsOfClass(kDocumentWindowClass, false).size(), 3u);
}

TEST_F(WindowUtilitiesTest, AvailableAreaLeavesRoomForPalettesAtTheEdges) {
  WindowRef window = NewWindow(kDocumentWindowClass, Rect{200, 200, 400, 600});
  // Screen 1280 x 800 less the menu bar: (22, 0, 800, 1280), inset by 3,
  // less the frame (22 top, 1 at the sides and bottom).
  CGRect area = CWindowUtilities::GetAvailableWindowBounds(window);
  // Left is 0 + 3 inset + 1 frame = 4; top is 22 menu bar + 3 inset + 22 frame = 47; width is 1280
  // - 2 * (3 + 1) = 1272.
  EXPECT_EQ(area.origin.x, 4);
  EXPECT_EQ(area.origin.y, 47);
  EXPECT_EQ(area.size.width, 1272);
  NewWindow(kFloatingWindowClass, Rect{100, 10, 300, 110});   // 10 from the left edge
  NewWindow(kFloatingWindowClass, Rect{100, 1190, 300, 1275});  // 5 from the right edge
  area = CWindowUtilities::GetAvailableWindowBounds(window);
  // The area now starts at 116 instead of 4, past the left palette's right edge at 110 plus a gap
  // of 5 and the frame. On the other side it ends at 1184, before the right palette.
  EXPECT_EQ(area.origin.x, 110 + 5 + 1);
  EXPECT_EQ(area.origin.x + area.size.width, 1190 - 5 - 1);
}

TEST(FadeWindowTest, TwentyStepsOverTheTimeEndingAtTheTarget) {
  displayhost::SetDisplays({{1, CGRectMake(0, 0, 1280, 800)}});
  WindowRef window = nullptr;
  const Rect content{100, 100, 200, 200};
  ASSERT_EQ(CreateNewWindow(kPlainWindowClass, 0, &content, &window), noErr);
  const auto start = std::chrono::steady_clock::now();
  // Returns only when the fade is over, which is why the time can be taken around the call.
  CWindowUtilities::FadeWindow(window, 0.2, 0.0f, 1.0f);
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  float alpha = 0;
  GetWindowAlpha(window, &alpha);
  // Compared exactly: the last step has to land on the target itself, without a rounding error
  // from adding up steps.
  EXPECT_EQ(alpha, 1.0f);
  // Allows 0.01 less than the 0.2 asked for. There is no upper limit, so a busy machine does not
  // fail the test.
  EXPECT_GE(elapsed, 0.19);
  DisposeWindow(window);
}

TEST(MenuUtilitiesTest, ItemPropertiesByTag) {
  // A null menu reads as 0, and setting a property on it is ignored.
  EXPECT_EQ(CMenuUtilities::GetMenuItemProperty(nullptr, 1, FourCC("cmnd")), 0u);
  CMenuUtilities::SetMenuItemProperty(nullptr, 1, FourCC("cmnd"), 5);
  MenuRef menu = nullptr;
  ASSERT_EQ(CreateNewMenu(1, 0, &menu), noErr);
  AppendMenuItemTextWithCFString(menu, CFSTR("New Game"), 0, FourCC("newg"), nullptr);
  // The item's command ID is set, yet the property with this tag is still 0: the two are stored
  // apart.
  EXPECT_EQ(CMenuUtilities::GetMenuItemProperty(menu, 1, FourCC("cmnd")), 0u);
  // Uses all 64 bits, so losing either half on the way in or out would show.
  const unsigned long wide = 0x0123456789ABCDEFul;
  CMenuUtilities::SetMenuItemProperty(menu, 1, FourCC("cmnd"), wide);
  EXPECT_EQ(CMenuUtilities::GetMenuItemProperty(menu, 1, FourCC("cmnd")), wide);
  CMenuUtilities::SetMenuItemProperty(menu, 7, FourCC("cmnd"), 1);  // no such item
  EXPECT_EQ(CMenuUtilities::GetMenuItemProperty(menu, 7, FourCC("cmnd")), 0u);
  std::uint32_t size = 0;
  // Reads past the utility to the menu itself: the value is kept whole under the shared creator
  // code.
  EXPECT_EQ(GetMenuItemPropertySize(menu, 1, kMenuItemPropertyCreator, FourCC("cmnd"), &size), noErr);
  EXPECT_EQ(size, sizeof(unsigned long));
  DisposeMenu(menu);
}

}  // namespace
