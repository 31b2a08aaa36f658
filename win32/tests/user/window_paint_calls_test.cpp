// The paint cycle, scrolling, window values, text and properties.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "CHRegion.h"
#include "QuickDraw.h"
#include "WinRegions.h"
#include "WinDeviceContexts.h"
#include "WinDrawing.h"
#include "WinGDIObjects.h"
#include "WinWindowCalls.h"
#include "WindowSystem.h"
#include "window_test_support.h"

// Rectangles compare field by field (found by the argument's namespace).
static bool operator==(const RECT& a, const RECT& b) {
  // All four edges must match exactly, so two empty rectangles at different places count as
  // unequal.
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

namespace {

using win32test::gReact;
using win32test::gReceived;
using win32test::Received;

// Works on the fixture's recording root, which answers messages without calling DefWindowProcA.
// Nothing is painted or validated on a window's behalf unless a test does it or installs another
// procedure.
class PaintCallsTest : public win32test::WindowsTest {
 protected:
  void SetUp() override {
    WindowsTest::SetUp();
    // The base fixture leaves the root hidden, and a hidden window gets no paint. Showing it also
    // leaves messages in gReceived, so tests that count messages clear the record first.
    root_->SetVisible(true);
  }
  // FALSE keeps GetUpdateRect from sending WM_ERASEBKGND, so reading the box does not disturb the
  // recorded messages.
  RECT UpdateBox(HWND window) {
    RECT box{};
    GetUpdateRect(window, &box, FALSE);
    return box;
  }
  // Keeps the order of arrival, so comparing the result with a list checks which windows got the
  // message as well as their sequence.
  std::vector<Received> Only(UINT message) {
    std::vector<Received> kept;
    for (const Received& r : gReceived) {
      if (r.message == message) kept.push_back(r);
    }
    return kept;
  }
};

TEST_F(PaintCallsTest, BeginPaintOnAnEmptyUpdateRegionStillErases) {
  // A null rectangle validates the whole window, which leaves BeginPaint nothing to paint.
  ValidateRect(rootHandle(), nullptr);
  gReceived.clear();
  PAINTSTRUCT paint{};
  ASSERT_NE(BeginPaint(rootHandle(), &paint), nullptr);
  EXPECT_TRUE(IsRectEmpty(&paint.rcPaint));
  // The record was cleared after the validation, so this one erase message comes from BeginPaint
  // itself.
  EXPECT_EQ(Only(WM_ERASEBKGND).size(), 1u);
  EndPaint(rootHandle(), &paint);
}

TEST_F(PaintCallsTest, BeginPaintOnAHiddenWindowClipsEverythingAndEmptiesTheUpdate) {
  CHWindow* child = MakeChild(root_, 0, 0, 50, 50);
  // The child is invalidated while it is still shown, so there is an update region for BeginPaint
  // to empty once the child is hidden.
  InvalidateRect(child->GetHWND(), nullptr, FALSE);
  child->SetVisible(false);
  PAINTSTRUCT paint{};
  ASSERT_NE(BeginPaint(child->GetHWND(), &paint), nullptr);
  EXPECT_TRUE(IsRectEmpty(&paint.rcPaint));
  EndPaint(child->GetHWND(), &paint);
  // With no rectangle to fill, the return value alone tells whether an update region remains.
  EXPECT_FALSE(GetUpdateRect(child->GetHWND(), nullptr, FALSE));
}

TEST_F(PaintCallsTest, RedrawWindowPaintsTheVisibleChildrenInOrder) {
  CHWindow* a = MakeChild(root_, 0, 0, 50, 50);
  CHWindow* a1 = MakeChild(a, 0, 0, 10, 10);
  CHWindow* b = MakeChild(root_, 60, 0, 50, 50);
  CHWindow* hidden = MakeChild(root_, 0, 60, 50, 50);
  hidden->SetVisible(false);
  gReceived.clear();
  EXPECT_TRUE(RedrawWindow(rootHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN));
  // A window is painted before its children, and a child's whole subtree before the next sibling:
  // a1 comes before b although both were reached through the root. The hidden child gets no
  // message.
  EXPECT_EQ(Only(WM_PAINT), (std::vector<Received>{{rootHandle(), WM_PAINT, 0},
                                                   {a->GetHWND(), WM_PAINT, 0},
                                                   {a1->GetHWND(), WM_PAINT, 0},
                                                   {b->GetHWND(), WM_PAINT, 0}}));
  // The recording procedure answers WM_PAINT without BeginPaint, so the update region survives the
  // message and still covers all of b.
  EXPECT_EQ(UpdateBox(b->GetHWND()), (RECT{0, 0, 50, 50}));
  // A null window is refused rather than taken to mean every window.
  EXPECT_FALSE(RedrawWindow(nullptr, nullptr, nullptr, RDW_INVALIDATE));
}

TEST_F(PaintCallsTest, InvalidateAndValidateRectangles) {
  ValidateRect(rootHandle(), nullptr);
  const RECT part{10, 10, 30, 40};
  InvalidateRect(rootHandle(), &part, FALSE);
  EXPECT_EQ(UpdateBox(rootHandle()), part);
  // Validating the same rectangle that was invalidated leaves nothing, because the region was
  // emptied at the start of the test.
  ValidateRect(rootHandle(), &part);
  EXPECT_FALSE(GetUpdateRect(rootHandle(), nullptr, FALSE));
  gReceived.clear();
  EXPECT_TRUE(ValidateRect(nullptr, nullptr));  // erases and invalidates every visible root
  EXPECT_EQ(Only(WM_ERASEBKGND).size(), 1u);
  // The fixture's content rectangle runs from 50 to 450 across and from 100 to 400 down, which
  // makes 400 by 300 in client coordinates.
  EXPECT_EQ(UpdateBox(rootHandle()), (RECT{0, 0, 400, 300}));
  gReceived.clear();
  // TRUE asks for the erase message even though no rectangle is wanted back.
  EXPECT_TRUE(GetUpdateRect(rootHandle(), nullptr, TRUE));
  EXPECT_EQ(Only(WM_ERASEBKGND), (std::vector<Received>{{rootHandle(), WM_ERASEBKGND, 0}}));
}

// The root's content pixels as the window system holds them.
std::uint32_t ContentPixel(WindowRef window, int x, int y) {
  // The pixels cover the whole structure region, title bar included, so a content position has to
  // be shifted by the distance between the two corners. If the content began 22 rows below the
  // structure's top, content row 0 would be read from row 22.
  Rect structure{};
  Rect content{};
  GetWindowBounds(window, kWindowStructureRgn, &structure);
  GetWindowBounds(window, kWindowContentRgn, &content);
  int width = 0;
  int height = 0;
  const std::vector<std::uint32_t> pixels = wshost::WindowPixels(window, &width, &height);
  const int column = x + content.left - structure.left;
  const int row = y + content.top - structure.top;
  // Rows are stored one after another, width pixels each. The mask drops the top byte, so that
  // only the colour is compared, and at() throws if the position falls outside the picture.
  return pixels.at(static_cast<std::size_t>(row) * width + column) & 0xFFFFFF;
}

// Rows of the root's content painted with a colour each: the row's number.
void PaintRows(CHWindow* root) {
  // RGBForeColor and PaintRect act on the current QuickDraw port, so the root's port has to be
  // made current before the first row.
  root->EstablishPort();
  for (short row = 0; row < 300; ++row) {
    // QuickDraw colour components have 16 bits, of which the high byte reaches the pixel. Row 16
    // gives 0x1000 and so the pixel 0x100000. From row 256 on the value wraps: 299 << 8 is cut to
    // 0x2B00, a red of 43.
    const RGBColor colour{static_cast<std::uint16_t>(row << 8), 0, 0};
    RGBForeColor(&colour);
    const Rect line{row, 0, static_cast<short>(row + 1), 400};
    PaintRect(&line);
  }
}

TEST_F(PaintCallsTest, ScrollWindowExMovesPixelsAndInvalidatesWhatItUncovers) {
  wshost::UpdateNow();  // what showing the window asked for is drawn first
  PaintRows(root_);
  // With the update region emptied, whatever it holds after the scroll was added by the scroll.
  ValidateRect(rootHandle(), nullptr);
  RECT uncovered{};
  const HRGN update = CreateRectRgn(0, 0, 0, 0);
  // A dy of -16 moves the picture up: row 16 lands on row 0 and row 299 on row 283. The 16 rows
  // from 284 to 299 have no source, and they are reported three ways: in the region, in the
  // rectangle and, through SW_INVALIDATE, in the window's update region.
  EXPECT_EQ(ScrollWindowEx(rootHandle(), 0, -16, nullptr, nullptr, update, &uncovered, SW_INVALIDATE), SIMPLEREGION);
  EXPECT_EQ(uncovered, (RECT{0, 284, 400, 300}));
  RECT box{};
  GetRgnBox(update, &box);
  EXPECT_EQ(box, uncovered);
  EXPECT_EQ(UpdateBox(rootHandle()), uncovered);
  EXPECT_EQ(ContentPixel(root_->GetWindowRef(), 5, 0), 16u << 16);
  EXPECT_EQ(ContentPixel(root_->GetWindowRef(), 5, 100), 116u << 16);
  // This is the last row that received a pixel. It came from row 299, whose red wrapped to 43,
  // hence the remainder before the shift.
  EXPECT_EQ(ContentPixel(root_->GetWindowRef(), 5, 283), 299u % 256 << 16);
  // The region was created by this test, which gives it up by releasing the object behind the
  // handle.
  static_cast<CHObject*>(CHObject::FromHandle(update))->Release();
}

TEST_F(PaintCallsTest, ScrollingFurtherThanTheWindowUncoversItAll) {
  RECT uncovered{};
  // The shift of 1000 exceeds the height of 300, so no row keeps a source inside the window and
  // the uncovered box is the whole client area, not one reaching beyond it.
  EXPECT_EQ(ScrollWindowEx(rootHandle(), 0, -1000, nullptr, nullptr, nullptr, &uncovered, 0), SIMPLEREGION);
  EXPECT_EQ(uncovered, (RECT{0, 0, 400, 300}));
  const RECT clip{0, 0, 0, 0};
  // An empty clip rectangle lets nothing move, so nothing is uncovered.
  EXPECT_EQ(ScrollWindowEx(rootHandle(), 0, 5, nullptr, &clip, nullptr, &uncovered, 0), NULLREGION);
}

// The nonzero answer to WMX_STRIPAMPERSANDS is what makes a window's text lose its ampersands.
// Everything else goes to DefWindowProcA, which the recording procedure never calls, so that the
// text is really stored.
LRESULT CALLBACK StrippingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WMX_STRIPAMPERSANDS) return 1;
  return DefWindowProcA(window, message, wParam, lParam);
}
LRESULT CALLBACK PlainProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

