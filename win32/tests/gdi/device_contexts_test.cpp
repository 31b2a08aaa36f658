// Device contexts: their initial state, saved states, the window origin,
// device capabilities, what window DCs draw into the root's backing store
// (at the window's place, cut to its visible region), DCs outliving their
// windows and the objects selected into them, painting, and printer DCs
// read back through poppler's pdftoppm.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "CFString.h"
#include "CFURL.h"
#include "CHBitmap.h"
#include "CHDeviceContext.h"
#include "CHFont.h"
#include "CHGdiObjects.h"
#include "CPrintDialog.h"
#include "CWindowManager.h"
#include "ProgramRunner.h"
#include "WinDeviceContexts.h"
#include "WinFonts.h"
#include "WinGDIObjects.h"
#include "WinRegions.h"
#include "WinText.h"
#include "WindowSystem.h"
#include "gdi_test_support.h"
#include "idle_test_support.h"
#include "window_test_support.h"

namespace win32test {
namespace {

namespace fs = std::filesystem;

// Colours here are 0xRRGGBB words. RootPixel answers in that order, and the same value goes
// unchanged as a COLORREF into the drawing calls, so red is 0xFF0000 and not the 0x0000FF of
// Windows' own COLORREF.
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kBlue = 0x0000FF;

// The cast is unchecked, so Object must be the class that the index really names. The pointer is
// the shared stock object, which lets the tests compare by address.
template <typename Object>
Object* Stock(int index) {
  return static_cast<Object*>(CHObject::FromHandle(GetStockObject(index)));
}

// Paints the rectangle (device coordinates before the DC's offset) through
// the DC in the colour.
void PaintThrough(HDC dc, RECT rect, COLORREF colour, bool flip = false) {
  // The assertion in this void helper ends only the helper; the calling test runs on after the
  // failure.
  CHDeviceContext* context = CHDeviceContext::FromHandle(dc);
  ASSERT_NE(context, nullptr);
  CGPoint offset{};
  // BeginDrawing fills in the offset, so the shifted rectangle can be built only after it. Its
  // outcome is not looked at here: a DC that cannot draw goes through the same calls, which is how
  // the dead-window test shows that nothing lands.
  context->BeginDrawing(offset, colour, 0xFFFFFF, flip);
  // Rect takes top, left, bottom, right in 16-bit fields, while RECT takes left, top, right,
  // bottom. The rectangle plus the offset has to fit into a short.
  const Rect shifted{static_cast<short>(rect.top + offset.y), static_cast<short>(rect.left + offset.x),
                     static_cast<short>(rect.bottom + offset.y), static_cast<short>(rect.right + offset.x)};
  PaintRect(&shifted);
  context->EndDrawing();
}

class DeviceContextsTest : public WindowsTest {
 protected:
  void TearDown() override {
    // The window manager is shared by all tests, so a lock set by one would carry over into the
    // next. It is lifted before the base class tears the windows down.
    CWindowManager::GetWindowManager().SetUpdateLock(nullptr);
    WindowsTest::TearDown();
  }

