// Update regions, the paint walk and visible regions on small window trees,
// with regions written as lists of rectangles.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <vector>

#include "CHWindow.h"
#include "StRegion.h"
#include "WinMessages.h"
#include "WinRegions.h"
#include "window_test_support.h"

namespace win32test {
namespace {

// Builds small window trees under the root, changes them, and compares update regions, paint
// messages and visible regions with literal lists of boxes. CoversExactly joins a list into one
// region and compares areas, so how a shape is cut into boxes doesn't matter. Boxes are left, top,
// right, bottom, measured from the top left corner of the window under test. Making or showing
// windows can leave areas to update, so tests call ClearUpdates just before the change they
// measure. Regions from RectRegion belong to the fixture and are released in its teardown.
struct Box {
  int left, top, right, bottom;
};

// Whether the region covers exactly the union of the boxes.
testing::AssertionResult CoversExactly(HRGN region, std::initializer_list<Box> boxes) {
  // The kind is checked in the lookup, so a null handle or one of another kind gives the "no
  // region" failure instead of a bad cast.
  const auto* object = static_cast<CHRegion*>(CHObject::FromHandle(region, kHandleRegion));
  if (object == nullptr) return testing::AssertionFailure() << "no region";
  // Stays empty for an empty list, which is how a test says that nothing is covered. Only the
  // wrapper is const: UnionRgn writes the growing union into the region it holds.
  const StRegion expected;
  for (const Box& box : boxes) {
    // Rect is ordered top, left, bottom, right, unlike Box, and holds shorts. The box {10, 20,
    // 110, 70} becomes the Rect {20, 10, 70, 110}.
    const StRegion part(Rect{static_cast<short>(box.top), static_cast<short>(box.left),
                             static_cast<short>(box.bottom), static_cast<short>(box.right)});
    UnionRgn(expected, part, expected);
  }
  if (EqualRgn(object->GetRegionRef(), expected)) return testing::AssertionSuccess();
  testing::AssertionResult failure = testing::AssertionFailure() << "the region holds";
  for (const Rect& rect : object->GetRegionRef()->rects) {
    // Printed in the order of Box, so the output can be held against the expected list.
    failure << " (" << rect.left << "," << rect.top << "," << rect.right << "," << rect.bottom << ")";
  }
  return failure;
}

// Origin and size in the parent's coordinates: it covers (50, 50) to (70, 70).
constexpr CGRect kMovedChild{{50, 50}, {20, 20}};

class PaintingTest : public WindowsTest {
 protected:
  // Empties the update regions of the window and all below it.
  void ClearUpdates(CHWindow* window) {
    // Sets the region itself rather than going through SetUpdateRegion, which would spread to
    // parents and children and does nothing while redraw is not allowed.
    Wyndle::SetRectRgn(window->GetUpdateRegion(), 0, 0, 0, 0);
    for (std::size_t i = 0; i < window->GetNumChildren(); ++i) ClearUpdates(window->GetChildByIndex(i));
  }
  // The handle is remembered for the teardown, so a test must not release it itself.
  HRGN RectRegion(int left, int top, int right, int bottom) {
    HRGN region = CreateRectRgn(left, top, right, bottom);
    regions_.push_back(region);
    return region;
  }
  void TearDown() override {
    for (HRGN region : regions_) CHObject::FromHandle(region)->Release();
    WindowsTest::TearDown();
  }
  // Adds to the style bits already there; writing the new bit alone would drop the others.
  static void AddStyle(CHWindow* window, LONG style) {
    window->SetValue(GWL_STYLE, window->GetValue(GWL_STYLE) | style, false);
  }