TEST_F(PaintCallsTest, AmpersandsAreStrippedOnlyWhereTheWindowAsks) {
  CHWindow* button = MakeChild(root_, 0, 0, 10, 10);
  button->SetValue(GWL_WNDPROC, reinterpret_cast<LONG_PTR>(StrippingProcedure), false);
  CHWindow* label = MakeChild(root_, 0, 0, 10, 10);
  label->SetValue(GWL_WNDPROC, reinterpret_cast<LONG_PTR>(PlainProcedure), false);
  // A single ampersand is dropped and a doubled one becomes one. In "&&&x" the first two make "&"
  // and the third goes, leaving "&x"; one at the very end goes too. The text "a!AMP!b" must come
  // back unchanged.
  const struct {
    const char* text;
    const char* onButton;
  } cases[] = {{"&Save && Quit", "Save & Quit"}, {"a!AMP!b", "a!AMP!b"}, {"&&&x", "&x"}, {"end&", "end"}};
  for (const auto& c : cases) {
    char buffer[64] = {};
    ASSERT_TRUE(SetWindowTextA(button->GetHWND(), c.text));
    // The length returned is that of the stripped text: 11 for "Save & Quit", not the 13
    // characters that were set.
    EXPECT_EQ(GetWindowTextA(button->GetHWND(), buffer, sizeof buffer), static_cast<int>(std::strlen(c.onButton)));
    EXPECT_STREQ(buffer, c.onButton);
    ASSERT_TRUE(SetWindowTextA(label->GetHWND(), c.text));
    GetWindowTextA(label->GetHWND(), buffer, sizeof buffer);
    EXPECT_STREQ(buffer, c.text);
  }
  EXPECT_FALSE(SetWindowTextA(nullptr, "x"));
}

