// The default window and dialog procedures, as one table of messages and
// answers, and the dialog steps they use.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <functional>
#include <vector>

#include "CWindowManager.h"
#include "Displays.h"
#include "CWindowProcedure.h"
#include "WinDeviceContexts.h"
#include "WinDrawing.h"
#include "WinGDIObjects.h"
#include "WinWindowCalls.h"
#include "window_test_support.h"

namespace {

using win32test::gReceived;
using win32test::Received;

// What the dialog procedure answers, by message (0 when absent).
std::function<INT_PTR(UINT)> gDialogAnswer;

// With no answer set it returns 0, which tells the default dialog procedure that the message was
// not handled.
LRESULT CALLBACK DialogProcedure(HWND, UINT message, WPARAM, LPARAM) {
  return gDialogAnswer ? gDialogAnswer(message) : 0;
}

// Records what reaches the window, then lets the default procedure answer.
LRESULT CALLBACK DefaultingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  gReceived.push_back({window, message, wParam});
  // Each window with this procedure says yes here, so in the tab order test only the WS_TABSTOP
  // style sets the controls apart.
  if (message == WMX_CANTABSTOP) return 1;
  return DefWindowProcA(window, message, wParam, lParam);
}

// Plays the window procedure of a dialog: it records the message and hands it to the default
// dialog procedure, which may in turn ask DialogProcedure.
LRESULT CALLBACK DialogWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  gReceived.push_back({window, message, wParam});
  return DefDlgProcA(window, message, wParam, lParam);
}

// Packs x into the low and y into the high 16 bits, as mouse messages carry them. The masks keep a
// negative x from spilling into y. Point(60, 120) is 0x0078003C.
LPARAM Point(int x, int y) { return static_cast<LPARAM>((static_cast<DWORD>(x) & 0xFFFF) | (static_cast<DWORD>(y) & 0xFFFF) << 16); }

// Gives the root, and the children made by Child, a procedure that records messages and then takes
// the default answer, so a test sees both the result and the messages the default procedure sends
// on.
class DefaultProceduresTest : public win32test::WindowsTest {
 protected:
  void SetUp() override {
    WindowsTest::SetUp();
    // Has to follow the base SetUp, which provides root_.
    root_->SetValue(GWL_WNDPROC, reinterpret_cast<LONG_PTR>(DefaultingProcedure), false);
  }
  void TearDown() override {
    gDialogAnswer = nullptr;
    WindowsTest::TearDown();
  }
  CHWindow* Child(CGFloat x, CGFloat y, LONG style = 0) {
    CHWindow* child = MakeChild(root_, x, y, 40, 40);
    child->SetValue(GWL_WNDPROC, reinterpret_cast<LONG_PTR>(DefaultingProcedure), false);
    // The style is added to what MakeChild set; plain assignment would drop those bits.
    child->SetValue(GWL_STYLE, child->GetValue(GWL_STYLE) | style, false);
    return child;
  }
  // A dialog root on a window of the window system with the dialog
  // procedure above.
  CHWindow* Dialog() {
    // A Carbon Rect lists top, left, bottom and right, so the content starts at x 50, y 100 and is
    // 400 wide and 300 high.
    const Rect content{100, 50, 400, 450};
    WindowRef carbonWindow = nullptr;
    EXPECT_EQ(CreateNewWindow(kMovableModalWindowClass, 0, &content, &carbonWindow), 0);
    auto* dialog = new CHWindow(carbonWindow, windowClass_, true);
    dialog->SetValue(GWL_WNDPROC, reinterpret_cast<LONG_PTR>(DialogWindowProcedure), false);
    dialog->SetValue(DWL_DLGPROC, reinterpret_cast<LONG_PTR>(DialogProcedure), false);
    // The handle is kept and not the pointer, because a test may destroy the dialog before the
    // fixture ends.
    dialogs_.push_back(dialog->GetHWND());
    return dialog;
  }
  std::vector<Received> Posted() {
    std::vector<Received> posted;
    MSG msg{};
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) posted.push_back({msg.hwnd, msg.message, msg.wParam});
    return posted;
  }
  // Picks out one kind of message in the order received, so a test need not know what else the
  // default procedure sends.
  std::vector<Received> Only(UINT message) const {
    std::vector<Received> kept;
    for (const Received& r : gReceived) {
      if (r.message == message) kept.push_back(r);
    }
    return kept;
  }
  ~DefaultProceduresTest() override {
    for (HWND dialog : dialogs_) {
      // Dialogs that a test has destroyed no longer resolve from their handle and are skipped;
      // releasing them again would touch a dead object.
      if (CHWindow* object = CHWindow::FromHandle(dialog)) object->Release();
    }
  }
  std::vector<HWND> dialogs_;
};

