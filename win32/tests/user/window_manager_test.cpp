// Creating windows (the messages they receive, in order, per scenario),
// failed and self-destroying creations, and capture and focus moving
// between windows.
#include <gtest/gtest.h>

#include <vector>

#include "CEventManager.h"
#include "CWindowManager.h"
#include "WinMessages.h"
#include "WinWindows.h"
#include "window_test_support.h"

namespace win32test {
namespace {

constexpr UINT kAskWindowClass = 0x380;
constexpr UINT kAskWindowAttributes = 0x381;
constexpr WPARAM kPlainRootAttributes = kWindowStandardHandlerAttribute | kWindowAsyncDragAttribute;

class WindowManagerTest : public WindowsTest {
 protected:
  void TearDown() override {
    for (HWND handle : handles_) {
      if (CHWindow* window = CHWindow::FromHandle(handle)) window->Release();
    }
    MSG msg{};
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    WindowsTest::TearDown();
  }
  CHWindow* Create(CHWindow* parent, LONG style, int x, int y, int cx, int cy, const char* className = "WindowsTest") {
    gReceived.clear();
    CHWindow* window = CHWindow::Create(nullptr, nullptr, CWinResourceID(className), parent, style, 0, x, y, cx, cy,
                                        CString("made"), nullptr, 0, false);
    if (window != nullptr) handles_.push_back(window->GetHWND());
    return window;
  }
  static CGRect FrameOf(const CHWindow* window) {
    CGRect frame{};
    window->GetFrame(frame, false);
    return frame;
  }
  static void ExpectFrame(const CHWindow* window, CGFloat x, CGFloat y, CGFloat width, CGFloat height) {
    const CGRect frame = FrameOf(window);
    EXPECT_EQ(frame.origin.x, x);
    EXPECT_EQ(frame.origin.y, y);
    EXPECT_EQ(frame.size.width, width);
    EXPECT_EQ(frame.size.height, height);
  }