TEST_F(PaintCallsTest, GetWindowTextWritesWithinItsBuffer) {
  CHWindow* label = MakeChild(root_, 0, 0, 10, 10);
  label->SetValue(GWL_WNDPROC, reinterpret_cast<LONG_PTR>(PlainProcedure), false);
  SetWindowTextA(label->GetHWND(), "abcdef");
  char buffer[8];
  // Filling the buffer with a visible character shows every byte the call writes, including any
  // past the size it was given.
  std::memset(buffer, 'x', sizeof buffer);
  // The size counts the terminating zero, so 4 leaves room for three characters, and the fifth
  // byte keeps its filler.
  EXPECT_EQ(GetWindowTextA(label->GetHWND(), buffer, 4), 3);
  EXPECT_STREQ(buffer, "abc");
  EXPECT_EQ(buffer[4], 'x');
  std::memset(buffer, 'x', sizeof buffer);
  // A size of 0 leaves no room even for the terminator, so the buffer must stay untouched.
  EXPECT_EQ(GetWindowTextA(label->GetHWND(), buffer, 0), 0);
  EXPECT_EQ(buffer[0], 'x');
  EXPECT_EQ(GetWindowTextA(label->GetHWND(), nullptr, 10), 0);
  // Unlike a size of 0, a null window still leaves an empty string in the buffer.
  EXPECT_EQ(GetWindowTextA(nullptr, buffer, 8), 0);
  EXPECT_EQ(buffer[0], 0);
}