TEST_F(DefaultProceduresTest, TitleMessages) {
  const WCHAR title[] = {'a', 'b', 'c', 'd', 'e', 'f', 0};
  EXPECT_EQ(DefWindowProcW(rootHandle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(title)), TRUE);
  WCHAR buffer[100];
  // Fills the buffer with a pattern, so that a write beyond the allowed length can be seen.
  std::memset(buffer, 0xFF, sizeof buffer);
  // The size of 4 includes the terminator, so three characters are copied and 3 is returned.
  // buffer[4] must keep its pattern.
  EXPECT_EQ(DefWindowProcW(rootHandle(), WM_GETTEXT, 4, reinterpret_cast<LPARAM>(buffer)), 3);
  EXPECT_EQ(buffer[2], 'c');
  EXPECT_EQ(buffer[3], 0);
  EXPECT_EQ(buffer[4], 0xFFFF);
  EXPECT_EQ(DefWindowProcW(rootHandle(), WM_GETTEXT, 100, reinterpret_cast<LPARAM>(buffer)), 6);
  EXPECT_EQ(DefWindowProcW(rootHandle(), WM_GETTEXT, 0, reinterpret_cast<LPARAM>(buffer)), 0);
  EXPECT_EQ(DefWindowProcW(rootHandle(), WM_GETTEXTLENGTH, 0, 0), 6);
  char narrow[4];
  // The title was set as wide text and is read here through the narrow procedure, cut to the same
  // three characters.
  EXPECT_EQ(DefWindowProcA(rootHandle(), WM_GETTEXT, sizeof narrow, reinterpret_cast<LPARAM>(narrow)), 3);
  EXPECT_STREQ(narrow, "abc");
}

TEST_F(DefaultProceduresTest, FixedAnswers) {
  // Hit tests take screen points. The root's corner is at (50, 100), so (60, 110) is inside and
  // (5, 5) is not.
  const struct {
    const char* name;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT answer;
  } cases[] = {
      {"non-client creation", WM_NCCREATE, 0, 0, 1},
      {"erasing with a system colour", WM_ERASEBKGND, 0, 0, 0},
      {"hit inside", WM_NCHITTEST, 0, Point(50 + 10, 100 + 10), HTCLIENT},
      {"hit outside", WM_NCHITTEST, 0, Point(5, 5), HTNOWHERE},
      {"an unknown message", WM_USER + 5, 1, 2, 0},
      {"activation", WM_ACTIVATE, WA_ACTIVE, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DefWindowProcW(rootHandle(), c.message, c.wParam, c.lParam), c.answer) << c.name;
  }
  // The activation case in the table is what gives the root the focus, so this check has to come
  // after the loop.
  EXPECT_EQ(GetFocus(), rootHandle());
}