  std::vector<HWND> handles_;
};

TEST_F(WindowManagerTest, ADefaultRootIsAskedItsLookThenCreated) {
  for (const bool visible : {false, true}) {
    CHWindow* window = Create(nullptr, visible ? WS_VISIBLE : 0, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT);
    ASSERT_NE(window, nullptr);
    const HWND made = window->GetHWND();
    std::vector<Received> expected = {
        {nullptr, kAskWindowClass, 0}, {nullptr, kAskWindowAttributes, kPlainRootAttributes},
        {made, WM_GETMINMAXINFO, 0},   {made, WM_NCCREATE, 0},
        {made, WM_NCCALCSIZE, FALSE},  {made, WM_CREATE, 0},
    };
    if (visible) {
      expected.push_back({made, WM_SHOWWINDOW, TRUE});
      expected.push_back({made, WM_WINDOWPOSCHANGED, 0});
    }
    EXPECT_EQ(gReceived, expected) << (visible ? "shown" : "hidden");
    ExpectFrame(window, 20, 50, 300, 300);
    EXPECT_EQ(window->IsVisible(false), visible);
    EXPECT_EQ(window->GetTitle(), CString("made"));
  }
}

TEST_F(WindowManagerTest, AChildOfAnInsetParentIsPlacedInItsClientArea) {
  CHWindow* parent = MakeChild(root_, 0, 0, 200, 200);
  const CGRect client{{5, 5}, {190, 190}};
  parent->SetInitialFrame(nullptr, &client);
  for (const bool visible : {false, true}) {
    CHWindow* child = Create(parent, WS_CHILD | (visible ? WS_VISIBLE : 0), 10, 10, 20, 30);
    ASSERT_NE(child, nullptr);
    const HWND made = child->GetHWND();
    std::vector<Received> expected = {
        {made, WM_GETMINMAXINFO, 0},
        {made, WM_NCCREATE, 0},
        {made, WM_NCCALCSIZE, FALSE},
        {made, WM_CREATE, 0},
    };
    if (visible) {
      expected.push_back({made, WM_SHOWWINDOW, TRUE});
      expected.push_back({made, WM_WINDOWPOSCHANGED, 0});
    }
    for (const UINT message : {WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED}) {
      expected.push_back({made, message, 0});
    }
    EXPECT_EQ(gReceived, expected) << (visible ? "shown" : "hidden");
    ExpectFrame(child, 15, 15, 20, 30);
    EXPECT_EQ(child->GetParent(), parent);
  }
}

TEST_F(WindowManagerTest, CreationFailsOnMinusOneAndOnBadArguments) {
  EXPECT_EQ(Create(root_, WS_CHILD, 0, 0, 10, 10, "NoSuchClass"), nullptr);
  EXPECT_EQ(Create(nullptr, WS_CHILD, 0, 0, 10, 10), nullptr) << "a child without a parent";

  gCreateAnswer = -1;
  EXPECT_EQ(Create(root_, WS_CHILD, 0, 0, 10, 10), nullptr);
  ASSERT_GE(gReceived.size(), 2u);
  EXPECT_EQ(gReceived[gReceived.size() - 2].message, WM_DESTROY);
  EXPECT_EQ(gReceived.back().message, WM_NCDESTROY);
  EXPECT_EQ(root_->GetNumChildren(), 0u);

  gCreateAnswer = 1;
  EXPECT_NE(Create(root_, WS_CHILD, 0, 0, 10, 10), nullptr) << "only -1 fails";
}

TEST_F(WindowManagerTest, AWindowDestroyedInItsOwnCreateIsNotCreated) {
  gReact = [](UINT message, LPARAM) {
    if (message == WM_CREATE) CHWindow::FromHandle(gReceived.back().window)->Release();
  };
  EXPECT_EQ(Create(root_, WS_CHILD | WS_VISIBLE, 0, 0, 10, 10), nullptr);
  EXPECT_EQ(root_->GetNumChildren(), 0u);
}

TEST_F(WindowManagerTest, CaptureAndFocusMoveBetweenTwoWindows) {
  CHWindow* first = Create(root_, WS_CHILD | WS_VISIBLE, 0, 0, 10, 10);
  CHWindow* second = Create(root_, WS_CHILD | WS_VISIBLE, 20, 0, 10, 10);
  const HWND a = first->GetHWND();
  const HWND b = second->GetHWND();
  std::vector<LPARAM> captureNews;
  gReact = [&](UINT message, LPARAM lParam) {
    if (message == WM_CAPTURECHANGED) captureNews.push_back(lParam);
  };
  gReceived.clear();
  EXPECT_EQ(SetCapture(a), nullptr);
  EXPECT_EQ(SetCapture(b), a);
  EXPECT_TRUE(ReleaseCapture());
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(gReceived, (std::vector<Received>{{a, WM_CAPTURECHANGED, 0}, {b, WM_CAPTURECHANGED, 0}}));
  EXPECT_EQ(captureNews, (std::vector<LPARAM>{reinterpret_cast<LPARAM>(b), 0}));

  SetFocus(a);
  gReceived.clear();
  EXPECT_EQ(SetFocus(b), a);
  EXPECT_EQ(GetFocus(), b);
  EXPECT_EQ(gReceived, (std::vector<Received>{{a, WM_KILLFOCUS, reinterpret_cast<WPARAM>(b)}})) << "sent at once";
  MSG msg{};
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  EXPECT_EQ(gReceived.back(), (Received{b, WM_SETFOCUS, reinterpret_cast<WPARAM>(a)})) << "posted";

  // The window that holds both dies: neither is left naming it.
  SetCapture(b);
  second->Release();
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(WindowManagerTest, PositionsAreInTheParentsClientAreaAndDeferredOnesApplyInOrder) {
  CHWindow* parent = MakeChild(root_, 0, 0, 200, 200);
  const CGRect client{{0, 5}, {200, 195}};
  parent->SetInitialFrame(nullptr, &client);
  CHWindow* first = MakeChild(parent, 0, 0, 10, 10);
  CHWindow* second = MakeChild(parent, 0, 0, 10, 10);
  CHWindow* third = MakeChild(parent, 0, 0, 10, 10);
  ASSERT_TRUE(SetWindowPos(first->GetHWND(), nullptr, 10, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER));
  ExpectFrame(first, 10, 25, 10, 10);
  EXPECT_FALSE(SetWindowPos(nullptr, nullptr, 0, 0, 0, 0, 0));

  HDWP positions = BeginDeferWindowPos(3);
  for (CHWindow* window : {third, first, second}) {
    positions = DeferWindowPos(positions, window->GetHWND(), nullptr, 50, 50, 20, 20, SWP_NOZORDER);
  }
  gReceived.clear();
  EXPECT_TRUE(EndDeferWindowPos(positions));
  std::vector<HWND> moved;
  for (const Received& received : gReceived) {
    if (received.message == WM_WINDOWPOSCHANGED) moved.push_back(received.window);
  }
  EXPECT_EQ(moved, (std::vector<HWND>{third->GetHWND(), first->GetHWND(), second->GetHWND()}));
  EXPECT_EQ(FrameOf(second).origin.y, 55);
  EXPECT_FALSE(EndDeferWindowPos(positions)) << "the list is gone";
  EXPECT_EQ(DeferWindowPos(positions, first->GetHWND(), nullptr, 0, 0, 0, 0, 0), nullptr);
}

}  // namespace
}  // namespace win32test