TEST_F(PaintCallsTest, ValuesAndProperties) {
  // The setter returns the value it replaces: 0 for data never set, then the first value when the
  // second is stored.
  EXPECT_EQ(SetWindowLongA(rootHandle(), GWL_USERDATA, 0x12345678), 0);
  EXPECT_EQ(SetWindowLongA(rootHandle(), GWL_USERDATA, 7), 0x12345678);
  EXPECT_EQ(GetWindowLongA(rootHandle(), GWL_USERDATA), 7);
  EXPECT_EQ(SetWindowWord(rootHandle(), 8, 0xABCD), 0);
  // The word has its top bit set, so it would not compare equal if it came back sign-extended.
  EXPECT_EQ(GetWindowWord(rootHandle(), 8), 0xABCD);
  EXPECT_EQ(GetWindowLongA(nullptr, GWL_USERDATA), 0);
  int marker = 0;
  EXPECT_TRUE(SetPropA(rootHandle(), "Marker", &marker));
  EXPECT_EQ(GetPropA(rootHandle(), "Marker"), &marker);
  // A name pointer this small is an atom number and not the address of a string, so it must be
  // used as a key without being read.
  EXPECT_TRUE(SetPropA(rootHandle(), reinterpret_cast<LPCSTR>(0x1234), &marker));
  EXPECT_EQ(GetPropA(rootHandle(), reinterpret_cast<LPCSTR>(0x1234)), &marker);
  EXPECT_EQ(RemovePropA(rootHandle(), "Marker"), &marker);
  EXPECT_EQ(GetPropA(rootHandle(), "Marker"), nullptr);
}