// A window that is deactivated leaves the focus and its place to the
// window that was activated over it (a dialog of the same kind it owns).
TEST_F(DefaultProceduresTest, DeactivationLeavesTheFocusAndTheFrontToTheOtherWindow) {
  const Rect content{120, 80, 300, 300};
  WindowRef carbonDialog = nullptr;
  ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &content, &carbonDialog), 0);
  auto* dialog = new CHWindow(carbonDialog, windowClass_, false);
  GiveProcedure(dialog);
  Wyndle::ShowWindow(rootHandle(), SW_SHOW);
  Wyndle::ShowWindow(dialog->GetHWND(), SW_SHOW);
  EXPECT_EQ(DefWindowProcW(dialog->GetHWND(), WM_ACTIVATE, WA_ACTIVE, 0), 0);
  ASSERT_EQ(GetFocus(), dialog->GetHWND());
  // The lParam names the window being activated. The root must neither take the focus back nor
  // come to the front.
  EXPECT_EQ(DefWindowProcW(rootHandle(), WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(dialog->GetHWND())), 0);
  EXPECT_EQ(GetFocus(), dialog->GetHWND());
  EXPECT_EQ(FrontWindow(), carbonDialog);
  // Made without Dialog(), so it is not in dialogs_ and has to be released here.
  dialog->Release();
}