  // Shows the root and lets the window system draw what is pending, so
  // that what a DC draws stays in the backing store.
  void ShowRoot() {
    root_->SetVisible(true);
    wshost::UpdateNow();
  }
  // The colour (0xRRGGBB) of the root's content at (x, y).
  uint32_t RootPixel(int x, int y) const {
    int width = 0, height = 0;
    // The picture read is indexed from the corner of the window's structure, frame included. The
    // content's distance from that corner is therefore added: with a content top 22 below the
    // structure top, content row 0 is picture row 22.
    const std::vector<uint32_t> pixels = wshost::WindowPixels(root_->GetWindowRef(), &width, &height);
    Rect structure{}, content{};
    GetWindowBounds(root_->GetWindowRef(), kWindowStructureRgn, &structure);
    GetWindowBounds(root_->GetWindowRef(), kWindowContentRgn, &content);
    const int column = x + content.left - structure.left;
    const int row = y + content.top - structure.top;
    // A point outside the picture gives 0xDEAD, which equals neither kRed nor kBlue, so a
    // misplaced probe cannot pass as painted.
    if (column < 0 || row < 0 || column >= width || row >= height) return 0xDEAD;
    // The mask drops the top byte, leaving just the colour to compare.
    return pixels[static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(column)] & 0xFFFFFF;
  }
};

TEST_F(DeviceContextsTest, ANewContextHasTheDefaultState) {
  const HDC dc = CreateCompatibleDC(nullptr);
  CHDeviceContext* context = CHDeviceContext::FromHandle(dc);
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(context->GetMapMode(), MM_TEXT);
  EXPECT_EQ(context->GetBackgroundMode(), OPAQUE);
  EXPECT_EQ(context->GetTextAlignMode(), 0u);
  EXPECT_EQ(context->GetBackgroundColour(), 0xFFFFFFu);
  EXPECT_EQ(context->GetTextColour(), 0u);
  EXPECT_EQ(context->GetBrush(), Stock<CHBrush>(BLACK_BRUSH));
  EXPECT_EQ(context->GetPen(), Stock<CHPen>(BLACK_PEN));
  EXPECT_EQ(context->GetFont(), Stock<CHFont>(SYSTEM_FONT));
  EXPECT_EQ(context->GetPalette(), Stock<CHPalette>(DEFAULT_PALETTE));
  EXPECT_FALSE(context->IsNullBrush());
  // Even with no bitmap selected, a memory DC has one to draw into: a single pixel of 32 bits.
  ASSERT_NE(context->GetBitmap(), nullptr);
  EXPECT_EQ(context->GetBitmap()->GetWidth(), 1u);
  EXPECT_EQ(context->GetBitmap()->GetHeight(), 1u);
  EXPECT_EQ(context->GetBitmap()->GetDepth(), 32u);
  RECT clip{};
  context->GetClipRegion()->GetBounds(clip);
  EXPECT_EQ(clip.left, -32767);
  EXPECT_EQ(clip.bottom, 32767);
  EXPECT_EQ(WindowFromDC(dc), nullptr);
  // SetMapMode answers the mode it replaces, so the second call both checks that the first took
  // effect and puts MM_TEXT back.
  EXPECT_EQ(SetMapMode(dc, MM_ANISOTROPIC), MM_TEXT);
  EXPECT_EQ(SetMapMode(dc, MM_TEXT), MM_ANISOTROPIC);

  // The null brush sets its flag; the black brush brings back the default.
  context->SetBrush(Stock<CHBrush>(NULL_BRUSH));
  EXPECT_TRUE(context->IsNullBrush());
  context->SetBrush(Stock<CHBrush>(BLACK_BRUSH));
  EXPECT_FALSE(context->IsNullBrush());
  EXPECT_TRUE(DeleteDC(dc));
  // The first call ended the DC, so the same handle now finds nothing and the second call fails.
  EXPECT_FALSE(DeleteDC(dc));
}

TEST_F(DeviceContextsTest, AWindowDCStartsWithTheWindowsFont) {
  const LOGFONTW logical{};
  auto* font = new CHFont(&logical);
  root_->SetFont(font);
  // This gives up the test's own reference. The window's reference keeps the font alive, so the
  // pointer can still be compared below.
  font->Release();
  const HDC dc = GetDC(rootHandle());
  EXPECT_EQ(CHDeviceContext::FromHandle(dc)->GetFont(), font);
  EXPECT_EQ(WindowFromDC(dc), rootHandle());
  EXPECT_EQ(ReleaseDC(rootHandle(), dc), 1);
}

TEST_F(DeviceContextsTest, RestoreBringsBackTheSavedStateAndKeepsTheInitialOne) {
  const HDC dc = CreateCompatibleDC(nullptr);
  CHDeviceContext* context = CHDeviceContext::FromHandle(dc);
  SetTextColor(dc, 0x112233);
  EXPECT_EQ(SaveDC(dc), 1);
  // The setter answers the colour it replaces, which here is the one just saved.
  EXPECT_EQ(SetTextColor(dc, 0x445566), 0x112233u);
  SetBkMode(dc, TRANSPARENT);
  // Selecting the null pen also turns on a flag in the state. The restore has to bring back the
  // flag along with the pen, or lines would stay switched off.
  context->SetPen(Stock<CHPen>(NULL_PEN));
  EXPECT_TRUE(context->IsNullPen());
  // A level of -1 means the state saved last.
  EXPECT_TRUE(RestoreDC(dc, -1));
  EXPECT_EQ(context->GetTextColour(), 0x112233u);
  EXPECT_EQ(context->GetBackgroundMode(), OPAQUE);
  EXPECT_FALSE(context->IsNullPen());
  EXPECT_TRUE(RestoreDC(dc, -1));  // nothing saved: the state stays
  EXPECT_EQ(context->GetTextColour(), 0x112233u);
  // The depth counts the live state itself, so 1 is the floor: a restore with nothing saved must
  // not take that last state away.
  EXPECT_EQ(context->GetStateDepth(), 1u);
  DeleteDC(dc);
}

TEST_F(DeviceContextsTest, TheWindowOriginMovesDrawingButNotTheClip) {
  // In a bitmap header a negative height asks for rows from the top down, so this is a 20 x 20
  // bitmap with the top row first in memory.
  gditest::BitmapInfo info(20, -20, 32);
  auto* bitmap = new CHBitmap(info.Get(), nullptr, true, nullptr, nullptr, 0, 4);
  const HDC dc = CreateCompatibleDC(nullptr);
  CHDeviceContext* context = CHDeviceContext::FromHandle(dc);
  context->SetBitmap(bitmap);
  const CHRegion clip(RECT{0, 0, 10, 10});
  context->SetClipRegion(&clip);
  POINT old{-1, -1};
  // The point receives the former origin, (0, 0) on a new DC. Starting it at (-1, -1) shows that
  // it was really written.
  ASSERT_TRUE(SetWindowOrgEx(dc, 5, 5, &old));
  EXPECT_EQ(old.x, 0);
  POINT origin{};
  ASSERT_TRUE(GetWindowOrgEx(dc, &origin));
  EXPECT_EQ(origin.y, 5);

  // With the origin at (5, 5) this rectangle lands on (0, 0) to (20, 20), the whole bitmap, so any
  // limit seen below comes from the clip. Had the clip moved by -5 as well, it would end at column
  // 5 and pixel 9 would stay black.
  PaintThrough(dc, RECT{5, 5, 25, 25}, kRed);
  std::vector<uint32_t> row(20);
  bitmap->ReadRowColours(0, row.data());
  EXPECT_EQ(row[0] & 0xFFFFFF, kRed);  // drawn at (5, 5) shows at the device origin
  EXPECT_EQ(row[9] & 0xFFFFFF, kRed);
  EXPECT_EQ(row[10] & 0xFFFFFF, 0u);  // the clip stayed at (0, 0, 10, 10)
  bitmap->ReadRowColours(10, row.data());
  EXPECT_EQ(row[0] & 0xFFFFFF, 0u);
  DeleteDC(dc);
  // The test's own reference outlasts the DC and is dropped last, so the bitmap is still valid
  // while its rows are read.
  bitmap->Release();
}

TEST_F(DeviceContextsTest, DeviceCapabilitiesByKind) {
  const HDC window = GetDC(rootHandle());
  const HDC memory = CreateCompatibleDC(nullptr);
  const HDC display = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  // The device name is matched by case: in lower case it gives a DC that reports a width of 0,
  // just as a memory DC does.
  const HDC lowerCase = CreateDCA("display", nullptr, nullptr, nullptr);
  struct Case {
    const char* name;
    HDC dc;
    int index;
    int expected;
  };
  const Rect screen = wshost::ScreenBounds();
  // Window DCs answer with the root's size, 400 x 300, and the display DC with the screen's.
  // Indices outside the table and handles that find no DC give 0. A memory DC reports 16 bits per
  // pixel although its default bitmap is 32 deep, so that answer is not taken from the bitmap.
  const Case cases[] = {
      {"window width", window, HORZRES, 400},
      {"window height", window, VERTRES, 300},
      {"window depth", window, BITSPIXEL, 32},
      {"window dots per inch", window, LOGPIXELSX, 72},
      {"window palette size", window, SIZEPALETTE, 0},
      {"below the table", window, 7, 0},
      {"above the table", window, 91, 0},
      {"planes", window, PLANES, 1},
      {"fonts", window, NUMFONTS, 255},
      {"memory width", memory, HORZRES, 0},
      {"memory depth", memory, BITSPIXEL, 16},
      {"memory dots per inch", memory, LOGPIXELSY, 72},
      {"display width", display, HORZRES, screen.right - screen.left},
      {"display height", display, VERTRES, screen.bottom - screen.top},
      {"lower-case display is memory", lowerCase, HORZRES, 0},
      {"stale handle", reinterpret_cast<HDC>(-5), HORZRES, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(GetDeviceCaps(c.dc, c.index), c.expected) << c.name;
  // A DC from GetDC is given back with ReleaseDC, while those made by the test are ended with
  // DeleteDC.
  ReleaseDC(rootHandle(), window);
  for (HDC dc : {memory, display, lowerCase}) DeleteDC(dc);
}

TEST_F(DeviceContextsTest, AChildDrawsAtItsPlaceCutToItsVisibleRegion) {
  // The child covers (20, 30) to (120, 130) of the root and its sibling (70, 80) to (170, 180), so
  // they share (70, 80) to (120, 130).
  CHWindow* child = MakeChild(root_, 20, 30, 100, 100);
  // The style asks for overlapping siblings to be cut out of what this child draws; the check
  // under the sibling depends on it.
  child->SetValue(GWL_STYLE, child->GetValue(GWL_STYLE) | WS_CLIPSIBLINGS, false);
  MakeChild(root_, 70, 80, 100, 100);  // overlaps the child's lower right
  ShowRoot();
  // (5, 5) lies outside both children, so it gives the root's plain background to compare with.
  const uint32_t background = RootPixel(5, 5);

  const HDC dc = GetDC(child->GetHWND());
  // The rectangle reaches past the child on all four sides, so the edges found below are those of
  // the visible region and not of the rectangle.
  PaintThrough(dc, RECT{-50, -50, 500, 500}, kRed);
  ReleaseDC(child->GetHWND(), dc);
  EXPECT_EQ(RootPixel(20, 30), kRed);    // the child's origin
  EXPECT_EQ(RootPixel(119, 79), kRed);   // its right edge above the sibling
  EXPECT_EQ(RootPixel(75, 85), background);   // under the sibling
  EXPECT_EQ(RootPixel(19, 30), background);   // left of the child
  EXPECT_EQ(RootPixel(120, 40), background);  // right of the child
}

TEST_F(DeviceContextsTest, AClipGivenToGetDCExStaysWithinTheVisibleRegion) {
  CHWindow* child = MakeChild(root_, 20, 30, 100, 100);
  ShowRoot();
  const uint32_t background = RootPixel(5, 5);
  // The region is in the child's coordinates. Cut to the child's 100 x 100 it leaves (50, 50) to
  // (100, 100), which is (70, 80) to (120, 130) in the root.
  const HRGN extra = CreateRectRgn(50, 50, 300, 300);
  // The region limits the DC although no flag is passed with it.
  const HDC dc = GetDCEx(child->GetHWND(), extra, 0);
  RECT bounds{};
  CHDeviceContext::FromHandle(dc)->GetClipRegion()->GetBounds(bounds);
  EXPECT_EQ(bounds.left, 50);
  EXPECT_EQ(bounds.right, 100);
  // A region the game selects later stays within the clip the DC was
  // made with.
  const CHRegion wide(RECT{0, 0, 400, 400});
  CHDeviceContext::FromHandle(dc)->SetClipRegion(&wide);
  PaintThrough(dc, RECT{0, 0, 400, 400}, kBlue);
  ReleaseDC(child->GetHWND(), dc);
  // The probes sit on both sides of the edges: (70, 80) and (119, 129) are the first and last
  // pixels inside, and the other three are one step outside.
  EXPECT_EQ(RootPixel(70, 80), kBlue);
  EXPECT_EQ(RootPixel(119, 129), kBlue);
  EXPECT_EQ(RootPixel(69, 80), background);
  EXPECT_EQ(RootPixel(70, 79), background);
  EXPECT_EQ(RootPixel(120, 130), background);
  // The region is still the test's to free after the DC has been released.
  CHObject::FromHandle(extra)->Release();
}

TEST_F(DeviceContextsTest, TheUpdateLockWindowIsLeftUntouched) {
  CHWindow* child = MakeChild(root_, 20, 30, 100, 100);
  ShowRoot();
  const uint32_t before = RootPixel(50, 50);
  // The lock is set after ShowRoot, so the child's pending drawing is done and the pixel read
  // before it is a settled one.
  CWindowManager::GetWindowManager().SetUpdateLock(child);
  const HDC dc = GetDC(child->GetHWND());
  PaintThrough(dc, RECT{0, 0, 100, 100}, kRed);
  ReleaseDC(child->GetHWND(), dc);
  EXPECT_EQ(RootPixel(50, 50), before);
}

TEST_F(DeviceContextsTest, ADCOutlivingItsWindowDrawsNothing) {
  CHWindow* child = MakeChild(root_, 20, 30, 100, 100);
  ShowRoot();
  const uint32_t before = RootPixel(50, 50);
  const HWND handle = child->GetHWND();
  const HDC dc = GetDC(handle);
  // Dropping the reference destroys the window while its DC is still out. The DC's handle must
  // stay valid, since the caller has yet to release it, but from now on it belongs to no window.
  child->Release();
  ASSERT_EQ(CHWindow::FromHandle(handle), nullptr);
  EXPECT_EQ(WindowFromDC(dc), nullptr);
  EXPECT_FALSE(CHDeviceContext::FromHandle(dc)->CanDraw());
  PaintThrough(dc, RECT{0, 0, 100, 100}, kRed);
  EXPECT_EQ(RootPixel(50, 50), before);
  EXPECT_EQ(GetDC(handle), nullptr);  // a stale window gives no DC
  // The DC can still be given back under the dead window's handle, and just once: the second call
  // finds no DC and answers 0.
  EXPECT_EQ(ReleaseDC(handle, dc), 1);
  EXPECT_EQ(ReleaseDC(handle, dc), 0);
}

TEST_F(DeviceContextsTest, TextReachesAWindowAtItsPlaceAndNothingWhenHidden) {
  CHWindow* child = MakeChild(root_, 20, 30, 100, 40);
  ShowRoot();
  const HDC dc = GetDC(child->GetHWND());
  // A new DC's background mode is OPAQUE, so text fills its box with this colour. Probing the
  // box's corner avoids depending on the shapes of the letters.
  SetBkColor(dc, kBlue);
  TextOutA(dc, 0, 0, "Rook", 4);
  EXPECT_EQ(RootPixel(20, 30), kBlue) << "the opaque box at the child's origin";
  EXPECT_NE(RootPixel(19, 30), kBlue);
  // The DC was obtained while the child was visible and is used again after hiding, so visibility
  // has to be looked at when drawing and not only when the DC is handed out.
  child->SetVisible(false);
  SetBkColor(dc, kRed);
  TextOutA(dc, 0, 0, "Rook", 4);
  EXPECT_NE(RootPixel(20, 30), kRed) << "a hidden window takes no text";
  ReleaseDC(child->GetHWND(), dc);
  child->Release();
}

TEST_F(DeviceContextsTest, SelectedObjectsLiveUntilTheDCLetsThemGo) {
  const HDC dc = CreateCompatibleDC(nullptr);
  CHDeviceContext* context = CHDeviceContext::FromHandle(dc);
  auto* brush = new CHBrush(COLORREF{0x00FF00});
  const HANDLE brushHandle = brush->GetHandle();
  // Selecting takes a reference of the DC's own; only that lets the object survive the test's
  // Release below.
  context->SetBrush(brush);
  auto* region = new CHRegion(RECT{1, 2, 3, 4});
  context->SetClipRegion(region);
  // The game deletes both while they are selected.
  brush->Release();
  region->Release();
  EXPECT_NE(CHObject::FromHandle(brushHandle), nullptr);
  EXPECT_EQ(context->GetBrush(), brush);
  RECT clip{};
  context->GetClipRegion()->GetBounds(clip);
  EXPECT_EQ(clip.right, 3);
  // A saved state holds the brush too, until it is dropped.
  SaveDC(dc);
  // The live state lets go of the green brush here, leaving the saved state as its only holder.
  // Without a reference there, RestoreDC would bring back a dead object.
  context->SetBrush(Stock<CHBrush>(WHITE_BRUSH));
  EXPECT_NE(CHObject::FromHandle(brushHandle), nullptr);
  RestoreDC(dc, -1);
  EXPECT_EQ(context->GetBrush(), brush);
  DeleteDC(dc);
  // The DC held the last reference, so deleting it ends the brush and its handle finds nothing.
  EXPECT_EQ(CHObject::FromHandle(brushHandle), nullptr);
}

TEST_F(DeviceContextsTest, AnOwnDCIsHandedOutEachTimeAndDiesWithItsWindow) {
  WNDCLASSA record{};
  record.style = CS_OWNDC;
  record.lpfnWndProc = RecordingProcedure;
  record.lpszClassName = "OwnDCTest";
  ASSERT_NE(RegisterClassA(&record), 0);
  CHWindow* window = CHWindow::Create(nullptr, nullptr, CWinResourceID("OwnDCTest"), root_, WS_CHILD | WS_VISIBLE,
                                      0, 0, 0, 50, 50, CString("own"), nullptr, 0, false);
  ASSERT_NE(window, nullptr);
  const HWND handle = window->GetHWND();
  const HDC first = GetDC(handle);
  // Releasing an own DC answers 1 as usual but does not end it; the next request gets the same
  // handle.
  EXPECT_EQ(ReleaseDC(handle, first), 1);
  const HDC second = GetWindowDC(handle);
  EXPECT_EQ(second, first);
  // The same DC is handed out for the whole window or for its client area, so the kind is set anew
  // at each request.
  EXPECT_FALSE(CHDeviceContext::FromHandle(second)->IsClientDC());
  ReleaseDC(handle, second);
  window->Release();
  EXPECT_EQ(CHDeviceContext::FromHandle(first), nullptr);
  // The registered class would outlive the test, so it is taken out again once its window is gone.
  UnregisterClassA("OwnDCTest", nullptr);
}

TEST_F(DeviceContextsTest, BeginPaintClipsToTheUpdateRegionAndEmptiesIt) {
  CHWindow* child = MakeChild(root_, 20, 30, 100, 100);
  root_->SetVisible(true);
  // Whatever showing the root added to the update region is emptied first, so that the area set
  // below is all there is to paint.
  Wyndle::SetRectRgn(child->GetUpdateRegion(), 0, 0, 0, 0);
  const HRGN area = CreateRectRgn(10, 20, 40, 50);
  child->SetUpdateRegion(area, true);
  // Messages from creating and showing the window are dropped, because the list is compared as a
  // whole below.
  gReceived.clear();
  PAINTSTRUCT paint{};
  const HDC dc = BeginPaint(child->GetHWND(), &paint);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(paint.hdc, dc);
  EXPECT_EQ(paint.rcPaint.left, 10);
  EXPECT_EQ(paint.rcPaint.bottom, 50);
  EXPECT_TRUE(paint.fErase);  // the procedure answered 0: nothing erased
  EXPECT_EQ(gReceived, (std::vector<Received>{{child->GetHWND(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc)}}));
  RECT update{};
  // The update region is already empty between BeginPaint and EndPaint; the area to paint lives on
  // in rcPaint and in the DC's clip.
  EXPECT_EQ(GetRgnBox(child->GetUpdateRegion(), &update), NULLREGION);
  EXPECT_TRUE(EndPaint(child->GetHWND(), &paint));
  // This window has no DC of its own, so EndPaint ends the one that BeginPaint made.
  EXPECT_EQ(CHDeviceContext::FromHandle(dc), nullptr);
  EXPECT_EQ(BeginPaint(reinterpret_cast<HWND>(-7), &paint), nullptr);
  CHObject::FromHandle(area)->Release();
}

// A window's own DC keeps no clip from a paint once the region selected
// in it has been taken back by RestoreDC: the next paint reaches the whole
// window, not only the first paint's update area.
TEST_F(DeviceContextsTest, AClipTakenBackByRestoreDCLeavesTheOwnDCsLaterPaints) {
  WNDCLASSA record{};
  record.style = CS_OWNDC;
  record.lpfnWndProc = RecordingProcedure;
  record.lpszClassName = "OwnDCClipTest";
  ASSERT_NE(RegisterClassA(&record), 0);
  CHWindow* window = CHWindow::Create(nullptr, nullptr, CWinResourceID("OwnDCClipTest"), root_,
                                      WS_CHILD | WS_VISIBLE, 0, 20, 30, 100, 100, CString("own"), nullptr, 0, false);
  ASSERT_NE(window, nullptr);
  const HWND handle = window->GetHWND();
  ShowRoot();
  // This is the window's point (70, 80), outside the update area of (10, 20) to (40, 50) set
  // below. A clip left over from that paint would keep red away from it.
  const uint32_t background = RootPixel(20 + 70, 30 + 80);
  // If the background were red already, the checks at the end would pass without any drawing.
  ASSERT_NE(background, kRed);
  Wyndle::SetRectRgn(window->GetUpdateRegion(), 0, 0, 0, 0);
  const HRGN area = CreateRectRgn(10, 20, 40, 50);
  window->SetUpdateRegion(area, true);
  PAINTSTRUCT paint{};
  const HDC dc = BeginPaint(handle, &paint);
  ASSERT_NE(dc, nullptr);
  const HRGN corner = CreateRectRgn(0, 0, 5, 5);
  // The order matters here: the corner is selected after SaveDC, so RestoreDC takes it back and
  // returns to the clip that BeginPaint set. EndPaint then has to remove that clip, since the DC
  // lives on.
  const int saved = SaveDC(dc);
  SelectObject(dc, corner);
  RestoreDC(dc, saved);
  EndPaint(handle, &paint);
  wshost::UpdateNow();
  const HDC later = GetDC(handle);
  EXPECT_EQ(later, dc);
  PaintThrough(later, RECT{0, 0, 100, 100}, kRed);
  ReleaseDC(handle, later);
  EXPECT_EQ(RootPixel(20 + 15, 30 + 25), kRed);  // inside the first paint's area
  EXPECT_EQ(RootPixel(20 + 70, 30 + 80), kRed);  // outside it
  // The window is 100 wide, so column 100 is the first one past its right edge.
  EXPECT_EQ(RootPixel(20 + 100, 30 + 80), background);  // beside the window
  DeleteObject(corner);
  DeleteObject(area);
  window->Release();
  UnregisterClassA("OwnDCClipTest", nullptr);
}

// An edit field's caret: a 2 x 10 rectangle at (3, 5) of the field.
LRESULT CALLBACK CaretProcedure(HWND, UINT message, WPARAM, LPARAM lParam) {
  // Answering 1 tells the caller that the rectangle behind lParam has been filled in; for other
  // messages 0 is answered and lParam is left alone.
  if (message != WMX_GETCARETRECT) return 0;
  *reinterpret_cast<RECT*>(lParam) = RECT{3, 5, 5, 15};
  return 1;
}

TEST_F(DeviceContextsTest, TheCaretBlinksByInversionWhileBlinkingIsAllowed) {
  // Made as windows are, so that the window manager hears of its end.
  CHWindow* field = CHWindow::Create(nullptr, nullptr, CWinResourceID("WindowsTest"), root_, WS_CHILD | WS_VISIBLE, 0,
                                     20, 30, 100, 20, CString("field"), nullptr, 0, false);
  ASSERT_NE(field, nullptr);
  // The procedure is swapped in after creation, so the creation messages still went to the class's
  // own procedure.
  field->SetValue(GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&CaretProcedure), false);
  ShowRoot();
  // In the root the caret covers (23, 35) to (25, 45), so this point is inside it and (22, 36) is
  // just to its left.
  const uint32_t before = RootPixel(24, 36);
  // Inversion flips all 24 colour bits, so a second blink brings back the first colour without the
  // pixels having been saved.
  const uint32_t inverted = before ^ 0xFFFFFF;
  CWindowManager& manager = CWindowManager::GetWindowManager();

  manager.SetEditBlink(field);
  // The timer's procedure is called directly, which makes the blink happen now and not after a
  // wait.
  CWindowManager::EditFieldBlink(nullptr, WM_TIMER, 0, 0);
  EXPECT_FALSE(manager.IsCaretShown()) << "blinking not allowed yet";
  manager.SetEditBlinkVisible(true);
  CWindowManager::EditFieldBlink(nullptr, WM_TIMER, 0, 0);
  EXPECT_TRUE(manager.IsCaretShown());
  EXPECT_EQ(RootPixel(24, 36), inverted);
  EXPECT_EQ(RootPixel(22, 36), before);  // left of the caret
  manager.SetEditBlinkVisible(false);  // hides it
  EXPECT_FALSE(manager.IsCaretShown());
  EXPECT_EQ(RootPixel(24, 36), before);

  // The caret timer blinks it through the message loop.
  manager.SetEditBlinkVisible(true);
  MSG msg{};
  // GetMessageA blocks until the caret's timer is due, so the clock has to be stepped while it
  // waits.
  StepClockWhileWaiting([&] { GetMessageA(&msg, nullptr, 0, 0); });
  EXPECT_EQ(msg.message, WM_TIMER);
  DispatchMessageA(&msg);
  EXPECT_EQ(RootPixel(24, 36), inverted);
  manager.SetEditBlink(nullptr);  // stops and hides
  EXPECT_EQ(RootPixel(24, 36), before);
  // An empty queue shows that taking the field away stopped the timer as well as hiding the caret.
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));

