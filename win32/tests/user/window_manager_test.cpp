// Creating windows (the messages they receive, in order, per scenario),
// failed and self-destroying creations, capture and focus moving between
// windows, and the modal stack and caret forgetting windows that die.
#include <gtest/gtest.h>

#include <vector>

#include "CEventManager.h"
#include "CWindowManager.h"
#include "WinMessages.h"
#include "WinWindows.h"
#include "window_test_support.h"

namespace win32test {
namespace {

// The attributes a root without special styles offers in its kWindowAttributesQuery message,
// before the window exists.
constexpr WPARAM kPlainRootAttributes = kWindowStandardHandlerAttribute | kWindowAsyncDragAttribute;

// Windows are recorded by handle, so one that a test has already released is simply not found
// again in TearDown.
class WindowManagerTest : public WindowsTest {
 protected:
  void TearDown() override {
    for (HWND handle : handles_) {
      if (CHWindow* window = CHWindow::FromHandle(handle)) window->Release();
    }
    MSG msg{};
    // Some messages are posted, not sent, such as WM_SETFOCUS. Removing what is left without
    // dispatching it keeps it from reaching the next test.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    WindowsTest::TearDown();
  }
  // The message list is emptied first, so after a call it holds the messages of that creation
  // alone. Whoever creates two windows in a row loses those of the first. A null result is not
  // recorded.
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

// The two queries about the look carry a null window, because they are asked before there is a
// handle. All later messages name the new window. A visible root receives WM_SHOWWINDOW and one
// more WM_WINDOWPOSCHANGED before the report of its bounds that both cases end with.
TEST_F(WindowManagerTest, ADefaultRootIsAskedItsLookThenCreated) {
  for (const bool visible : {false, true}) {
    CHWindow* window = Create(nullptr, visible ? WS_VISIBLE : 0, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT);
    ASSERT_NE(window, nullptr);
    const HWND made = window->GetHWND();
    std::vector<Received> expected = {
        {nullptr, kWindowClassQuery, 0}, {nullptr, kWindowAttributesQuery, kPlainRootAttributes},
        {made, WM_GETMINMAXINFO, 0},   {made, WM_NCCREATE, 0},
        {made, WM_NCCALCSIZE, FALSE},  {made, WM_CREATE, 0},
    };
    if (visible) {
      expected.push_back({made, WM_SHOWWINDOW, TRUE});
      expected.push_back({made, WM_WINDOWPOSCHANGED, 0});
    }
    // The root's window reports its new bounds, which the window hears.
    expected.push_back({made, WM_WINDOWPOSCHANGED, 0});
    EXPECT_EQ(gReceived, expected) << (visible ? "shown" : "hidden");
    // These are the values behind CW_USEDEFAULT. The second root gets the same place although the
    // first is still there, so defaults do not cascade.
    ExpectFrame(window, 20, 50, 300, 300);
    EXPECT_EQ(window->IsVisible(false), visible);
    EXPECT_EQ(window->GetTitle(), CString("made"));
  }
}

TEST_F(WindowManagerTest, AChildOfAnInsetParentIsPlacedInItsClientArea) {
  CHWindow* parent = MakeChild(root_, 0, 0, 200, 200);
  const CGRect client{{5, 5}, {190, 190}};
  // Just the client area is set; the null leaves the frame as it was. With the client area
  // starting at (5, 5), a child asked for at (10, 10) lands at (15, 15) in the parent's frame.
  parent->SetInitialFrame(nullptr, &client);
  for (const bool visible : {false, true}) {
    CHWindow* child = Create(parent, WS_CHILD | (visible ? WS_VISIBLE : 0), 10, 10, 20, 30);
    ASSERT_NE(child, nullptr);
    const HWND made = child->GetHWND();
    // Unlike a root, a child is not asked about its look, so the list starts with
    // WM_GETMINMAXINFO.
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
    // Placing the child in the client area ends each creation with these three messages, shown or
    // hidden.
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

  // This is what the recording procedure answers to WM_CREATE. A -1 must take the half-made window
  // down again, with WM_DESTROY and then WM_NCDESTROY as its last messages, and leave no child
  // behind in the root.
  gCreateAnswer = -1;
  EXPECT_EQ(Create(root_, WS_CHILD, 0, 0, 10, 10), nullptr);
  // Fatal on purpose: with fewer than two entries the index size() - 2 would wrap round.
  ASSERT_GE(gReceived.size(), 2u);
  EXPECT_EQ(gReceived[gReceived.size() - 2].message, WM_DESTROY);
  EXPECT_EQ(gReceived.back().message, WM_NCDESTROY);
  EXPECT_EQ(root_->GetNumChildren(), 0u);

  gCreateAnswer = 1;
  EXPECT_NE(Create(root_, WS_CHILD, 0, 0, 10, 10), nullptr) << "only -1 fails";
}

TEST_F(WindowManagerTest, AWindowDestroyedInItsOwnCreateIsNotCreated) {
  // The hook is not given the window, so it takes it from the newest record. That works because a
  // message is recorded before the hook runs. The creation must then notice that its window has
  // gone and give null, without going on to show it as WS_VISIBLE asks.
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
  // Received keeps wParam but not lParam, and WM_CAPTURECHANGED names the new holder in lParam, so
  // the hook collects that separately.
  gReact = [&](UINT message, LPARAM lParam) {
    if (message == WM_CAPTURECHANGED) captureNews.push_back(lParam);
  };
  gReceived.clear();
  EXPECT_EQ(SetCapture(a), nullptr);
  EXPECT_EQ(SetCapture(b), a);
  EXPECT_TRUE(ReleaseCapture());
  EXPECT_EQ(GetCapture(), nullptr);
  // The window that loses the capture is told, while the one that gains it hears nothing. First a
  // hears of b; then b hears 0, as nobody follows it.
  EXPECT_EQ(gReceived, (std::vector<Received>{{a, WM_CAPTURECHANGED, 0}, {b, WM_CAPTURECHANGED, 0}}));
  EXPECT_EQ(captureNews, (std::vector<LPARAM>{reinterpret_cast<LPARAM>(b), 0}));

  SetFocus(a);
  // Emptied after a has the focus, so that the list starts with the change to b.
  gReceived.clear();
  EXPECT_EQ(SetFocus(b), a);
  EXPECT_EQ(GetFocus(), b);
  EXPECT_EQ(gReceived, (std::vector<Received>{{a, WM_KILLFOCUS, reinterpret_cast<WPARAM>(b)}})) << "sent at once";
  MSG msg{};
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  // The last message is checked, not the whole list, because the loop may also deliver the
  // WM_SETFOCUS that a was still owed.
  EXPECT_EQ(gReceived.back(), (Received{b, WM_SETFOCUS, reinterpret_cast<WPARAM>(a)})) << "posted";

  // The window that holds both dies: neither is left naming it.
  SetCapture(b);
  // Destroying the holder has to clear both records, or GetCapture and GetFocus would hand out a
  // dead handle.
  second->Release();
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(GetFocus(), nullptr);
}

// A dialog procedure that records what it receives and answers
// WM_INITDIALOG as told, destroying its dialog first when told to.
LRESULT gInitAnswer = TRUE;
bool gDestroyInInit = false;
LRESULT CALLBACK InitialisedDialog(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  gReceived.push_back({window, message, wParam});
  if (message != WM_INITDIALOG) return 0;
  // The value given to SendMessagesInit must arrive unchanged as the message's lParam.
  EXPECT_EQ(lParam, 42);
  if (gDestroyInInit) CHWindow::FromHandle(window)->Release();
  // The answer is given even after the dialog has been released, so a TRUE does not tell the
  // sender that the dialog still exists.
  return gInitAnswer;
}

TEST_F(WindowManagerTest, DialogInitialisationFocusesTheControlItNamesBeforeShowing) {
  CWindowManager& manager = CWindowManager::GetWindowManager();
  // Created without WS_VISIBLE, so the WM_SHOWWINDOW seen later comes from SendMessagesInit.
  CHWindow* dialog = Create(root_, WS_CHILD, 0, 0, 50, 50);
  CHWindow* control = Create(dialog, WS_CHILD | WS_VISIBLE, 5, 5, 10, 10);
  CWindowProcedure* procedure = CWindowProcedure::Make(DWL_DLGPROC, InitialisedDialog, false);
  const HWND handle = dialog->GetHWND();
  gReceived.clear();
  // The first message must name the control in wParam. As the procedure answers TRUE, the manager
  // itself then moves the focus to that control, and it gives back the dialog as the sign of
  // success.
  EXPECT_EQ(manager.SendMessagesInit(dialog, WS_CHILD | WS_VISIBLE, false, procedure, 42, control->GetHWND()), dialog);
  ASSERT_GE(gReceived.size(), 3u);
  EXPECT_EQ(gReceived[0], (Received{handle, WM_INITDIALOG, reinterpret_cast<WPARAM>(control->GetHWND())}));
  EXPECT_EQ(gReceived[1], (Received{handle, WM_GETMINMAXINFO, 0}));
  EXPECT_EQ(gReceived[2], (Received{handle, WM_SHOWWINDOW, TRUE}));
  EXPECT_EQ(GetFocus(), control->GetHWND());

  // An answer of 0 leaves the focus alone.
  SetFocus(nullptr);
  // The focus was cleared just before, so a control that still received it would show up in the
  // check below.
  gInitAnswer = FALSE;
  EXPECT_EQ(manager.SendMessagesInit(dialog, WS_CHILD, false, procedure, 42, control->GetHWND()), dialog);
  EXPECT_EQ(GetFocus(), nullptr);

  // A dialog destroyed in its own initialisation is not made.
  gDestroyInInit = true;
  // The procedure has released the dialog by the time it answers, so the manager has to check that
  // the window still lives before it shows or returns it.
  EXPECT_EQ(manager.SendMessagesInit(dialog, WS_CHILD | WS_VISIBLE, false, procedure, 42, nullptr), nullptr);
  EXPECT_EQ(CHWindow::FromHandle(handle), nullptr);
  // Both switches are globals and are put back for whatever test uses the procedure next.
  gDestroyInInit = false;
  gInitAnswer = TRUE;
}

TEST_F(WindowManagerTest, AWideCreationRecordMakesTheWindowItNames) {
  // Written in lower case although the class is named \"WindowsTest\" elsewhere: class names are
  // found without regard to case.
  const WCHAR className[] = {'w', 'i', 'n', 'd', 'o', 'w', 's', 't', 'e', 's', 't', 0};
  const WCHAR title[] = {'W', 'i', 'd', 'e', 0};
  CREATESTRUCTW create{};
  create.hwndParent = rootHandle();
  create.style = WS_CHILD;
  create.x = 3;
  create.y = 4;
  create.cx = 30;
  create.cy = 40;
  create.lpszName = title;
  create.lpszClass = className;
  CHWindow* window = CHWindow::Create(&create, nullptr);
  ASSERT_NE(window, nullptr);
  // This creation goes past the fixture's own Create, so the handle has to be recorded by hand for
  // TearDown.
  handles_.push_back(window->GetHWND());
  EXPECT_EQ(window->GetParent(), root_);
  EXPECT_STREQ(window->GetTitle().GetNarrow(), "Wide");
  EXPECT_EQ(FrameOf(window).size.height, 40);
  create.lpszClass = title;  // no such class
  EXPECT_EQ(CHWindow::Create(&create, nullptr), nullptr);
  // The cast picks the overload that takes a wide record. A null record gives null, just like an
  // unknown class.
  EXPECT_EQ(CHWindow::Create(static_cast<CREATESTRUCTW*>(nullptr), nullptr), nullptr);
}

TEST_F(WindowManagerTest, AppModalWindowsStackAndLeaveWhenTheyDie) {
  CWindowManager& manager = CWindowManager::GetWindowManager();
  CHWindow* outer = Create(root_, WS_CHILD, 0, 0, 50, 50);
  CHWindow* inner = Create(root_, WS_CHILD, 60, 0, 50, 50);
  EXPECT_EQ(manager.GetAppModal(), nullptr);
  // Both windows were made hidden; becoming modal is what shows them.
  manager.BeginAppModal(outer);
  EXPECT_TRUE(outer->IsVisible(false));
  manager.BeginAppModal(inner);
  EXPECT_EQ(manager.GetAppModal(), inner);
  manager.EndAppModal(root_);  // not on the stack: nothing
  EXPECT_EQ(manager.GetAppModal(), inner);
  // The stack holds outer and then inner. Ending outer removes inner from the top and leaves outer
  // modal, so the argument only has to be somewhere on the stack.
  manager.EndAppModal(outer);  // the innermost entry goes, whichever window it is
  EXPECT_EQ(manager.GetAppModal(), outer);
  manager.BeginAppModal(inner);
  // Death takes a window off the stack without a call to EndAppModal, and the window below becomes
  // modal again.
  inner->Release();
  EXPECT_EQ(manager.GetAppModal(), outer);
  manager.EndAppModal(outer);
  EXPECT_EQ(manager.GetAppModal(), nullptr);
  // Every Carbon modal state begun has ended again.
  EXPECT_EQ(EndAppModalStateForWindow(root_->GetWindowRef()), windowNoAppModalStateErr);
}

// Windows made without the manager seeing them: naming one as the modal
// window or the caret's field is enough for the manager to forget it when
// it dies.
TEST_F(WindowManagerTest, UnseenWindowsNamedModalOrBlinkingAreForgottenWhenTheyDie) {
  CWindowManager& manager = CWindowManager::GetWindowManager();
  CHWindow* modal = MakeChild(root_, 0, 0, 50, 50);
  manager.BeginAppModal(modal);
  modal->Release();
  // The null answer covers the manager's own stack; the check after it makes sure that the Carbon
  // modal state begun for the root's window has ended too.
  EXPECT_EQ(manager.GetAppModal(), nullptr);
  EXPECT_EQ(EndAppModalStateForWindow(root_->GetWindowRef()), windowNoAppModalStateErr);

  CHWindow* field = MakeChild(root_, 0, 0, 50, 20);
  manager.SetEditBlink(field);
  // The field is released while it is still the caret's, so the manager has to drop it or it would
  // go on naming a dead window.
  field->Release();
  EXPECT_EQ(manager.GetEditBlink(), nullptr);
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

  // The moves are queued as third, first, second, unlike the order of creation, so that the result
  // shows the order of queueing. Each DeferWindowPos returns the list to use for the next call.
  HDWP positions = BeginDeferWindowPos(3);
  for (CHWindow* window : {third, first, second}) {
    positions = DeferWindowPos(positions, window->GetHWND(), nullptr, 50, 50, 20, 20, SWP_NOZORDER);
  }
  // Emptied after the queueing, so the messages examined are those sent while the list is applied.
  gReceived.clear();
  EXPECT_TRUE(EndDeferWindowPos(positions));
  std::vector<HWND> moved;
  for (const Received& received : gReceived) {
    if (received.message == WM_WINDOWPOSCHANGED) moved.push_back(received.window);
  }
  EXPECT_EQ(moved, (std::vector<HWND>{third->GetHWND(), first->GetHWND(), second->GetHWND()}));
  // Deferred positions also count from the client area: 50 + 5 = 55.
  EXPECT_EQ(FrameOf(second).origin.y, 55);
  // Applying the list uses it up. The old handle is then refused both for ending again and for
  // adding another window.
  EXPECT_FALSE(EndDeferWindowPos(positions)) << "the list is gone";
  EXPECT_EQ(DeferWindowPos(positions, first->GetHWND(), nullptr, 0, 0, 0, 0, 0), nullptr);
}

}  // namespace
}  // namespace win32test