// A 6 x 5 memory DC over a white 32-bit top-down DIB section.
struct ErasedSurface {
  ErasedSurface() {
    BITMAPINFO info{};
    // The negative height puts the top row first in memory, and 32-bit rows need no padding, so
    // pixel (x, y) is at y * 6 + x.
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 6, -5, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    pixels = static_cast<std::uint32_t*>(bits);
    // 6 x 5 is 30 pixels.
    std::fill(pixels, pixels + 30, 0xFFFFFFu);
    dc = CreateCompatibleDC(nullptr);
    previous = SelectObject(dc, bitmap);
  }
  ~ErasedSurface() {
    // The bitmap is taken out of the DC first, since GDI does not delete a bitmap that is still
    // selected.
    SelectObject(dc, previous);
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
  // Rows of 'R' (red) and '.' (white), top row first.
  std::vector<std::string> Read() const {
    std::vector<std::string> rows;
    for (int y = 0; y < 5; ++y) {
      std::string row;
      // The top byte is masked off because it carries no colour and may differ between drawn and
      // initial pixels.
      for (int x = 0; x < 6; ++x) row += (pixels[y * 6 + x] & 0xFFFFFFu) == 0xFF0000u ? 'R' : '.';
      rows.push_back(row);
    }
    return rows;
  }
  HBITMAP bitmap;
  std::uint32_t* pixels;
  HDC dc;
  HGDIOBJ previous;
};

TEST_F(DefaultProceduresTest, EraseBackgroundFillsTheFrameWithTheClassBrushOnly) {
  // The brush colour and the DIB pixels are expected to use the same byte order: a brush of
  // 0xFF0000 is read back as pixels of 0xFF0000, shown as 'R'.
  const HBRUSH red = CreateSolidBrush(0xFF0000);
  WNDCLASSA record{};
  record.lpfnWndProc = DefaultingProcedure;
  record.lpszClassName = "Brushed";
  record.hbrBackground = red;
  ASSERT_NE(RegisterClassA(&record), 0);
  record.lpszClassName = "SystemColoured";
  constexpr std::uintptr_t kWindowColourPlusOne = 5 + 1;  // COLOR_WINDOW + 1
  // A system colour is given as its index plus one in place of a brush handle. The default
  // procedure is expected not to erase with it and to answer 0.
  record.hbrBackground = reinterpret_cast<HBRUSH>(kWindowColourPlusOne);
  ASSERT_NE(RegisterClassA(&record), 0);
  const HWND brushed = CreateWindowExA(0, "Brushed", "", WS_CHILD | WS_VISIBLE, 1, 1, 4, 3, rootHandle(), nullptr,
                                       nullptr, nullptr);
  const HWND coloured = CreateWindowExA(0, "SystemColoured", "", WS_CHILD | WS_VISIBLE, 1, 1, 4, 3, rootHandle(),
                                        nullptr, nullptr, nullptr);
  ASSERT_NE(brushed, nullptr);
  ASSERT_NE(coloured, nullptr);
  ErasedSurface surface;
  // Selects a known brush first, so the end of the test can tell whether erasing put it back.
  const HGDIOBJ selectedBrush = SelectObject(surface.dc, GetStockObject(BLACK_BRUSH));

  EXPECT_EQ(DefWindowProcW(coloured, WM_ERASEBKGND, reinterpret_cast<WPARAM>(surface.dc), 0), 0);
  EXPECT_EQ(surface.Read(), std::vector<std::string>(5, "......"));
  // Without a DC there is nothing to paint on, so even the class with a real brush answers 0.
  EXPECT_EQ(DefWindowProcW(brushed, WM_ERASEBKGND, 0, 0), 0);
  EXPECT_EQ(DefWindowProcW(brushed, WM_ERASEBKGND, reinterpret_cast<WPARAM>(surface.dc), 0), 1);
  // The fill is 4 x 3, the size of the child, and starts at the DC's origin; the child's own
  // position of (1, 1) does not shift it.
  EXPECT_EQ(surface.Read(), (std::vector<std::string>{"RRRR..", "RRRR..", "RRRR..", "......", "......"}));
  // The DC's own brush is back.
  EXPECT_EQ(SelectObject(surface.dc, selectedBrush), GetStockObject(BLACK_BRUSH));

  DestroyWindow(brushed);
  DestroyWindow(coloured);
  UnregisterClassA("Brushed", nullptr);
  UnregisterClassA("SystemColoured", nullptr);
  // Success shows that unregistering the class left the brush to the test that made it.
  EXPECT_TRUE(DeleteObject(red));
}

TEST_F(DefaultProceduresTest, CloseDestroysAPlainWindowButCancelsADialog) {
  CHWindow* plain = Child(0, 0);
  const HWND plainHandle = plain->GetHWND();
  // The close command goes through the default procedure and ends in the window's destruction, so
  // plain must not be used after this; only its handle is checked.
  DefWindowProcW(plainHandle, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_FALSE(IsWindow(plainHandle));

  CHWindow* dialog = Dialog();
  // A control with the id IDCANCEL, so that the command below has a sender to name in its lParam.
  auto* cancel = new CHWindow(dialog, windowClass_, false);
  cancel->SetValue(GWL_ID, IDCANCEL, false);
  EXPECT_EQ(DefDlgProcW(dialog->GetHWND(), WM_SYSCOMMAND, SC_CLOSE, 0), 0);
  EXPECT_TRUE(IsWindow(dialog->GetHWND()));
  MSG msg{};
  // The cancel command is posted, not sent, and the dialog stays until someone handles it.
  ASSERT_TRUE(PeekMessageA(&msg, dialog->GetHWND(), 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_COMMAND);
  EXPECT_EQ(msg.wParam, WPARAM{IDCANCEL});
  EXPECT_EQ(msg.lParam, reinterpret_cast<LPARAM>(cancel->GetHWND()));
}

TEST_F(DefaultProceduresTest, DefaultButtonIds) {
  CHWindow* dialog = Dialog();
  EXPECT_EQ(DefDlgProcW(dialog->GetHWND(), DM_GETDEFID, 0, 0), 0);
  EXPECT_EQ(DefDlgProcW(dialog->GetHWND(), DM_SETDEFID, 3, 0), TRUE);
  // The low word is the id 3 that was set, and the high word marks that there is a default id.
  // Before one is set the whole answer is 0.
  EXPECT_EQ(DefDlgProcW(dialog->GetHWND(), DM_GETDEFID, 0, 0), 0x534B0003);
}

TEST_F(DefaultProceduresTest, TheDialogProcedureAnswersFirstExceptForNotifications) {
  CHWindow* dialog = Dialog();
  // Gives 77 for both messages, so the 0 for WM_NOTIFY shows that the dialog procedure's answer is
  // not used there.
  gDialogAnswer = [](UINT message) -> INT_PTR { return message == WM_NOTIFY || message == DM_GETDEFID ? 77 : 0; };
  EXPECT_EQ(DefDlgProcW(dialog->GetHWND(), DM_GETDEFID, 0, 0), 77);
  EXPECT_EQ(DefDlgProcW(dialog->GetHWND(), WM_NOTIFY, 0, 0), 0);
}

TEST_F(DefaultProceduresTest, RightButtonUpAsksForAContextMenuOnTheScreen) {
  CHWindow* child = Child(50, 0);  // its rectangle starts at (100, 100) on the screen
  // Making the child may already have recorded messages; only those caused by the button count.
  gReceived.clear();
  DefWindowProcW(child->GetHWND(), WM_RBUTTONUP, 0, Point(10, 20));
  EXPECT_EQ(GetFocus(), child->GetHWND());
  const auto menus = Only(WM_CONTEXTMENU);
  // The child asks, then its parent is asked in its place.
  ASSERT_EQ(menus.size(), 2u);
  EXPECT_EQ(menus[0], (Received{child->GetHWND(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(child->GetHWND())}));
  EXPECT_EQ(menus[1].window, rootHandle());
}

// Received does not keep the lParam, so the menu's point is caught here by a procedure of its own.
LPARAM gContextPoint = 0;
LRESULT CALLBACK ContextProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CONTEXTMENU) gContextPoint = lParam;
  return DefWindowProcA(window, message, wParam, lParam);
}

TEST_F(DefaultProceduresTest, TheContextMenuPointIsMovedByTheWindowsCorner) {
  root_->SetValue(GWL_WNDPROC, reinterpret_cast<LONG_PTR>(ContextProcedure), false);
  DefWindowProcW(rootHandle(), WM_RBUTTONUP, 0, Point(10, 20));
  RECT frame{};
  GetWindowRect(rootHandle(), &frame);
  ASSERT_EQ(frame.left, 50);
  // The click at (10, 20) in the window plus the corner at (50, 100) gives the screen point (60,
  // 120).
  EXPECT_EQ(gContextPoint, Point(60, 120));
}

TEST_F(DefaultProceduresTest, APositionChangeAnnouncesSizeAndPlace) {
  CHWindow* child = Child(10, 20);
  gReceived.clear();
  // SWP_NOSIZE says the size did not change, so only WM_MOVE may follow. With no flags, WM_SIZE
  // comes first and WM_MOVE second.
  WINDOWPOS moved{child->GetHWND(), nullptr, 10, 20, 40, 40, SWP_NOSIZE};
  DefWindowProcW(child->GetHWND(), WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&moved));
  EXPECT_EQ(gReceived, (std::vector<Received>{{child->GetHWND(), WM_MOVE, 0}}));
  gReceived.clear();
  WINDOWPOS both{child->GetHWND(), nullptr, 10, 20, 40, 40, 0};
  DefWindowProcW(child->GetHWND(), WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&both));
  EXPECT_EQ(gReceived, (std::vector<Received>{{child->GetHWND(), WM_SIZE, 0}, {child->GetHWND(), WM_MOVE, 0}}));
}

