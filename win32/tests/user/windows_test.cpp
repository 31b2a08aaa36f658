// Windows: the tree of a root and its children, coordinates, z-order, hit
// tests, window values, showing and destruction, with the messages the
// window procedures receive compared with a table per scenario.
#include <gtest/gtest.h>

#include <vector>

#include "CHWindow.h"
#include "WinClasses.h"
#include "WinFonts.h"
#include "WinMessages.h"
#include "WinWindowCalls.h"
#include "window_test_support.h"

namespace win32test {
namespace {

TEST_F(WindowsTest, FramesAndPointsFollowTheTree) {
  // The fixture's Carbon rectangle lists top, left, bottom and right, so 100, 50, 400, 450 becomes
  // an origin of (50, 100) and a size of 400 by 300.
  CGRect frame{};
  root_->GetFrame(frame, false);
  EXPECT_EQ(frame.origin.x, 50);
  EXPECT_EQ(frame.origin.y, 100);
  EXPECT_EQ(frame.size.width, 400);
  EXPECT_EQ(frame.size.height, 300);

  CHWindow* panel = MakeChild(root_, 10, 20, 100, 80);
  CHWindow* button = MakeChild(panel, 5, 5, 20, 20);
  EXPECT_EQ(button->GetRoot(), root_);
  // Root offsets add up along the parents: 10 + 5 across and 20 + 5 down.
  EXPECT_EQ(button->GetRootOffset().x, 15);
  EXPECT_EQ(button->GetRootOffset().y, 25);
  CGPoint point{0, 0};
  // A null window stands for the screen. The button's corner is at 50 + 15 = 65 and 100 + 25 =
  // 125, and converting that into the panel takes off the root's origin and the panel's (10, 20),
  // leaving (5, 5).
  CHWindow::ConvertPoint(point, button, nullptr);
  EXPECT_EQ(point.x, 65);
  EXPECT_EQ(point.y, 125);
  CHWindow::ConvertPoint(point, nullptr, panel);
  EXPECT_EQ(point.x, 5);
  EXPECT_EQ(point.y, 5);

  // A client rect moves the client space, not the frame.
  const CGRect client{{15, 25}, {90, 70}};
  // The client rectangle is given in the same space as the frame, so its corner (15, 25) lies (5,
  // 5) inside the frame's (10, 20). The null frame leaves the old one in place.
  panel->SetInitialFrame(nullptr, &client);
  CGPoint offset{};
  panel->GetClientOffset(offset);
  EXPECT_EQ(offset.x, 5);
  EXPECT_EQ(offset.y, 5);
  // With true, GetFrame answers for the client area, hence 90 and not 100.
  panel->GetFrame(frame, true);
  EXPECT_EQ(frame.size.width, 90);
}

TEST_F(WindowsTest, HitTestsTakeTheTopChildAndIncludeTheFarCorner) {
  CHWindow* lower = MakeChild(root_, 0, 0, 100, 100);
  CHWindow* upper = MakeChild(root_, 50, 50, 100, 100);
  CHWindow* inner = MakeChild(upper, 10, 10, 30, 30);
  // Deeper than any tree built here, so the depth never limits the search.
  const unsigned long anyDepth = 100;
  struct Case {
    const char* name;
    CGPoint point;
    CHWindow* expected;
  };
  // The points are in the root's space. The upper child spans 50 to 150, and a point on its far
  // edge still counts as inside, as does (400, 300) for the root, while 401 is out.
  const Case cases[] = {
      {"the overlap goes to the upper sibling", {55, 55}, upper},
      {"the inner child of the upper one", {65, 65}, inner},
      {"the lower sibling's own part", {10, 10}, lower},
      {"the bottom-right corner of the upper one", {150, 150}, upper},
      {"the root's bottom-right corner", {400, 300}, root_},
      {"outside the root", {401, 10}, nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(root_->FindWindowFromPoint(c.point, true, anyDepth), c.expected) << c.name;
  }
  // Without the limit this point belongs to the inner child, as in the table above.
  EXPECT_EQ(root_->FindWindowFromPoint({65, 65}, true, 1), upper) << "depth limited to the root's children";

  // Hit-transparent windows let the point through to what lies below.
  upper->SetValue(GWLX_HITTRANSPARENT, 1, false);
  // The second argument decides whether hit-transparent windows are taken: false skips them, true
  // takes them all the same. Skipping a window does not skip its children, so the inner child is
  // still found.
  EXPECT_EQ(root_->FindWindowFromPoint({55, 55}, false, anyDepth), lower);
  EXPECT_EQ(root_->FindWindowFromPoint({55, 55}, true, anyDepth), upper);
  EXPECT_EQ(root_->FindWindowFromPoint({65, 65}, false, anyDepth), inner);

  // Bottom-most, the upper child loses the overlap; hidden, it is never hit.
  upper->SetValue(GWLX_HITTRANSPARENT, 0, false);
  // Both children still cover the point, so only their order decides which one is hit; hiding them
  // one by one then hands the point to the next window below.
  upper->SetOrder(HWND_BOTTOM);
  EXPECT_EQ(root_->FindWindowFromPoint({55, 55}, true, anyDepth), lower);
  lower->SetVisible(false);
  EXPECT_EQ(root_->FindWindowFromPoint({55, 55}, true, anyDepth), upper);
  upper->SetVisible(false);
  EXPECT_EQ(root_->FindWindowFromPoint({55, 55}, true, anyDepth), root_);
}

TEST_F(WindowsTest, OrderMovesAChildAmongItsSiblingsOnly) {
  CHWindow* a = MakeChild(root_, 0, 0, 10, 10);
  CHWindow* b = MakeChild(root_, 0, 0, 10, 10);
  CHWindow* c = MakeChild(root_, 0, 0, 10, 10);
  CHWindow* stranger = MakeChild(a, 0, 0, 5, 5);
  struct Case {
    const char* name;
    CHWindow* moved;
    HWND insertAfter;
    std::vector<CHWindow*> expected;
  };
  // Children are listed from the bottom up and a new child goes on top, so the order starts as a,
  // b, c. Each case continues from the order the one before it left, so the rows cannot be
  // rearranged. Moving above a stranger or above itself changes nothing.
  const Case cases[] = {
      {"top to the bottom", c, HWND_BOTTOM, {c, a, b}},
      {"bottom to the top", c, HWND_TOP, {a, b, c}},
      {"topmost is the top", a, HWND_TOPMOST, {b, c, a}},
      {"not topmost is the top too", b, HWND_NOTOPMOST, {c, a, b}},
      {"directly above a sibling", b, c->GetHWND(), {c, b, a}},
      {"above a window that is not a sibling", a, stranger->GetHWND(), {c, b, a}},
      {"above itself", a, a->GetHWND(), {c, b, a}},
  };
  // Inside the loop c is the case and hides the window of the same name.
  for (const Case& c : cases) {
    c.moved->SetOrder(c.insertAfter);
    EXPECT_EQ(Children(root_), c.expected) << c.name;
  }
}

TEST_F(WindowsTest, ANewParentMustNotLieBelowTheWindow) {
  CHWindow* panel = MakeChild(root_, 10, 10, 100, 100);
  CHWindow* inner = MakeChild(panel, 5, 5, 50, 50);
  CHWindow* side = MakeChild(root_, 200, 0, 100, 100);
  // Accepting any of these three would put a window below itself and close the tree into a loop. A
  // refusal must leave the tree as it was.
  EXPECT_FALSE(panel->SetParent(inner));
  EXPECT_FALSE(panel->SetParent(panel));
  EXPECT_FALSE(root_->SetParent(panel));
  EXPECT_EQ(inner->GetParent(), panel);

  // The panel keeps its position relative to its parent and brings its own child along, so the
  // inner window now lies at 200 + 10 + 5 = 215 across and 0 + 10 + 5 = 15 down.
  ASSERT_TRUE(panel->SetParent(side));
  EXPECT_EQ(Children(side), std::vector<CHWindow*>{panel});
  EXPECT_EQ(Children(root_), std::vector<CHWindow*>{side});
  EXPECT_EQ(inner->GetRootOffset().x, 215);
  EXPECT_EQ(inner->GetRootOffset().y, 15);
}

TEST_F(WindowsTest, ValuesPropertiesAndChildIds) {
  const auto procedure = reinterpret_cast<WNDPROC>(root_->GetValue(GWL_WNDPROC));
  // The value stored for the procedure is not the function's own address but stands for a
  // procedure object, which FromValue finds again.
  EXPECT_NE(procedure, &RecordingProcedure);
  EXPECT_EQ(CWindowProcedure::FromValue(procedure), root_->GetWindowProcedure());
  EXPECT_EQ(root_->GetValue(GWL_USERDATA), 0);
  root_->SetValue(GWL_USERDATA, -77, false);
  EXPECT_EQ(root_->GetValue(GWL_USERDATA), -77);
  // A dialog procedure index on a window that is no dialog is a plain value.
  root_->SetValue(DWL_DLGPROC, 1234, false);
  EXPECT_EQ(root_->GetValue(DWL_DLGPROC), 1234);
  // The number stored under the dialog index must not be taken for a procedure.
  EXPECT_EQ(root_->GetDialogProcedure(), nullptr);

  root_->SetProperty(CWinResourceID("Owner"), 42);
  EXPECT_EQ(root_->GetProperty(CWinResourceID("Owner")), 42);
  // A missing property reads as 0 and is no error.
  EXPECT_EQ(root_->GetProperty(CWinResourceID("Other")), 0);

  CHWindow* first = MakeChild(root_, 0, 0, 10, 10);
  CHWindow* second = MakeChild(root_, 0, 0, 10, 10);
  first->SetValue(GWL_ID, 7, false);
  second->SetValue(GWL_ID, 8, false);
  EXPECT_EQ(root_->GetChildByID(8), second);
  EXPECT_EQ(root_->GetChildByID(9), nullptr);
  // Two children have the indexes 0 and 1, so 2 is the first one out of range and gives null.
  EXPECT_EQ(root_->GetChildByIndex(2), nullptr);
}

TEST_F(WindowsTest, ShowingSendsItsMessagesAndKeepsTheStyleBit) {
  // The child is made directly because MakeChild would already show it, and the messages of the
  // first showing are what is checked here.
  auto* child = new CHWindow(root_, windowClass_, false);
  GiveProcedure(child);
  gReceived.clear();
  child->SetVisible(true);
  child->SetVisible(true);
  child->SetVisible(false);
  const HWND window = child->GetHWND();
  // The second request to show sends WM_SHOWWINDOW again but no WM_WINDOWPOSCHANGED, since nothing
  // changed: two messages, then one, then two for hiding.
  const std::vector<Received> expected = {
      {window, WM_SHOWWINDOW, TRUE},  {window, WM_WINDOWPOSCHANGED, 0}, {window, WM_SHOWWINDOW, TRUE},
      {window, WM_SHOWWINDOW, FALSE}, {window, WM_WINDOWPOSCHANGED, 0},
  };
  EXPECT_EQ(gReceived, expected);
  EXPECT_EQ(child->GetValue(GWL_STYLE) & WS_VISIBLE, 0);
  child->SetVisible(true);
  EXPECT_NE(child->GetValue(GWL_STYLE) & WS_VISIBLE, 0);
  EXPECT_TRUE(child->IsVisible(false));
  // With true the ancestors count as well, so a shown child of a hidden root is not visible.
  EXPECT_FALSE(child->IsVisible(true)) << "the root is still hidden";
  root_->SetVisible(true);
  EXPECT_TRUE(child->IsVisible(true));
  EXPECT_TRUE(IsWindowVisible(root_->GetWindowRef()));
}

TEST_F(WindowsTest, AFrameChangeTakesWhatTheProcedureLeaves) {
  CHWindow* child = MakeChild(root_, 10, 10, 100, 100);
  std::vector<UINT> changedFlags;
  // This runs inside the recording procedure, after the message is recorded, and edits the
  // structures behind lParam before the caller reads them back.
  gReact = [&](UINT message, LPARAM lParam) {
    if (message == WM_WINDOWPOSCHANGING) reinterpret_cast<WINDOWPOS*>(lParam)->cx = 50;  // at most 50 wide
    // The mask keeps the two lowest flags, SWP_NOSIZE and SWP_NOMOVE, which tell what stayed the
    // same.
    if (message == WM_WINDOWPOSCHANGED) changedFlags.push_back(reinterpret_cast<WINDOWPOS*>(lParam)->flags & 3);
    if (message == WM_NCCALCSIZE) {
      auto* client = reinterpret_cast<RECT*>(lParam);
      client->left += 2;
      client->top += 3;
    }
  };
  gReceived.clear();
  // The width of 300 is cut to 50 by the procedure and the position is unchanged, so the change is
  // reported with SWP_NOMOVE.
  child->SetFrame(CGRect{{10, 10}, {300, 100}}, true);
  // With false the window is not asked beforehand, so there is no WM_WINDOWPOSCHANGING. The size
  // equals the one left by the first call, and only the move is reported, with SWP_NOSIZE.
  child->SetFrame(CGRect{{20, 30}, {50, 100}}, false);
  const HWND window = child->GetHWND();
  const std::vector<Received> expected = {
      {window, WM_WINDOWPOSCHANGING, 0}, {window, WM_NCCALCSIZE, FALSE}, {window, WM_WINDOWPOSCHANGED, 0},
      {window, WM_NCCALCSIZE, FALSE},    {window, WM_WINDOWPOSCHANGED, 0},
  };
  EXPECT_EQ(gReceived, expected);
  EXPECT_EQ(changedFlags, (std::vector<UINT>{SWP_NOMOVE, SWP_NOSIZE}));
  CGRect frame{};
  child->GetFrame(frame, false);
  EXPECT_EQ(frame.origin.x, 20);
  EXPECT_EQ(frame.size.width, 50);
  CGPoint offset{};
  child->GetClientOffset(offset);
  // Two WM_NCCALCSIZE messages each added 2 and 3, yet the offset is (2, 3): every calculation
  // starts from the whole frame and does not build on the last one.
  EXPECT_EQ(offset.x, 2);
  EXPECT_EQ(offset.y, 3);
  // The root offset follows the frame's corner and leaves out the client inset of 3.
  EXPECT_EQ(child->GetRootOffset().y, 30);

  root_->SetFrame(CGRect{{60, 70}, {200, 150}}, true);
  root_->GetFrame(frame, false);
  EXPECT_EQ(frame.origin.x, 60);
  EXPECT_EQ(frame.size.height, 150);
}

TEST_F(WindowsTest, TitleAndFont) {
  root_->SetTitle(CString("Board"));
  CFStringRef title = nullptr;
  // The title is read from the window system's own window as well, so both copies have to agree.
  ASSERT_EQ(CopyWindowTitleAsCFString(root_->GetWindowRef(), &title), 0);
  EXPECT_EQ(CString(title, true), CString("Board"));
  EXPECT_EQ(root_->GetTitle(), CString("Board"));

  // The window keeps its font alive after the caller lets go of it.
  const HFONT handle = CreateFontA(12, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  auto* font = static_cast<CHFont*>(CHObject::FromHandle(handle, kHandleFont));
  ASSERT_NE(font, nullptr);
  root_->SetFont(font);
  font->Release();
  EXPECT_EQ(CHObject::FromHandle(handle, kHandleFont), font);
  root_->SetFont(nullptr);
  // The window held the last reference, so taking its font away ends the font and its handle no
  // longer finds anything.
  EXPECT_EQ(CHObject::FromHandle(handle, kHandleFont), nullptr);
}

TEST_F(WindowsTest, DestroyingAParentDestroysItsChildrenBetweenItsOwnMessages) {
  CHWindow* parent = MakeChild(root_, 0, 0, 100, 100);
  CHWindow* first = MakeChild(parent, 0, 0, 10, 10);
  CHWindow* second = MakeChild(parent, 0, 0, 10, 10);
  // The handles are saved first because the window objects are gone once the parent is released.
  const HWND handles[] = {parent->GetHWND(), first->GetHWND(), second->GetHWND()};
  gReceived.clear();
  parent->Release();
  // The children go between the parent's two messages, each one finished before the next begins,
  // in the order they were made.
  const std::vector<Received> expected = {
      {handles[0], WM_DESTROY, 0},   {handles[1], WM_DESTROY, 0}, {handles[1], WM_NCDESTROY, 0},
      {handles[2], WM_DESTROY, 0},   {handles[2], WM_NCDESTROY, 0}, {handles[0], WM_NCDESTROY, 0},
  };
  EXPECT_EQ(gReceived, expected);
  for (HWND handle : handles) EXPECT_EQ(CHWindow::FromHandle(handle), nullptr);
  EXPECT_EQ(root_->GetNumChildren(), 0u);
  // The desktop window, once made, lives as long as the process.
  std::list<CHWindow*> live = CHWindow::GetWindowList(false);
  // Whether the desktop window is in the list depends on what ran earlier in the process; removing
  // it is harmless when it is not there.
  live.remove(CHWindow::FromHandle(Wyndle::gDesktopWnd));
  EXPECT_EQ(live, std::list<CHWindow*>{root_});
}

TEST_F(WindowsTest, AWindowLiesOnTheMainDisplay) {
  CHWindow* child = MakeChild(root_, 5, 5, 10, 10);
  // A child has no window system window of its own, yet it must still name a display.
  EXPECT_EQ(child->GetDisplayRef().GetGDHandle(), GetMainDevice());
  EXPECT_TRUE(root_->GetDisplayRef().IsMainDisplay());
}

TEST_F(WindowsTest, TheClassOfAWindowByItsHandle) {
  char name[32];
  std::fill(std::begin(name), std::end(name), 'x');
  EXPECT_EQ(GetClassNameA(rootHandle(), name, 0), 0);
  EXPECT_EQ(name[0], 'x');  // a size of 0 writes nothing
  // The size includes the terminating zero: 4 leaves room for "Win", and the result counts only
  // the 3 characters copied. The full name returns 11.
  EXPECT_EQ(GetClassNameA(rootHandle(), name, 4), 3);
  EXPECT_STREQ(name, "Win");
  EXPECT_EQ(GetClassNameA(rootHandle(), name, sizeof name), 11);
  EXPECT_STREQ(name, "WindowsTest");

  // The procedure value is a record that calls the class's procedure.
  const auto procedure = reinterpret_cast<WNDPROC>(GetClassLongA(rootHandle(), GCL_WNDPROC));
  EXPECT_EQ(procedure, windowClass_->GetWindowProcedure()->GetValue());
  gReceived.clear();
  // The call must reach the recording procedure with the window, message and wParam unchanged.
  CallWindowProcA(procedure, rootHandle(), WM_USER, 5, 0);
  EXPECT_EQ(gReceived, (std::vector<Received>{{rootHandle(), WM_USER, 5}}));

  EXPECT_EQ(SetClassLongA(rootHandle(), GCL_STYLE, CS_OWNDC), 0u);  // the fixture's class has no style
  EXPECT_EQ(GetClassLongA(rootHandle(), GCL_STYLE), CS_OWNDC);
  // The style belongs to the class and not to the window whose handle was used, so the class
  // object shows the new value too.
  EXPECT_EQ(windowClass_->GetClassStyle(), CS_OWNDC);
  // The setter returns the replaced style, and this call also puts back the 0 the class started
  // with.
  EXPECT_EQ(SetClassLongA(rootHandle(), GCL_STYLE, 0), CS_OWNDC);
  // An index the class does not know reads as 0.
  EXPECT_EQ(GetClassLongA(rootHandle(), 1234), 0u);

  // No window has this handle, so each call has to fail with 0 instead of following it.
  const HWND stale = reinterpret_cast<HWND>(-3);
  EXPECT_EQ(GetClassNameA(stale, name, sizeof name), 0);
  EXPECT_EQ(GetClassLongA(stale, GCL_STYLE), 0u);
  EXPECT_EQ(SetClassLongA(stale, GCL_STYLE, 1), 0u);
}

}  // namespace
}  // namespace win32test
