// "CGUIScrollBar": one skinned bar filling its window, answering the
// system scroll-bar control's messages and reporting its scrolling to its
// parent with itself as lParam.
#include <algorithm>

#include "bmp_button.h"
#include "ccdefaults.h"
#include "cgui.h"
#include "scroll_bars.h"

namespace {

// Wraps a single bar of the shared scroll-bar code in a window class of its own. WM_NCCREATE
// allocates the state and keeps it, with the orientation, in the window's extra bytes; the other
// messages fetch it from there until WM_NCDESTROY frees it. The client area covers the whole
// window, so client and window coordinates are the same, and ordinary mouse messages can drive
// code written for non-client bars. The state names the control as the bar's owner, so
// notifications first reach ScrollWndProc, which passes them to the parent. RegisterScroll has to
// run before a control is created.
constexpr int kStateLong = 0;
constexpr int kOrientationLong = 1;
// Room for the two longs above; another slot needs more bytes here.
constexpr int kScrollExtraBytes = 8;
// The two redraw styles repaint the entire bar when the window's size changes, as the thumb and
// page areas then move too.
constexpr UINT kScrollClassStyle = CS_GLOBALCLASS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW;
constexpr UINT kPaintBarMessage = 0x8610;

// Null before WM_NCCREATE has stored the state and again after WM_NCDESTROY. Messages do arrive at
// such times, and the functions that are given the answer test for it.
tag_CCSBINFO* StateOf(HWND window) {
  return reinterpret_cast<tag_CCSBINFO*>(getWindowLongOffset(window, 0, kStateLong));
}

int BarOf(HWND window) {
  return getWindowLongOffset(window, 0, kOrientationLong) != 0 ? kSbVertical : kSbHorizontal;
}

LRESULT HitOf(HWND window) { return BarOf(window) == kSbVertical ? HTVSCROLL : HTHSCROLL; }

// Packs the point as a non-client mouse message would, for handlers that expect screen
// coordinates. Masking keeps negative values intact: -5 becomes 0xFFFB, which the cast to short on
// the other side turns back into -5.
LPARAM ClientToScreenParam(HWND window, LPARAM clientPoint) {
  POINT point{static_cast<short>(clientPoint & 0xFFFF), static_cast<short>((clientPoint >> 16) & 0xFFFF)};
  ClientToScreen(window, &point);
  return static_cast<LPARAM>((static_cast<DWORD>(point.y & 0xFFFF) << 16) | static_cast<DWORD>(point.x & 0xFFFF));
}

LRESULT OnNcCreate(HWND window, WPARAM wParam, LPARAM lParam) {
  const LONG_PTR style = GetWindowLongA(window, GWL_STYLE);
  // With these style bits left on, the system would add standard scroll bars of its own to the
  // window.
  SetWindowLongA(window, GWL_STYLE, style & ~(WS_HSCROLL | WS_VSCROLL));
  const bool vertical = (style & SBS_VERT) != 0;
  tag_CCSBINFO* state = SB_OnNCCreate(window, vertical ? kSbWantVertical : kSbWantHorizontal);
  // Without its state the control cannot be made.
  if (state == nullptr) return FALSE;
  // Both slots must be filled before SB_Show and the messages that follow creation, which find the
  // bar through StateOf and BarOf.
  setWindowLongOffset(window, 0, kStateLong, reinterpret_cast<LONG_PTR>(state));
  setWindowLongOffset(window, 0, kOrientationLong, vertical ? 1 : 0);
  SB_Show(window, state, vertical ? kSbVertical : kSbHorizontal, 1);
  return DefWindowProcA(window, WM_NCCREATE, wParam, lParam);
}

// The bar fills the window; its thickness is the arrow image's.
LRESULT OnNcCalcSize(HWND window, LPARAM lParam) {
  tag_CCSBINFO* state = StateOf(window);
  // Works for both forms of WM_NCCALCSIZE: lParam points to a rectangle or to a structure that
  // begins with one. It is only read, and leaving it unchanged is what makes the client area fill
  // the window.
  const auto* proposed = reinterpret_cast<const RECT*>(lParam);
  tag_CCSBBAR* bar = sbBar(state, BarOf(window));
  if (bar == nullptr || proposed == nullptr) return 0;
  const bool vertical = BarOf(window) == kSbVertical;
  const int thickness = sbMetrics(ccGetDefaultData(), vertical).thickness;
  // Moved to start at (0, 0), as the bar's rectangles are in window coordinates. A vertical
  // control 20 wide and 200 high with a thickness of 16 gets (0, 0, 16, 200), and one narrower
  // than 16 keeps its own width.
  bar->rcBar = RECT{0, 0, proposed->right - proposed->left, proposed->bottom - proposed->top};
  if (vertical) bar->rcBar.right = std::min<LONG>(bar->rcBar.right, thickness);
  else bar->rcBar.bottom = std::min<LONG>(bar->rcBar.bottom, thickness);
  calcScrollRects(state, BarOf(window), kSbAllParts);
  return 0;
}

LRESULT SetPosition(HWND window, WPARAM wParam) {
  tag_CCSBINFO* state = StateOf(window);
  const tag_CCSBBAR* bar = sbBar(state, BarOf(window));
  if (bar == nullptr) return 0;
  // Copied first, because bar points to the live record that the call below changes.
  const int previous = bar->si.nPos;
  SCROLLINFO info{sizeof info, SIF_POS, 0, 0, 0, static_cast<int>(wParam), 0};
  SB_SetScrollInfo(state, BarOf(window), &info);
  // The old position is returned only if the requested one differs from it: from 5, a request for
  // 8 answers 5 and a request for 5 answers 0. The comparison uses the request, not the position
  // after it was fitted to the range.
  return static_cast<int>(wParam) != previous ? previous : 0;
}

LRESULT SetRange(HWND window, WPARAM wParam, LPARAM lParam) {
  tag_CCSBINFO* state = StateOf(window);
  const tag_CCSBBAR* bar = sbBar(state, BarOf(window));
  if (bar == nullptr) return 0;
  // lParam is the largest position: the page's length goes on top.
  const std::int64_t page = std::max<std::int64_t>(std::int64_t{bar->si.nPage} - 1, 0);
  // With a page of 10, a largest position of 91 is stored as nMax 100. The sum is made in 64 bits
  // and held at INT32_MAX, so a large lParam cannot wrap round to a negative range.
  const std::int64_t maximum = std::min<std::int64_t>(std::int64_t{static_cast<int>(lParam)} + page, INT32_MAX);
  SCROLLINFO info{sizeof info, SIF_RANGE, static_cast<int>(wParam), static_cast<int>(maximum), 0, 0, 0};
  SB_SetScrollInfo(state, BarOf(window), &info);
  return 0;
}

LRESULT GetRange(HWND window) {
  const tag_CCSBBAR* bar = sbBar(StateOf(window), BarOf(window));
  if (bar == nullptr) return 0;
  const auto maximum = static_cast<DWORD>(sbMaxPosition(bar->si));
  // The largest position is in the high word and nMin in the low one, each cut to 16 bits: 0 to 91
  // gives 0x005B0000.
  return static_cast<LRESULT>(((maximum & 0xFFFF) << 16) | (static_cast<DWORD>(bar->si.nMin) & 0xFFFF));
}

// The answer is the position after it was fitted to the range, which may differ from the one sent.
LRESULT SetScrollInfoMessage(HWND window, LPARAM lParam) {
  tag_CCSBINFO* state = StateOf(window);
  SB_SetScrollInfo(state, BarOf(window), reinterpret_cast<const SCROLLINFO*>(lParam));
  const tag_CCSBBAR* bar = sbBar(state, BarOf(window));
  return bar != nullptr ? bar->si.nPos : 0;
}

LRESULT OnPaint(HWND window) {
  PAINTSTRUCT paint{};
  // This pair only marks the window as painted, without which WM_PAINT would keep coming. The
  // drawing is done afterwards through the window DC, outside the clipping to the update region.
  BeginPaint(window, &paint);
  EndPaint(window, &paint);
  SB_NCPaint(StateOf(window));
  return 0;
}

// The non-client mouse messages of the capture: ignored unless a press is
// being tracked, then handled as their client kind.
LRESULT OnNcMouse(HWND window, UINT message, LPARAM lParam) {
  tag_CCSBINFO* state = StateOf(window);
  if (state == nullptr || state->iTrackBar < 0) return 0;
  switch (message) {
    case WM_NCMOUSEMOVE: SB_OnNCMouseMove(state, HitOf(window), lParam); break;
    case WM_NCLBUTTONUP: SB_OnNCLButtonUp(state, HitOf(window), lParam); break;
    default: break;
  }
  return 0;
}

LRESULT OnCreate(HWND window, WPARAM wParam, LPARAM lParam) {
  // Starts with the range 0 to 100 and a page of 100 at position 0, until the parent sets its own
  // values.
  SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS, 0, 100, 100, 0, 0};
  SB_SetScrollInfo(StateOf(window), BarOf(window), &info);
  return DefWindowProcA(window, WM_CREATE, wParam, lParam);
}

}  // namespace