TEST_F(DefaultProceduresTest, NextDialogControlWalksTheTabStops) {
  CHWindow* dialog = Dialog();
  // Sets the style outright, so a control has WS_TABSTOP only if asked for, and makes it visible.
  const auto control = [&](LONG style) {
    auto* made = new CHWindow(dialog, windowClass_, false);
    made->SetValue(GWL_WNDPROC, reinterpret_cast<LONG_PTR>(DefaultingProcedure), false);
    made->SetValue(GWL_STYLE, style, false);
    made->SetVisible(true);
    return made->GetHWND();
  };
  const HWND first = control(WS_TABSTOP);
  const HWND skipped = control(0);
  const HWND second = control(WS_TABSTOP);
  // With no starting control, the walk forward begins at the first tab stop and the walk backward
  // at the last. From either end it wraps round to the other.
  EXPECT_EQ(GetNextDlgTabItem(dialog->GetHWND(), nullptr, FALSE), first);
  EXPECT_EQ(GetNextDlgTabItem(dialog->GetHWND(), nullptr, TRUE), second);
  EXPECT_EQ(GetNextDlgTabItem(dialog->GetHWND(), second, FALSE), first);
  EXPECT_EQ(GetNextDlgTabItem(dialog->GetHWND(), first, TRUE), second);
  // From a control that is no tab stop the answer is the first one, even though second was made
  // right after it.
  EXPECT_EQ(GetNextDlgTabItem(dialog->GetHWND(), skipped, FALSE), first);
  SetFocus(first);
  // With lParam 0 the message moves to the next tab stop. With a nonzero lParam, wParam is the
  // control to focus, which works even for one that is no tab stop.
  DefDlgProcW(dialog->GetHWND(), WM_NEXTDLGCTL, 0, 0);
  EXPECT_EQ(GetFocus(), second);
  DefDlgProcW(dialog->GetHWND(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(skipped), 1);
  EXPECT_EQ(GetFocus(), skipped);
}

TEST_F(DefaultProceduresTest, EndDialogMarksARunningLoopAndDestroysAnyOtherDialog) {
  CHWindow* modal = Dialog();
  // Pretends that a modal loop is running. EndDialog then only stores the end mark and the result,
  // and the window is left for the loop to destroy.
  modal->SetValue(GWLX_MODALLOOP, 1, false);
  EXPECT_TRUE(EndDialog(modal->GetHWND(), 42));
  EXPECT_EQ(modal->GetValue(GWLX_MODALENDED), 1);
  EXPECT_EQ(modal->GetValue(GWLX_MODALRESULT), 42);
  const HWND modeless = Dialog()->GetHWND();
  EXPECT_TRUE(EndDialog(modeless, 1));
  EXPECT_FALSE(IsWindow(modeless));
  // Destroying a dialog whose loop runs ends the loop with 1 first.
  const HWND running = modal->GetHWND();
  // Clears the mark left by EndDialog, so that the dialog counts as running again when it is
  // destroyed.
  modal->SetValue(GWLX_MODALENDED, 0, false);
  EXPECT_TRUE(DestroyWindow(running));
  EXPECT_FALSE(IsWindow(running));
}

TEST_F(DefaultProceduresTest, MovingTheMouseShowsTheWindowsThemeCursor) {
  Wyndle::SetWindowThemeCursor(rootHandle(), kThemeIBeamCursor);
  DefWindowProcW(rootHandle(), WM_MOUSEMOVE, 0, 0);
  EXPECT_EQ(displayhost::GetCursorState().themeCursor, kThemeIBeamCursor);
  // While the cursor is hidden, the move must not apply the new arrow shape. It is applied by the
  // first move after ShowCursor, which also balances the hide for later tests.
  HideCursor();
  Wyndle::SetWindowThemeCursor(rootHandle(), kThemeArrowCursor);
  DefWindowProcW(rootHandle(), WM_MOUSEMOVE, 0, 0);
  ShowCursor();
  EXPECT_EQ(displayhost::GetCursorState().themeCursor, kThemeIBeamCursor);  // a hidden cursor is left alone
  DefWindowProcW(rootHandle(), WM_MOUSEMOVE, 0, 0);
  EXPECT_EQ(displayhost::GetCursorState().themeCursor, kThemeArrowCursor);
}

TEST_F(DefaultProceduresTest, TheDefaultProceduresAreRecords) {
  // The default procedures are handed out as values that FromValue can resolve, like the
  // procedures of classes, so their width and kind can be asked for.
  const CWindowProcedure* window = CWindowProcedure::FromValue(Wyndle::DefWindowProcRecord());
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->IsUnicode());
  const CWindowProcedure* dialog = CWindowProcedure::FromValue(Wyndle::DefDlgProcRecord());
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->IsDialog());
}

}  // namespace