  std::vector<HRGN> regions_;
};

TEST_F(PaintingTest, InvalidationReachesDownAndValidationReachesUp) {
  CHWindow* panel = MakeChild(root_, 10, 10, 100, 100);
  CHWindow* button = MakeChild(panel, 20, 20, 30, 30);
  ClearUpdates(root_);

  // The root's (0, 0) to (50, 50) is moved by each child's origin and cut to its size. The panel
  // at (10, 10) gets 40 by 40, and the button at (20, 20) inside it gets 20 by 20.
  root_->SetUpdateRegion(RectRegion(0, 0, 50, 50), true);
  EXPECT_TRUE(CoversExactly(root_->GetUpdateRegion(), {{0, 0, 50, 50}}));
  EXPECT_TRUE(CoversExactly(panel->GetUpdateRegion(), {{0, 0, 40, 40}}));
  EXPECT_TRUE(CoversExactly(button->GetUpdateRegion(), {{0, 0, 20, 20}}));

  // A null region means the whole window, and false takes it away. The button covers (20, 20) to
  // (50, 50) of the panel and (30, 30) to (60, 60) of the root, so both lose that corner and keep
  // an L shape, written as two boxes.
  button->SetUpdateRegion(nullptr, false);
  EXPECT_TRUE(CoversExactly(button->GetUpdateRegion(), {}));
  EXPECT_TRUE(CoversExactly(panel->GetUpdateRegion(), {{0, 0, 40, 20}, {0, 20, 20, 40}}));
  EXPECT_TRUE(CoversExactly(root_->GetUpdateRegion(), {{0, 0, 50, 30}, {0, 30, 30, 50}}));

  // Adding stays inside the window.
  button->SetUpdateRegion(RectRegion(-10, -10, 100, 5), true);
  EXPECT_TRUE(CoversExactly(button->GetUpdateRegion(), {{0, 0, 30, 5}}));
}

TEST_F(PaintingTest, NothingChangesWhileRedrawIsNotAllowed) {
  CHWindow* panel = MakeChild(root_, 10, 10, 100, 100);
  ClearUpdates(root_);
  root_->SetUpdateRegion(nullptr, true);
  panel->SetRedrawAllowed(false);
  // Neither the panel nor the root above it may lose anything, so the refusal has to come before
  // the walk upwards.
  panel->SetUpdateRegion(nullptr, false);
  EXPECT_TRUE(CoversExactly(panel->GetUpdateRegion(), {{0, 0, 100, 100}}));
  EXPECT_TRUE(CoversExactly(root_->GetUpdateRegion(), {{0, 0, 400, 300}}));
  ClearUpdates(root_);
  // The other direction: invalidating the root must pass over a panel that doesn't allow redraw.
  root_->SetUpdateRegion(nullptr, true);
  EXPECT_TRUE(CoversExactly(panel->GetUpdateRegion(), {}));
}

TEST_F(PaintingTest, ShowingHidingAndChangesMarkWhatNeedsPainting) {
  root_->SetVisible(true);
  CHWindow* panel = MakeChild(root_, 10, 20, 100, 50);
  ClearUpdates(root_);
  panel->SetVisible(false);
  // The panel at (10, 20) is 100 by 50, so it uncovers (10, 20) to (110, 70) of the root. Showing
  // it again marks the panel's own area instead.
  EXPECT_TRUE(CoversExactly(root_->GetUpdateRegion(), {{10, 20, 110, 70}})) << "the former place in the parent";
  panel->SetVisible(true);
  EXPECT_TRUE(CoversExactly(panel->GetUpdateRegion(), {{0, 0, 100, 50}}));
  ClearUpdates(root_);
  // A new window is already enabled, so this sets the value it has.
  panel->SetEnabled(true);
  EXPECT_TRUE(CoversExactly(panel->GetUpdateRegion(), {})) << "no change, nothing to paint";
  panel->SetEnabled(false);
  EXPECT_TRUE(CoversExactly(panel->GetUpdateRegion(), {{0, 0, 100, 50}}));
  ClearUpdates(root_);
  panel->SetTitle(CString("Title"));
  EXPECT_TRUE(CoversExactly(panel->GetUpdateRegion(), {{0, 0, 100, 50}}));
}

TEST_F(PaintingTest, OnlyAShownRootAsksTheWindowSystemToDraw) {
  CHWindow* panel = MakeChild(root_, 10, 10, 100, 100);
  // As a Rect this is 400 wide and 300 high, the root's whole content. Validating it empties the
  // window system's own update region, which is separate from the one the root keeps.
  const Rect content{0, 0, 300, 400};
  ValidWindowRect(root_->GetWindowRef(), &content);
  Rect asked{};
  // The hidden root still records the area for itself but passes no request on to the window
  // system.
  root_->Invalidate();
  GetWindowBounds(root_->GetWindowRef(), kWindowUpdateRgn, &asked);
  EXPECT_TRUE(EmptyRect(&asked)) << "the root is hidden";
  EXPECT_TRUE(CoversExactly(root_->GetUpdateRegion(), {{0, 0, 400, 300}}));

  root_->SetVisible(true);
  // Showing the root may mark areas in both places, so both are emptied before the panel's request
  // is measured.
  ClearUpdates(root_);
  ValidWindowRect(root_->GetWindowRef(), &content);
  panel->SetUpdateRegion(RectRegion(5, 5, 15, 25), true);
  GetWindowBounds(root_->GetWindowRef(), kWindowUpdateRgn, &asked);
  // The panel's (5, 5) to (15, 25) is (15, 15) to (25, 35) in the root and (65, 115) to (75, 135)
  // on the screen, written here as top, left, bottom, right.
  const Rect expected{115, 65, 135, 75};  // global: the root's content starts at (50, 100)
  EXPECT_EQ(asked, expected);

  // While the window system has the root draw, the area is not asked for again.
  ValidWindowRect(root_->GetWindowRef(), &content);
  root_->SetWindowSystemInvalidation(false);
  panel->Invalidate();
  // Switching it back on doesn't make up for the request that was held back.
  root_->SetWindowSystemInvalidation(true);
  GetWindowBounds(root_->GetWindowRef(), kWindowUpdateRgn, &asked);
  EXPECT_TRUE(EmptyRect(&asked));
}

TEST_F(PaintingTest, PaintWalkGoesParentFirstThenChildrenBottomToTop) {
  CHWindow* lower = MakeChild(root_, 0, 0, 100, 100);
  CHWindow* lowerInner = MakeChild(lower, 10, 10, 20, 20);
  CHWindow* upper = MakeChild(root_, 50, 50, 100, 100);
  CHWindow* hidden = MakeChild(root_, 0, 0, 50, 50);
  CHWindow* elsewhere = MakeChild(root_, 300, 200, 50, 50);
  hidden->SetVisible(false);
  ClearUpdates(root_);
  root_->Invalidate();
  // Dropped after the setup, since making and hiding windows sends messages of its own.
  gReceived.clear();
  // The area ends at (200, 200), so the window at (300, 200) lies outside it. Later siblings lie
  // above earlier ones, so painting in the order of creation leaves the upper window on top.
  root_->DrawWindowContent(RECT{0, 0, 200, 200});
  const std::vector<Received> expected = {
      {rootHandle(), WM_PAINT, 0},
      {lower->GetHWND(), WM_NCPAINT, 1},      {lower->GetHWND(), WM_PAINT, 0},
      {lowerInner->GetHWND(), WM_NCPAINT, 1}, {lowerInner->GetHWND(), WM_PAINT, 0},
      {upper->GetHWND(), WM_NCPAINT, 1},      {upper->GetHWND(), WM_PAINT, 0},
  };
  EXPECT_EQ(gReceived, expected) << "the hidden child and the one outside the area are passed over";
  (void)elsewhere;

  // A window with nothing to update is not painted, its children still are.
  ClearUpdates(root_);
  // Marks the inner window alone. The walk has to pass through the root and the lower window to
  // reach it, without sending them anything.
  lowerInner->Invalidate();
  gReceived.clear();
  root_->DrawWindowContent(RECT{0, 0, 400, 300});
  const std::vector<Received> innerOnly = {{lowerInner->GetHWND(), WM_NCPAINT, 1},
                                           {lowerInner->GetHWND(), WM_PAINT, 0}};
  EXPECT_EQ(gReceived, innerOnly);
}

TEST_F(PaintingTest, AWindowDestroyedWhilePaintingEndsOnlyItsOwnWalk) {
  CHWindow* doomed = MakeChild(root_, 0, 0, 100, 100);
  MakeChild(doomed, 10, 10, 20, 20);
  CHWindow* upper = MakeChild(root_, 50, 50, 100, 100);
  const HWND doomedHandle = doomed->GetHWND();
  ClearUpdates(root_);
  root_->Invalidate();
  gReceived.clear();
  gReact = [&](UINT message, LPARAM) {
    // Runs inside the doomed window's own WM_PAINT, which the procedure has already recorded, so
    // the last entry names the window being painted. The walk can't touch that window or its child
    // list afterwards.
    if (message == WM_PAINT && gReceived.back().window == doomedHandle) doomed->Release();
  };
  root_->DrawWindowContent(RECT{0, 0, 400, 300});
  EXPECT_EQ(CHWindow::FromHandle(doomedHandle), nullptr);
  ASSERT_FALSE(gReceived.empty());
  // The root's walk over its other children must go on, so the upper window's paint comes last.
  EXPECT_EQ(gReceived.back(), (Received{upper->GetHWND(), WM_PAINT, 0}));
}

TEST_F(PaintingTest, VisibleRegionsFollowTheClippingStyles) {
  root_->SetVisible(true);
  CHWindow* panel = MakeChild(root_, 10, 10, 200, 150);
  CHWindow* lower = MakeChild(panel, 0, 0, 100, 100);
  CHWindow* upper = MakeChild(panel, 50, 50, 100, 100);
  CHWindow* hidden = MakeChild(panel, 0, 0, 20, 20);
  CHWindow* overhanging = MakeChild(panel, 180, 140, 50, 50);
  hidden->SetVisible(false);
  // The panel has this style in both of its cases, yet its children are cut out only where the
  // argument asks for it.
  AddStyle(panel, WS_CLIPCHILDREN);
  AddStyle(lower, WS_CLIPSIBLINGS);
  AddStyle(upper, WS_CLIPSIBLINGS);
  struct Case {
    const char* name;
    CHWindow* window;
    bool clipChildren;
    std::initializer_list<Box> expected;
  };
  // Siblings with the clipping style cut each other whichever lies on top. The overlap is (50, 50)
  // to (100, 100) in the lower window and (0, 0) to (50, 50) in the upper. The overhanging child
  // starts at (180, 140) in a panel of 200 by 150, which leaves it 20 by 10.
  const Case cases[] = {
      {"the lower sibling loses what the upper one covers", lower, false, {{0, 0, 100, 50}, {0, 50, 50, 100}}},
      {"the upper sibling loses what the lower one covers", upper, false, {{50, 0, 100, 50}, {0, 50, 100, 100}}},
      {"a parent without children cut out", panel, false, {{0, 0, 200, 150}}},
      {"a parent with its shown children cut out", panel, true,
       {{100, 0, 200, 50}, {150, 50, 200, 140}, {0, 100, 50, 150}, {150, 140, 180, 150}}},
      {"a child cut to its parent", overhanging, false, {{0, 0, 20, 10}}},
      {"a hidden window", hidden, false, {}},
  };
  const HRGN region = RectRegion(0, 0, 0, 0);
  for (const Case& c : cases) {
    // The same region is written again for each case. A hidden window counts as success with an
    // empty region, not as failure.
    ASSERT_TRUE(c.window->CalculateVisibleRegion(region, false, c.clipChildren));
    EXPECT_TRUE(CoversExactly(region, c.expected)) << c.name;
  }

  // Under a hidden ancestor nothing is visible.
  panel->SetVisible(false);
  ASSERT_TRUE(lower->CalculateVisibleRegion(region, false, false));
  EXPECT_TRUE(CoversExactly(region, {}));
  // Failure is kept for a handle that isn't a region, here a window's.
  EXPECT_FALSE(lower->CalculateVisibleRegion(reinterpret_cast<HRGN>(rootHandle()), false, false));

  // Regions kept from before follow every later change of the tree.
  panel->SetVisible(true);
  // From (60, 70) the sibling covers the lower window's corner (60, 70) to (100, 100), leaving a
  // strip of 70 rows above and 60 columns beside it.
  upper->SetFrame(CGRect{{60, 70}, {100, 100}}, false);
  ASSERT_TRUE(lower->CalculateVisibleRegion(region, false, false));
  EXPECT_TRUE(CoversExactly(region, {{0, 0, 100, 70}, {0, 70, 60, 100}})) << "a sibling moved";
  lower->SetValue(GWL_STYLE, lower->GetValue(GWL_STYLE) & ~WS_CLIPSIBLINGS, false);
  ASSERT_TRUE(lower->CalculateVisibleRegion(region, false, false));
  EXPECT_TRUE(CoversExactly(region, {{0, 0, 100, 100}})) << "siblings no longer clipped";
  // The style goes back on first, so that the full area below can only come from the sibling's
  // end.
  AddStyle(lower, WS_CLIPSIBLINGS);
  upper->Release();
  ASSERT_TRUE(lower->CalculateVisibleRegion(region, false, false));
  EXPECT_TRUE(CoversExactly(region, {{0, 0, 100, 100}})) << "a sibling destroyed";
}

// A region kept from before follows every change that reaches it: of an
// ancestor's sibling, of a child, of an ancestor, of its place in the
// tree; a change in another branch leaves it as it was.
TEST_F(PaintingTest, KeptVisibleRegionsFollowChangesAnywhereAboveAndBelow) {
  root_->SetVisible(true);
  CHWindow* panelA = MakeChild(root_, 10, 10, 200, 150);
  CHWindow* panelB = MakeChild(root_, 90, 0, 100, 50);
  CHWindow* target = MakeChild(panelA, 0, 0, 100, 100);
  CHWindow* child = MakeChild(target, 10, 10, 20, 20);
  CHWindow* elsewhere = MakeChild(panelB, 0, 0, 10, 10);
  AddStyle(panelA, WS_CLIPSIBLINGS);
  AddStyle(panelB, WS_CLIPSIBLINGS);
  // The child is cut out of the target by this style together with the true argument in the loop.
  AddStyle(target, WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
  struct Step {
    const char* name;
    std::function<void()> change;
    std::initializer_list<Box> expected;
  };
  // The steps build on one another, so their order matters. At first the other panel covers (80,
  // 0) to (100, 40) of the target and the child (10, 10) to (30, 30). In the last step the
  // target's new parent lies at (150, 0), where the first panel covers everything left of 60 and
  // below 10, and the child still takes (50, 50) to (70, 70).
  const Step steps[] = {
      {"as made", [] {}, {{0, 0, 80, 10}, {0, 10, 10, 30}, {30, 10, 80, 30}, {0, 30, 80, 40}, {0, 40, 100, 100}}},
      {"an ancestor's sibling moves away", [&] { panelB->SetFrame(CGRect{{150, 0}, {100, 100}}, false); },
       {{0, 0, 100, 10}, {0, 10, 10, 30}, {30, 10, 100, 30}, {0, 30, 100, 100}}},
      {"a child moves", [&] { child->SetInitialFrame(&kMovedChild, nullptr); },
       {{0, 0, 100, 50}, {0, 50, 50, 70}, {70, 50, 100, 70}, {0, 70, 100, 100}}},
      {"a window in another branch moves", [&] { elsewhere->SetInitialFrame(&kMovedChild, nullptr); },
       {{0, 0, 100, 50}, {0, 50, 50, 70}, {70, 50, 100, 70}, {0, 70, 100, 100}}},
      {"an ancestor hides", [&] { panelA->SetVisible(false); }, {}},
      {"it shows again", [&] { panelA->SetVisible(true); },
       {{0, 0, 100, 50}, {0, 50, 50, 70}, {70, 50, 100, 70}, {0, 70, 100, 100}}},
      {"it moves to the other panel", [&] { target->SetParent(panelB); },
       {{0, 0, 100, 10}, {60, 10, 100, 50}, {70, 50, 100, 70}, {60, 70, 100, 100}}},
  };
  const HRGN region = RectRegion(0, 0, 0, 0);
  for (const Step& step : steps) {
    step.change();
    // Asking after each step leaves a kept result behind for the next change to outdate.
    ASSERT_TRUE(target->CalculateVisibleRegion(region, false, true));
    EXPECT_TRUE(CoversExactly(region, step.expected)) << step.name;
  }
}

}  // namespace
}  // namespace win32test