TEST_F(PaintCallsTest, WindowSystemLinks) {
  const HWND made = CreateWindowExA(0, "WindowsTest", "Linked", WS_CAPTION, 0, 0, 50, 50, nullptr, nullptr, nullptr,
                                    nullptr);
  ASSERT_NE(made, nullptr);
  // The links between a top-level window and its window system counterpart must lead back to the
  // same handle.
  EXPECT_EQ(Wyndle::GetWindowHandle(Wyndle::GetWindowRef(made)), made);
  // A child is drawn inside its root's window and has no window system counterpart of its own.
  EXPECT_EQ(Wyndle::GetWindowRef(MakeChild(root_, 0, 0, 5, 5)->GetHWND()), nullptr);
  Wyndle::SetWindowProperty(Wyndle::GetWindowRef(made), 0x74657374, 42);
  EXPECT_EQ(Wyndle::GetWindowProperty(Wyndle::GetWindowRef(made), 0x74657374), 42u);
  // A property that was never set reads as 0, so a stored 0 cannot be told from a missing one.
  EXPECT_EQ(Wyndle::GetWindowProperty(Wyndle::GetWindowRef(made), 0x6E6F6E65), 0u);
  EXPECT_EQ(Wyndle::GetWindowHandle(nullptr), nullptr);
  DestroyWindow(made);
}

}  // namespace

// A child's pixels drawn through its device context move inside the scroll
// rectangle, sideways in both directions and diagonally; what the move
// uncovers and what lies outside the rectangle keep their pixels.
TEST_F(PaintCallsTest, ScrollWindowExMovesAChildsPixelsInsideItsRectangle) {
  wshost::UpdateNow();
  CHWindow* child = MakeChild(root_, 30, 20, 100, 40);
  const HWND handle = child->GetHWND();
  // Every pixel gets a colour of its own, so a misplaced one cannot pass unnoticed. With y up to
  // 39, 6 * y stays at 234 or less and fills only the low byte; with x up to 99, 0x300 * x stays
  // at 0x12900 or less, below the steps of 0x100000.
  const auto colourAt = [](int x, int y) { return static_cast<COLORREF>(0x100000 * (x % 8) + 0x000300 * x + 6 * y); };
  const struct {
    const char* name;
    int dx, dy;
  } cases[] = {{"right", 7, 0}, {"left", -7, 0}, {"down and left", -5, 4}, {"up and right", 3, -6}};
  // The rectangle leaves a margin on each side of the 100 by 40 child, so that pixels outside it
  // can be checked too.
  const RECT area{10, 5, 60, 35};
  for (const auto& c : cases) {
    // The whole child is repainted for each case, because the previous one has moved its pixels.
    const HDC dc = GetDC(handle);
    for (int y = 0; y < 40; ++y) {
      for (int x = 0; x < 100; ++x) {
        const HBRUSH brush = CreateSolidBrush(colourAt(x, y));
        const RECT pixel{x, y, x + 1, y + 1};
        Wyndle::FillRect(dc, &pixel, brush);
        DeleteObject(brush);
      }
    }
    ValidateRect(handle, nullptr);
    // The area is both what scrolls and the clip. With flags of 0 nothing is erased or
    // invalidated, so uncovered pixels keep their old colour.
    ScrollWindowEx(handle, c.dx, c.dy, &area, &area, nullptr, nullptr, 0);
    int wrong = 0;
    for (int y = 0; y < 40; ++y) {
      for (int x = 0; x < 100; ++x) {
        const POINT here{x, y}, from{x - c.dx, y - c.dy};
        // A pixel changes only if it and its source both lie in the area. For dx = -7, column 10
        // takes column 17, but column 53 would need column 60, which is already outside, and so
        // keeps its own colour.
        const bool moved = Wyndle::PtInRect(&area, here) && Wyndle::PtInRect(&area, from);
        const COLORREF expected = moved ? colourAt(from.x, from.y) : colourAt(x, y);
        // The counter rises for each mismatch, but only the first is described, which keeps a
        // failing case from printing thousands of lines.
        if (Wyndle::GetPixel(dc, x, y) != expected && wrong++ == 0) {
          ADD_FAILURE() << c.name << ": first wrong pixel at (" << x << ", " << y << ")";
        }
      }
    }
    EXPECT_EQ(wrong, 0) << c.name;
    ReleaseDC(handle, dc);
  }
}

