// The window calls: state, placing, showing, the hierarchy, finding
// windows, coordinates and the system metrics.
#include <gtest/gtest.h>

#include <vector>

#include "Displays.h"
#include "WinWindowCalls.h"
#include "window_test_support.h"

// Rectangles compare field by field (found by the argument's namespace).
static bool operator==(const RECT& a, const RECT& b) {
  // The comparison is exact on all four edges, so an expected rectangle must name right and bottom
  // as coordinates, not as width and height.
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

namespace {

using win32test::gReceived;
using win32test::Received;

// The DLGC_STATIC answer is what marks windows of this class as static controls.
// WindowFromPointGivesAStaticControlsParent relies on it: without it the label there would be an
// ordinary window. Everything else takes the default handling.
LRESULT CALLBACK StaticProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_GETDLGCODE) return DLGC_STATIC;
  return DefWindowProcA(window, message, wParam, lParam);
}

class WindowApiTest : public win32test::WindowsTest {
 protected:
  // The base set-up runs first and TearDown undoes the steps in reverse. A failed registration is
  // fatal, so the test body does not run, though TearDown still does.
  void SetUp() override {
    WindowsTest::SetUp();
    WNDCLASSA record{};
    record.lpfnWndProc = StaticProcedure;
    record.lpszClassName = "StaticTest";
    ASSERT_NE(RegisterClassA(&record), 0);
  }
  void TearDown() override {
    // The name has to be free again for the next test, whose SetUp registers the same class.
    UnregisterClassA("StaticTest", nullptr);
    WindowsTest::TearDown();
  }
  // Turns the origin and size of a frame into edges so that it can be compared as a RECT: origin
  // (10, 25) with size 30 by 30 becomes {10, 25, 40, 55}. The casts cut off fractions.
  static RECT FrameInParent(const CHWindow* window) {
    CGRect frame{};
    window->GetFrame(frame, false);
    return RECT{LONG(frame.origin.x), LONG(frame.origin.y), LONG(frame.origin.x + frame.size.width),
                LONG(frame.origin.y + frame.size.height)};
  }
};

TEST_F(WindowApiTest, SetWindowPosPlacesAChildInItsParentsClientArea) {
  CHWindow* parent = MakeChild(root_, 0, 0, 200, 200);
  const CGRect frame{{0, 0}, {200, 200}};
  const CGRect client{{0, 5}, {200, 195}};  // the client area starts 5 points down
  parent->SetInitialFrame(&frame, &client);
  CHWindow* child = MakeChild(parent, 0, 0, 30, 30);
  // SWP_NOSIZE makes the zero width and height irrelevant, and SWP_NOZORDER does the same for the
  // null insert-after handle. The position counts from the client area, so y = 20 becomes 20 + 5 =
  // 25 in the parent's frame, while x stays 10.
  EXPECT_TRUE(SetWindowPos(child->GetHWND(), nullptr, 10, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER));
  EXPECT_EQ(FrameInParent(child), (RECT{10, 25, 40, 55}));
  EXPECT_FALSE(SetWindowPos(nullptr, nullptr, 0, 0, 0, 0, 0));
}