LRESULT CALLBACK ScrollWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE: return OnNcCreate(window, wParam, lParam);
    case WM_NCDESTROY: {
      SB_OnNCDestroy(StateOf(window));
      // The slot is cleared right after the state is deleted, so that a later message gets null
      // from StateOf and not a stale pointer.
      setWindowLongOffset(window, 0, kStateLong, 0);
      return DefWindowProcA(window, message, wParam, lParam);
    }
    case WM_CREATE: return OnCreate(window, wParam, lParam);
    case WM_NCCALCSIZE: return OnNcCalcSize(window, lParam);
    case WM_PAINT: return OnPaint(window);
    // Claims the background as erased, so the default fill does not flash before the bar is drawn.
    case WM_ERASEBKGND: return 1;
    case WM_NCPAINT: return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: SB_OnLButtonDown(StateOf(window), HitOf(window), lParam); return 0;
    // The release must reach the bar code even with the cursor outside the window; the capture
    // taken by the press sees to that.
    case WM_LBUTTONUP: SB_OnNCLButtonUp(StateOf(window), HitOf(window), ClientToScreenParam(window, lParam)); return 0;
    case WM_MOUSEMOVE: SB_OnNCMouseMove(StateOf(window), HitOf(window), ClientToScreenParam(window, lParam)); return 0;
    case WM_NCMOUSEMOVE:
    case WM_NCLBUTTONUP: return OnNcMouse(window, message == WM_NCMOUSEMOVE ? WM_NCMOUSEMOVE : WM_NCLBUTTONUP, lParam);
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK: {
      tag_CCSBINFO* state = StateOf(window);
      if (state == nullptr || state->iTrackBar < 0) return 0;
      SB_OnNCLButtonDown(state, HitOf(window), lParam);
      return 0;
    }
    case WM_TIMER:
      if (wParam == kSbRepeatTimer) SB_ScrollTimer(window, StateOf(window));
      return 0;
    case WM_MOUSEWHEEL:
      // The delta is the signed high word: 0xFF88 has to become -120, not 65416.
      return SB_MouseWheel(StateOf(window), BarOf(window), static_cast<short>((wParam >> 16) & 0xFFFF));
    case SBM_SETPOS: return SetPosition(window, wParam);
    case SBM_GETPOS: {
      const tag_CCSBBAR* bar = sbBar(StateOf(window), BarOf(window));
      return bar != nullptr ? bar->si.nPos : 0;
    }
    case SBM_SETRANGE: return SetRange(window, wParam, lParam);
    case SBM_GETRANGE: return GetRange(window);
    case SBM_SETSCROLLINFO: return SetScrollInfoMessage(window, lParam);
    // Draws at once, without waiting for a WM_PAINT.
    case kPaintBarMessage: SB_NCPaint(StateOf(window)); return 1;
    case WM_HSCROLL:
    case WM_VSCROLL: {
      // The bar marks the final position of a press with no sender; the
      // parent learns it from the control like every other scroll code.
      const HWND parent = GetParent(window);
      return parent != nullptr ? SendMessageA(parent, message, wParam, reinterpret_cast<LPARAM>(window)) : 0;
    }
    case kSbHorzTrack:
    case kSbVertTrack:
    case kSbHorzClamped:
    case kSbVertClamped: {
      const HWND parent = GetParent(window);
      // lParam goes on unchanged, since the bar code has already put this control's handle there.
      return parent != nullptr ? SendMessageA(parent, message, wParam, lParam) : 0;
    }
    default: return DefWindowProcA(window, message, wParam, lParam);
  }
}

ATOM RegisterScroll(HINSTANCE instance) {
  WNDCLASSEXA record{};
  record.cbSize = sizeof record;
  record.style = kScrollClassStyle;
  record.lpfnWndProc = ScrollWndProc;
  record.cbWndExtra = kScrollExtraBytes;
  record.hInstance = instance;
  record.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // the arrow
  record.lpszClassName = "CGUIScrollBar";
  return RegisterClassExA(&record);
}