namespace {

// The user data of the filling windows: the colour, and how the window
// paints or how wide a frame it keeps around its client area.
constexpr LONG_PTR kColourBits = 0xFFFFFF;
// The flags lie above the 24 colour bits, so one user data value carries the colour and the
// behaviour together.
constexpr LONG_PTR kPaintsThroughWindowDC = 0x1000000;
constexpr LONG_PTR kKeepsAFrame = 0x2000000;
constexpr LONG_PTR kPaintsThroughParentClip = 0x4000000;
constexpr int kFrameWidth = 5;

// Paints its whole client area (through its paint DC or a DC clipped to its
// parent), or its whole window through its window DC, in the colour kept in
// its user data; a window keeping a frame answers
// WM_NCCALCSIZE with its client area that much inside.
LRESULT CALLBACK FillingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The data is still 0 during creation, so messages sent then are handled as for a window without
  // a frame.
  const LONG_PTR data = GetWindowLongA(window, GWL_USERDATA);
  if (message == WM_NCCALCSIZE && (data & kKeepsAFrame) != 0) {
    auto* rect = reinterpret_cast<RECT*>(lParam);
    InflateRect(rect, -kFrameWidth, -kFrameWidth);
    return 0;
  }
  if (message != WM_PAINT) return DefWindowProcA(window, message, wParam, lParam);
  PAINTSTRUCT paint{};
  // BeginPaint and EndPaint are called even when another DC does the drawing, because they are
  // what clears the update region.
  HDC dc = BeginPaint(window, &paint);
  RECT area{};
  GetClientRect(window, &area);
  if ((data & kPaintsThroughWindowDC) != 0) {
    dc = GetWindowDC(window);
    GetWindowRect(window, &area);
    // GetWindowRect answers in screen coordinates while a window DC starts at the window's own
    // corner, so the rectangle is moved to (0, 0) with its size kept.
    Wyndle::OffsetRect(&area, -area.left, -area.top);
  }
  if ((data & kPaintsThroughParentClip) != 0) dc = GetDCEx(window, nullptr, DCX_PARENTCLIP);
  const HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(data & kColourBits));
  Wyndle::FillRect(dc, &area, brush);
  DeleteObject(brush);
  // Only a DC fetched here is released; the paint DC is given back by EndPaint.
  if ((data & (kPaintsThroughWindowDC | kPaintsThroughParentClip)) != 0) ReleaseDC(window, dc);
  EndPaint(window, &paint);
  return 0;
}

HWND MakeFilled(HWND parent, DWORD style, int x, int y, int width, int height, LONG_PTR data) {
  const HWND made = CreateWindowExA(0, "Filling", "", style, x, y, width, height, parent, nullptr, nullptr, nullptr);
  // The data must be in place before SetWindowPos, since the WM_NCCALCSIZE that follows is
  // answered from it.
  SetWindowLongA(made, GWL_USERDATA, static_cast<LONG>(data));
  SetWindowPos(made, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);  // asks for the client area
  return made;
}

}  // namespace