  // The field dies holding the blink.
  manager.SetEditBlink(field);
  CWindowManager::EditFieldBlink(nullptr, WM_TIMER, 0, 0);
  // The field goes away while its caret is showing. The manager must forget it, or the next blink
  // would work on a destroyed window.
  field->Release();
  EXPECT_EQ(manager.GetEditBlink(), nullptr);
  EXPECT_FALSE(manager.IsCaretShown());
}

// A printer DC draws into a 300-dpi raster of the page. At a print scale
// of 400 % a raster dot covers four pixels of the page read at 300 dots
// per inch (which keeps the raster small): what it paints at (75, 150) to
// (150, 225) covers one to two inches across and two to three down.
TEST_F(DeviceContextsTest, APrinterDCDrawsAtTheExpectedDotsOfThePage) {
  std::string folder = (fs::temp_directory_path() / "dc-print-XXXXXX").string();
  // mkdtemp writes the real name over the X's in place, so the string's own buffer is handed over
  // and the string then holds the folder's path.
  ASSERT_NE(mkdtemp(folder.data()), nullptr);
  const fs::path pdf = fs::path(folder) / "page.pdf";
  const HDC dc = CreateDCA("PRINTER", nullptr, nullptr, nullptr);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 300);
  CPrintDialog& printing = CHDeviceContext::GetPrintDialog();
  // The session has to exist before a destination can be set on it.
  ASSERT_EQ(printing.CreateSession(), 0);
  CFStringRef path = CFStringCreateWithCString(pdf.c_str(), kCFStringEncodingUTF8);
  CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, path, kCFURLPOSIXPathStyle, false);
  ASSERT_EQ(PMSessionSetDestination(printing.GetPrintSession(), printing.GetPrintSettings(), kPMDestinationFile,
                                    nullptr, url),
            0);
  CFRelease(url);
  CFRelease(path);
  ASSERT_EQ(PMSetPaperIndex(printing.GetPageFormat(), 3), 0);  // A5
  // A5 is 420 x 595 points. 420 * 300 / 72 is 1750, and 595 * 300 / 72 is 2479.17, cut to 2479.
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 1750);  // 420 points at 300 dots per inch
  EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 2479);
  printing.SetScale(400.0);
  // 1750 / 4 is 437.5, cut down to a whole dot.
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 437);  // a quarter of it

  ASSERT_EQ(StartDocA(dc, nullptr), 1);
  ASSERT_EQ(StartPage(dc), 1);
  PaintThrough(dc, RECT{75, 150, 150, 225}, kRed);
  // Text in the same colour words as everything else: red stays red.
  const HFONT big = CreateFontA(-60, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  const HGDIOBJ oldFont = SelectObject(dc, big);
  SetTextColor(dc, kRed);
  SetBkMode(dc, TRANSPARENT);
  RECT textBox{20, 260, 420, 340};
  DrawTextA(dc, "MMMM", -1, &textBox, DT_SINGLELINE);
  // The old font is selected again first, so that the one being deleted is no longer in use by the
  // DC.
  SelectObject(dc, oldFont);
  DeleteObject(big);
  ASSERT_EQ(EndPage(dc), 1);
  ASSERT_EQ(EndDoc(dc), 1);
  EXPECT_EQ(StartPage(dc), 0);  // no document
  DeleteDC(dc);
  // The print dialog is shared by the whole process. Paper and scale are put back because later
  // tests, such as the one expecting a scale of 100, read the same page format.
  ASSERT_EQ(PMSetPaperIndex(printing.GetPageFormat(), 0), 0);
  printing.SetScale(100.0);

  std::string ppm;
  ASSERT_TRUE(processhost::RunAndCapture(
      {"pdftoppm", "-r", "300", "-f", "1", "-l", "1", "-x", "250", "-y", "550", "-W", "400", "-H", "400", pdf.string()},
      ppm));
  int width = 0, height = 0, maximum = 0, consumed = 0;
  // %n stores how many characters were read but does not count as a conversion, so three is a full
  // match.
  ASSERT_EQ(std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &width, &height, &maximum, &consumed), 3);
  // A single whitespace byte separates the header from the pixels, hence the 1 added.
  const std::string pixels = ppm.substr(static_cast<size_t>(consumed) + 1);
  auto at = [&](int x, int y) {
    // Callers give page coordinates, so the crop's corner (250, 550) is taken off first, at three
    // bytes a pixel. For (304, 604) in a picture 400 wide this is (54 * 400 + 54) * 3 = 64962.
    const size_t i = (static_cast<size_t>(y - 550) * static_cast<size_t>(width) + static_cast<size_t>(x - 250)) * 3;
    return static_cast<uint32_t>(static_cast<unsigned char>(pixels[i])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(pixels[i + 1])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(pixels[i + 2]));
  };
  // Four pixels to a dot put the square at (300, 600) to (600, 900). The probes keep about a dot's
  // distance from its edges, two inside and two outside, so smoothing along an edge does not
  // matter.
  EXPECT_EQ(at(304, 604), kRed);
  EXPECT_EQ(at(595, 895), kRed);
  EXPECT_EQ(at(295, 750), 0xFFFFFFu);
  EXPECT_EQ(at(450, 905), 0xFFFFFFu);

  // The text, read at 75 dots per inch: one dot of the raster a pixel.
  std::string textPpm;
  ASSERT_TRUE(processhost::RunAndCapture(
      {"pdftoppm", "-r", "75", "-f", "1", "-l", "1", "-x", "20", "-y", "260", "-W", "400", "-H", "80", pdf.string()},
      textPpm));
  ASSERT_EQ(std::sscanf(textPpm.c_str(), "P6 %d %d %d%n", &width, &height, &maximum, &consumed), 3);
  int reddish = 0, bluish = 0;
  for (size_t i = static_cast<size_t>(consumed) + 1; i + 2 < textPpm.size(); i += 3) {
    const int r = static_cast<unsigned char>(textPpm[i]), b = static_cast<unsigned char>(textPpm[i + 2]);
    // Smoothed edges of the letters are paler than the strokes, so only clearly red pixels count.
    // Red and blue exchanged on the way to the page would turn up in the other counter.
    if (r > 200 && b < 80) ++reddish;
    if (b > 200 && r < 80) ++bluish;
  }
  EXPECT_GT(reddish, 100) << "the text's strokes";
  EXPECT_EQ(bluish, 0);
  fs::remove_all(folder);
}

TEST(PrintingCallsTest, LayoutAndDialogArgumentsThatDoNothing) {
  EXPECT_EQ(SetLayout(nullptr, 1), static_cast<DWORD>(-1));
  // This one layout value is answered with 0 even without a DC, where another value gives the
  // error result.
  EXPECT_EQ(SetLayout(nullptr, kLayoutPrintAtFullScale), 0u);
  double scale = 0;
  ASSERT_EQ(PMGetScale(CHDeviceContext::GetPrintDialog().GetPageFormat(), &scale), 0);
  EXPECT_EQ(scale, 100.0);
  EXPECT_FALSE(PrintDlgA(nullptr));
}

}  // namespace
}  // namespace win32test