// Children lists the bottom window first, so a raised window moves to the end. With SWP_NOACTIVATE
// even an explicit HWND_TOP leaves the list as it was; the same call without that flag changes
// {bottom, top} to {top, bottom}.
TEST_F(WindowApiTest, NoActivateKeepsTheOrder) {
  CHWindow* bottom = MakeChild(root_, 0, 0, 10, 10);
  CHWindow* top = MakeChild(root_, 0, 0, 10, 10);
  SetWindowPos(bottom->GetHWND(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(Children(root_), (std::vector<CHWindow*>{bottom, top}));
  SetWindowPos(bottom->GetHWND(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(Children(root_), (std::vector<CHWindow*>{top, bottom}));
}

// Each row gives the minimised flag before the command and the two flags expected after it.
// SW_RESTORE shows the window but leaves it minimised, whereas SW_SHOWMAXIMIZED clears the flag.
// Command 12, which has no meaning here, changes nothing.
TEST_F(WindowApiTest, EveryShowCommand) {
  const struct {
    const char* name;
    int command;
    bool minimisedBefore;
    bool visible;
    bool minimised;
  } cases[] = {
      {"hide", SW_HIDE, false, false, false},
      {"normal", SW_SHOWNORMAL, false, true, false},
      {"show", SW_SHOW, false, true, false},
      {"default", SW_SHOWDEFAULT, false, true, false},
      {"no activate", SW_SHOWNOACTIVATE, false, true, false},
      {"minimised, no activate", SW_SHOWMINNOACTIVE, false, true, false},
      {"no activation", SW_SHOWNA, false, true, false},
      {"restore keeps minimised", SW_RESTORE, true, true, true},
      {"show minimised", SW_SHOWMINIMIZED, false, true, true},
      {"minimise", SW_MINIMIZE, false, true, true},
      {"force minimise", SW_FORCEMINIMIZE, false, true, true},
      {"maximise", SW_SHOWMAXIMIZED, true, true, false},
      {"unknown", 12, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CHWindow* child = MakeChild(root_, 0, 0, 10, 10);
    // Starting hidden means that a visible result must come from the command itself.
    child->SetVisible(false);
    child->SetMinimised(c.minimisedBefore);
    // The result is not the earlier visibility: every child was hidden before the call, yet TRUE
    // is expected each time, even for the unknown command. A null handle gives FALSE.
    EXPECT_TRUE(Wyndle::ShowWindow(child->GetHWND(), c.command));
    EXPECT_EQ(child->IsVisible(false), c.visible);
    EXPECT_EQ(IsIconic(child->GetHWND()) != FALSE, c.minimised);
    child->Release();
  }
  EXPECT_FALSE(Wyndle::ShowWindow(nullptr, SW_SHOW));
}

// The list and the stopping window are globals because the callback is a plain function. They keep
// their values between walks, so a test sets both before it enumerates.
std::vector<HWND> gEnumerated;
HWND gStopAt = nullptr;
BOOL CALLBACK Enumerate(HWND window, LPARAM) {
  // The window is recorded before the stop is decided, so the one that ends the walk is still in
  // the list.
  gEnumerated.push_back(window);
  return window != gStopAt;
}

TEST_F(WindowApiTest, EnumChildWindowsWalksDepthFirstAndStopsAtOnce) {
  CHWindow* a = MakeChild(root_, 0, 0, 10, 10);
  CHWindow* a1 = MakeChild(a, 0, 0, 5, 5);
  CHWindow* a2 = MakeChild(a, 0, 0, 5, 5);
  CHWindow* b = MakeChild(root_, 0, 0, 10, 10);
  gEnumerated.clear();
  gStopAt = nullptr;
  EXPECT_TRUE(EnumChildWindows(rootHandle(), Enumerate, 0));
  EXPECT_EQ(gEnumerated, (std::vector<HWND>{a->GetHWND(), a1->GetHWND(), a2->GetHWND(), b->GetHWND()}));
  gEnumerated.clear();
  gStopAt = a1->GetHWND();
  // Stopping at a1 must end the whole walk and not just the level below a: neither its sibling a2
  // nor the later root child b is visited, and the call reports FALSE.
  EXPECT_FALSE(EnumChildWindows(rootHandle(), Enumerate, 0));
  EXPECT_EQ(gEnumerated, (std::vector<HWND>{a->GetHWND(), a1->GetHWND()}));
  // A window without children gives TRUE, as nothing could stop the walk. gStopAt still names a1,
  // which is not below b.
  EXPECT_TRUE(EnumChildWindows(b->GetHWND(), Enumerate, 0));
}

TEST_F(WindowApiTest, HierarchyCalls) {
  CHWindow* a = MakeChild(root_, 0, 0, 10, 10);
  CHWindow* a1 = MakeChild(a, 0, 0, 5, 5);
  EXPECT_EQ(GetParent(a1->GetHWND()), a->GetHWND());
  EXPECT_EQ(GetParent(rootHandle()), nullptr);
  EXPECT_EQ(GetAncestor(a1->GetHWND(), GA_ROOT), rootHandle());
  EXPECT_EQ(GetAncestor(a1->GetHWND(), GA_PARENT), a->GetHWND());
  // 7 is none of the GA_ values, and such a request gives null, not a default ancestor.
  EXPECT_EQ(GetAncestor(a1->GetHWND(), 7), nullptr);
  // A null parent counts as being above the window, while a window is not its own child, as the
  // last check of this group shows.
  EXPECT_TRUE(IsChild(nullptr, a1->GetHWND()));
  EXPECT_TRUE(IsChild(rootHandle(), a1->GetHWND()));
  EXPECT_FALSE(IsChild(a1->GetHWND(), rootHandle()));
  EXPECT_FALSE(IsChild(a->GetHWND(), a->GetHWND()));
  CHWindow* b = MakeChild(root_, 0, 0, 10, 10);
  // The result is the former parent. From here on a1 hangs below b, which sets up the refusal at
  // the end: putting b under a1 would close a loop in the tree.
  EXPECT_EQ(SetParent(a1->GetHWND(), b->GetHWND()), a->GetHWND());
  EXPECT_EQ(GetParent(a1->GetHWND()), b->GetHWND());
  EXPECT_EQ(SetParent(b->GetHWND(), a1->GetHWND()), nullptr);  // under its own child
}

TEST_F(WindowApiTest, StateCalls) {
  CHWindow* child = MakeChild(root_, 0, 0, 10, 10);
  const HWND handle = child->GetHWND();
  EXPECT_TRUE(IsWindow(handle));
  EXPECT_TRUE(IsWindowEnabled(handle));
  // Drops the messages of the creation so that the comparison below sees just what EnableWindow
  // sends.
  gReceived.clear();
  // EnableWindow answers whether the window was disabled before the call, not whether the call
  // succeeded. FALSE is therefore the right answer for disabling an enabled window.
  EXPECT_FALSE(EnableWindow(handle, FALSE));  // was enabled
  EXPECT_FALSE(IsWindowEnabled(handle));
  EXPECT_TRUE(EnableWindow(handle, FALSE));  // no change: no message
  EXPECT_TRUE(EnableWindow(handle, TRUE));  // was disabled
  EXPECT_FALSE(EnableWindow(handle, 2));    // any non-zero enables; no change
  // Each change of the state reaches the window as WM_ENABLE, at once.
  EXPECT_EQ(gReceived, (std::vector<Received>{{handle, WM_ENABLE, FALSE}, {handle, WM_ENABLE, TRUE}}));
  // A null window counts as disabled, so both answers agree: it "was disabled" here and is not
  // enabled on the next line.
  EXPECT_TRUE(EnableWindow(nullptr, TRUE));
  EXPECT_FALSE(IsWindowEnabled(nullptr));
  // Visibility depends on the ancestors too. Hiding the root makes the child invisible without
  // touching the child's own flag, so showing the root brings it back.
  root_->SetVisible(false);
  EXPECT_FALSE(Wyndle::IsWindowVisible(handle));
  root_->SetVisible(true);
  EXPECT_TRUE(Wyndle::IsWindowVisible(handle));
  EXPECT_TRUE(DestroyWindow(handle));
  EXPECT_FALSE(IsWindow(handle));
  // The handle outlives its window, and a second destruction must be refused, not act on a dead
  // window.
  EXPECT_FALSE(DestroyWindow(handle));
}

TEST_F(WindowApiTest, CoordinatesBetweenWindowsAndTheScreen) {
  CHWindow* a = MakeChild(root_, 10, 20, 100, 100);
  CHWindow* b = MakeChild(root_, 50, 70, 100, 100);
  RECT rect{};
  ASSERT_TRUE(GetWindowRect(a->GetHWND(), &rect));
  EXPECT_EQ(rect, (RECT{60, 120, 160, 220}));  // the root's content starts at (50, 100)
  ASSERT_TRUE(GetClientRect(a->GetHWND(), &rect));
  EXPECT_EQ(rect, (RECT{0, 0, 100, 100}));
  POINT point{1, 2};
  // The client area of a starts at (60, 120) on the screen, so (1, 2) becomes (61, 122). The next
  // call takes that result on: 61 - 100 = -39 and 122 - 170 = -48.
  ClientToScreen(a->GetHWND(), &point);
  EXPECT_EQ(point.x, 61);
  EXPECT_EQ(point.y, 122);
  ScreenToClient(b->GetHWND(), &point);  // b's client starts at (100, 170)
  EXPECT_EQ(point.x, -39);
  EXPECT_EQ(point.y, -48);
  POINT points[2] = {{0, 0}, {5, 5}};
  // Going from a to b adds (60 - 100, 120 - 170) = (-40, -50) to each point, so (5, 5) becomes
  // (-35, -45).
  const int offset = MapWindowPoints(a->GetHWND(), b->GetHWND(), points, 2);
  EXPECT_EQ(points[0].x, -40);
  EXPECT_EQ(points[0].y, -50);
  EXPECT_EQ(points[1].x, -35);
  // The offset comes back packed, x in the low word and y in the high word: 0xFFD8 and 0xFFCE make
  // 0xFFCEFFD8. The mask keeps the sign bits of the negative x out of the half that holds y.
  EXPECT_EQ(offset, static_cast<int>((static_cast<DWORD>(-40) & 0xFFFF) | (static_cast<DWORD>(-50) << 16)));
  EXPECT_EQ(MapWindowPoints(a->GetHWND(), b->GetHWND(), nullptr, 2), 0);
  POINT toScreen{0, 0};
  // A null target window stands for the screen, so the client origin of a comes out at x = 60.
  MapWindowPoints(a->GetHWND(), nullptr, &toScreen, 1);
  EXPECT_EQ(toScreen.x, 60);
}

TEST_F(WindowApiTest, WindowFromPointGivesAStaticControlsParent) {
  CHWindow* panel = MakeChild(root_, 0, 0, 200, 200);
  const HWND label = CreateWindowExA(0, "StaticTest", "", WS_CHILD | WS_VISIBLE, 10, 10, 50, 20, panel->GetHWND(),
                                     nullptr, nullptr, nullptr);
  ASSERT_NE(label, nullptr);
  // The point is (20, 15) in the panel and so inside the label, which spans 10 to 60 across and 10
  // to 30 down. The answer is the panel all the same.
  EXPECT_EQ(WindowFromPoint(POINT{50 + 20, 100 + 15}), panel->GetHWND());
  EXPECT_EQ(WindowFromPoint(POINT{50 + 100, 100 + 100}), panel->GetHWND());
  panel->SetEnabled(false);
  // A disabled panel is not replaced by the root behind it: the result is null.
  EXPECT_EQ(WindowFromPoint(POINT{50 + 100, 100 + 100}), nullptr);
}

TEST_F(WindowApiTest, FindWindowByClassAndTitle) {
  const HWND made = CreateWindowExA(0, "WindowsTest", "Finder", WS_CAPTION, 0, 0, 50, 50, nullptr, nullptr, nullptr,
                                    nullptr);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(FindWindowA("WindowsTest", "Finder"), made);
  // A null class name matches nothing here, even when the title fits.
  EXPECT_EQ(FindWindowA(nullptr, "Finder"), nullptr);
  EXPECT_EQ(FindWindowA("Other", "Finder"), nullptr);
  EXPECT_NE(FindWindowA("WindowsTest", ""), nullptr);
  const ATOM atom = windowClass_->GetAtom();
  // A class atom may be passed in place of the name's pointer, widened to pointer size first.
  EXPECT_EQ(FindWindowA(reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(atom)), "Finder"), made);
  // The window has no parent, so the test destroys it itself.
  DestroyWindow(made);
}

TEST_F(WindowApiTest, SystemMetricsAndTheDesktopFollowTheDisplay) {
  displayhost::SetDisplays({{1, CGRectMake(0, 0, 1280, 800)}});
  EXPECT_EQ(xGetSystemMetrics(SM_CXSCREEN), 1280);
  EXPECT_EQ(xGetSystemMetrics(SM_CYSCREEN), 800);
  // Changing the display between two reads shows that the metrics follow it and are not kept from
  // the first call.
  displayhost::SetDisplays({{1, CGRectMake(0, 0, 1024, 768)}});
  EXPECT_EQ(xGetSystemMetrics(SM_CXSCREEN), 1024);
  RECT desktop{};
  // A null window means the desktop, whose client area covers the display.
  GetClientRect(nullptr, &desktop);
  EXPECT_EQ(desktop, (RECT{0, 0, 1024, 768}));
  EXPECT_EQ(xGetSystemMetrics(SM_CMONITORS), 1);
  EXPECT_EQ(xGetSystemMetrics(SM_CXVSCROLL), 16);
  // A metric that is not provided reads as 0, just like the invalid index -1.
  EXPECT_EQ(xGetSystemMetrics(SM_CXSMICON), 0);
  EXPECT_EQ(xGetSystemMetrics(-1), 0);
  // The root counts as a child of the desktop, although GetParent gives null for it.
  EXPECT_TRUE(IsChild(GetDesktopWindow(), rootHandle()));
  EXPECT_EQ(GetDesktopWindow(), Wyndle::gDesktopWnd);
}

}  // namespace