// A control lying partly outside its parent's client area shows only inside
// that area, whichever DC it paints through and whether or not the parent
// or the control keeps a frame around its client area.
TEST_F(PaintCallsTest, AChildsChildShowsOnlyInsideItsParentsClientArea) {
  WNDCLASSA record{};
  record.lpfnWndProc = FillingProcedure;
  record.lpszClassName = "Filling";
  ASSERT_NE(RegisterClassA(&record), 0);
  constexpr COLORREF kRed = 0xFF0000;
  const struct {
    const char* name;
    LONG_PTR parent, control;
  } cases[] = {
      {"client DC", 0, 0},
      {"window DC", 0, kPaintsThroughWindowDC},
      {"client DC in a framed parent", kKeepsAFrame, 0},
      {"window DC in a framed parent", kKeepsAFrame, kPaintsThroughWindowDC},
      {"parent's clip in a framed parent", kKeepsAFrame, kPaintsThroughParentClip},
      {"parent's clip of a framed control", 0, kKeepsAFrame | kPaintsThroughParentClip},
  };
  for (const auto& c : cases) {
    const HWND root = MakeFilled(nullptr, WS_OVERLAPPED, 0, 0, 200, 200, 0x00FF00);
    ASSERT_NE(root, nullptr);
    // The parent covers (10, 10)-(110, 110) of the root; the control, placed
    // at (80, 80) of the parent's client area, sticks out of it.
    const HWND parent = MakeFilled(root, WS_CHILD | WS_VISIBLE, 10, 10, 100, 100, c.parent | 0xFFFFFF);
    MakeFilled(parent, WS_CHILD | WS_VISIBLE, 80, 80, 50, 50, c.control | kRed);
    Wyndle::ShowWindow(root, SW_SHOW);
    // The parent's client area runs from 10 to 110, or from 15 to 105 when it keeps a frame. The
    // layout is the same across and down, so the same bounds serve for x and y.
    const int inset = (c.parent & kKeepsAFrame) != 0 ? kFrameWidth : 0;
    const int clientLeft = 10 + inset, clientRight = 110 - inset;
    const bool paintsItsClientArea = (c.control & kPaintsThroughWindowDC) == 0;
    const int controlLeft = clientLeft + 80 + (paintsItsClientArea && (c.control & kKeepsAFrame) != 0 ? kFrameWidth : 0);
    const WindowRef window = Wyndle::GetWindowRef(root);
    Rect structure{}, content{};
    GetWindowBounds(window, kWindowStructureRgn, &structure);
    GetWindowBounds(window, kWindowContentRgn, &content);
    int width = 0, height = 0;
    const std::vector<std::uint32_t> pixels = wshost::WindowPixels(window, &width, &height);
    // The loops below index the pixels without a bounds check, so the picture must hold 180
    // columns and rows of content.
    ASSERT_GE(width, content.left - structure.left + 180);
    ASSERT_GE(height, content.top - structure.top + 180);
    int wrong = 0;
    for (int y = 0; y < 180; ++y) {
      for (int x = 0; x < 180; ++x) {
        const bool inClient = x >= clientLeft && x < clientRight && y >= clientLeft && y < clientRight;
        // No far edge of the control is needed: it ends well past the parent's client area, which
        // cuts it off first.
        const bool inControl = inClient && x >= controlLeft && y >= controlLeft;
        const std::size_t at =
            static_cast<std::size_t>(y + content.top - structure.top) * width + (x + content.left - structure.left);
        const bool red = (pixels[at] & 0xFFFFFF) == kRed;
        if (red != inControl && wrong++ == 0) {
          ADD_FAILURE() << c.name << ": first wrong pixel at (" << x << ", " << y << ")"
                        << (red ? " is red" : " is not red");
        }
      }
    }
    EXPECT_EQ(wrong, 0) << c.name;
    // Each case destroys its windows, children included, so that none of the class is left when it
    // is unregistered.
    DestroyWindow(root);
  }
  UnregisterClassA("Filling", nullptr);
}
