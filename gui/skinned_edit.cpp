// "CGUIEdit": the window layer's edit field with the skin's border and
// colours, and for multi-line edits a skinned vertical bar that follows
// the text's lines and the selection.
#include "skinned_edit.h"

#include <algorithm>

#include "WinControls.h"
#include "WinWindowCalls.h"
#include "bmp_button.h"
#include "ccdefaults.h"
#include "cgui.h"

// Puts a skin around the system edit: RegisterEditBox copies that class, keeps its procedure here
// and sets EditWndProc in front. WM_NCCREATE makes the optional bar and its EditBarMemory in the
// extra window bytes, and WM_DESTROY gives both back. Messages that change the text, caret or size
// go to the base first; then monitorEditScrollbar reads the lines and edUpdateBar works out the
// bar's values. Moves made on the bar travel the other way, as WM_VSCROLL to the base.
// Registration must precede the first edit, since it sets the base procedure and the slot offset.
WNDPROC EditWndBaseProc = nullptr;
int nBaseEditWndExtra = 0;

namespace {

constexpr int kEditExtraBytes = 12;
constexpr int kMemoryIndex = 1;
constexpr int kBarIndex = 2;

// One brush serves all skinned edits. The first WM_NCCREATE makes it from the defaults of that
// moment, and later colour changes do not reach it until UnRegisterEditBox has dropped it.
HBRUSH hEditBrush = nullptr;

LRESULT Base(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return CallWindowProcA(EditWndBaseProc, window, message, wParam, lParam);
}

EditBarMemory* MemoryOf(HWND edit) {
  return reinterpret_cast<EditBarMemory*>(getWindowLongOffset(edit, nBaseEditWndExtra, kMemoryIndex));
}

bool HasSkinnedBorder(HWND window) {
  return (GetWindowLongA(window, GWL_STYLE) & WS_BORDER) != 0 ||
         (GetWindowLongA(window, GWL_EXSTYLE) & kSkinnedBorder) != 0;
}

// Must follow the same choice between callback and skin as edPaintSkinnedBorder, or the client
// area would not begin where the border ends.
int BorderWidth(const CCDEFAULTDATA* defaults) {
  if (defaults == nullptr) return 0;
  return defaults->borderCallback != nullptr ? defaults->callbackBorderWidth : defaults->edit.borderWidth;
}

// The background brush: the edit background colour, or the stock black
// brush where that colour names a near-black palette entry.
HBRUSH MakeBackgroundBrush(const CCDEFAULTDATA* defaults) {
  const COLORREF colour = defaults != nullptr ? defaults->edit.textColours[1] : 0xFFFFFF;
  PALETTEENTRY entry{};
  // A value below 256 is taken as a palette index and looked up. An entry of red 15, green 9, blue
  // 9 still gives the black brush, while red 16 gives a solid brush of the colour value itself.
  if (defaults != nullptr && defaults->palette != nullptr && colour < 256 &&
      GetPaletteEntries(defaults->palette, colour, 1, &entry) == 1 && entry.peRed <= 15 && entry.peGreen <= 9 &&
      entry.peBlue <= 9) {
    return static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  }
  return CreateSolidBrush(colour);
}

LRESULT OnNcCreate(HWND window, WPARAM wParam, LPARAM lParam) {
  const CCDEFAULTDATA* defaults = ccGetDefaultData();
  if (hEditBrush == nullptr) hEditBrush = MakeBackgroundBrush(defaults);
  LONG_PTR style = GetWindowLongA(window, GWL_STYLE);
  LONG_PTR exStyle = GetWindowLongA(window, GWL_EXSTYLE);
  if ((style & WS_VSCROLL) != 0) {
    // The system bar is traded for the skinned one. The style is written back before the base sees
    // WM_NCCREATE, so the base finds no WS_VSCROLL, while ES_AUTOVSCROLL keeps the text scrolling.
    style = (style & ~WS_VSCROLL) | ES_AUTOVSCROLL;
    exStyle |= kEditSkinnedBar;
    SetWindowLongA(window, GWL_EXSTYLE, exStyle);
  }
  if ((exStyle & kEditSkinnedBar) != 0) {
    tag_CCSBINFO* bar = SB_OnNCCreate(window, kSbWantVertical);
    setWindowLongOffset(window, nBaseEditWndExtra, kBarIndex, reinterpret_cast<LONG_PTR>(bar));
    if (bar != nullptr) {
      // The memory exists only together with a bar, and OnDestroy deletes it. Its -1 values differ
      // from any real count, so the first upkeep round writes the bar's values.
      setWindowLongOffset(window, nBaseEditWndExtra, kMemoryIndex, reinterpret_cast<LONG_PTR>(new EditBarMemory));
      SB_Show(window, bar, kSbVertical, 1);
    }
  }
  SetWindowLongA(window, GWL_STYLE, style | WS_BORDER);
  return Base(window, WM_NCCREATE, wParam, lParam);
}

LRESULT OnCreate(HWND window, WPARAM wParam, LPARAM lParam) {
  if (tag_CCSBINFO* bar = edScrollBar(window)) {
    const SCROLLINFO cleared{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    SB_SetScrollInfo(bar, kSbVertical, &cleared);
  }
  return Base(window, WM_CREATE, wParam, lParam);
}

LRESULT OnDestroy(HWND window, WPARAM wParam, LPARAM lParam) {
  // Each slot is cleared right after its object goes, so a message still arriving during
  // destruction finds null rather than a freed bar or memory.
  SB_OnNCDestroy(edScrollBar(window));
  setWindowLongOffset(window, nBaseEditWndExtra, kBarIndex, 0);
  delete MemoryOf(window);
  setWindowLongOffset(window, nBaseEditWndExtra, kMemoryIndex, 0);
  const HDC dc = GetDC(window);
  SelectPalette(dc, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
  SelectObject(dc, GetStockObject(BLACK_BRUSH));
  ReleaseDC(window, dc);
  return Base(window, WM_DESTROY, wParam, lParam);
}

LRESULT OnFocus(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (reinterpret_cast<HWND>(wParam) != window) {
    InvalidateRect(window, nullptr, TRUE);
    const WORD code = message == WM_SETFOCUS ? EN_SETFOCUS : EN_KILLFOCUS;
    const auto id = static_cast<DWORD>(GetDlgCtrlID(window)) & 0xFFFF;
    if (const HWND parent = GetParent(window)) {
      SendMessageA(parent, WM_COMMAND, static_cast<WPARAM>((static_cast<DWORD>(code) << 16) | id),
                   reinterpret_cast<LPARAM>(window));
    }
  }
  return Base(window, message, wParam, lParam);
}

LRESULT OnEraseBackground(HWND window, HDC dc) {
  const CCDEFAULTDATA* defaults = ccGetDefaultData();
  if (defaults != nullptr && defaults->palette != nullptr) {
    SelectPalette(dc, defaults->palette, FALSE);
    RealizePalette(dc);
  }
  RECT client{};
  GetClientRect(window, &client);
  guiFillRectUsingBrush(dc, &client, hEditBrush);
  return 0;
}

LRESULT OnNcCalcSize(HWND window, WPARAM wParam, LPARAM lParam) {
  // With wParam set, lParam points to NCCALCSIZE_PARAMS, whose first member is the proposed window
  // rectangle, so the same cast fits both forms of the message.
  auto* rect = reinterpret_cast<RECT*>(lParam);
  if (rect == nullptr) return 0;
  const POINT origin{rect->left, rect->top};
  if (HasSkinnedBorder(window)) {
    const int border = BorderWidth(ccGetDefaultData());
    rect->left += border;
    rect->top += border;
    // The clamp keeps a small window from turning inside out: 3 wide with a border of 2 gives left
    // 2 and right 2, an empty width, rather than right 1.
    rect->right = std::max(rect->left, rect->right - border);
    rect->bottom = std::max(rect->top, rect->bottom - border);
  }
  if (tag_CCSBINFO* bar = edScrollBar(window)) sbCalcSizeAt(bar, wParam, rect, origin);
  return wParam != 0 ? (WVR_VALIDRECTS | WVR_REDRAW) : 0;
}

LRESULT OnNcHitTest(HWND window, LPARAM lParam) {
  // With a bar the answer is the bar's alone (0 elsewhere): a thumb drag
  // under the capture then goes on over the text.
  if (tag_CCSBINFO* bar = edScrollBar(window)) return SB_OnNCHitTest(bar, lParam);
  RECT frame{};
  GetWindowRect(window, &frame);
  // The halves are signed screen coordinates: on a monitor left of the primary one x is negative,
  // and 0xFFF6 must read as -10, not 65526.
  const POINT point{static_cast<short>(lParam & 0xFFFF), static_cast<short>((lParam >> 16) & 0xFFFF)};
  if (!Wyndle::IsWindowVisible(window) && !Wyndle::PtInRect(&frame, point)) return 0;
  POINT client{0, 0};
  ClientToScreen(window, &client);
  RECT inside{};
  GetClientRect(window, &inside);
  const POINT offset{point.x - client.x, point.y - client.y};
  return Wyndle::PtInRect(&inside, offset) ? HTCLIENT : HTBORDER;
}

void PaintBorder(HWND window) {
  if (HasSkinnedBorder(window)) edPaintSkinnedBorder(window);
}

// The bar's own moves come as thumb tracking to the position.
LRESULT OnVScroll(HWND window, WPARAM wParam, LPARAM lParam) {
  const LRESULT answer = Base(window, WM_VSCROLL, wParam, lParam);
  tag_CCSBINFO* bar = edScrollBar(window);
  // A nonzero lParam marks a move that came from the bar itself, as EditWndProc passes on its
  // tracking messages; the bar is not told of it again. A bare WM_VSCROLL has to move the bar too.
  if (lParam != 0 || bar == nullptr || bar->pVert == nullptr) return answer;
  const SCROLLINFO& si = bar->pVert->si;
  SCROLLINFO moved{sizeof moved, SIF_POS, 0, 0, 0, si.nPos, 0};
  const int thumb = static_cast<int>((wParam >> 16) & 0xFFFF);
  switch (wParam & 0xFFFF) {
    case SB_LINEUP: moved.nPos = si.nPos - 1; break;
    case SB_LINEDOWN: moved.nPos = si.nPos + 1; break;
    // nPage is unsigned, so the step is worked out in 64 bits: position 5 less page 10 gives -5,
    // where 32-bit arithmetic would wrap to 4294967291 before the clamp.
    case SB_PAGEUP: moved.nPos = static_cast<int>(std::max<std::int64_t>(std::int64_t{si.nPos} - si.nPage, INT32_MIN)); break;
    case SB_PAGEDOWN: moved.nPos = static_cast<int>(std::min<std::int64_t>(std::int64_t{si.nPos} + si.nPage, INT32_MAX)); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
    case SB_ENDSCROLL: moved.nPos = thumb; break;
    case SB_TOP: moved.nPos = si.nMin; break;
    case SB_BOTTOM: moved.nPos = si.nMax; break;
    default: return answer;
  }
  SB_SetScrollInfo(bar, kSbVertical, &moved);
  return answer;
}

LRESULT OnControlColour(HDC dc) {
  const CCDEFAULTDATA* defaults = ccGetDefaultData();
  if (defaults != nullptr) {
    SetTextColor(dc, defaults->edit.textColours[4]);
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, defaults->edit.textColours[1]);
  }
  return reinterpret_cast<LRESULT>(hEditBrush);
}

// The base does its work, then the bar follows the text.
LRESULT BaseAndBar(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The order matters: the line count and selection must be read after the base has applied the
  // message, or the bar would lag one step behind the text.
  const LRESULT answer = Base(window, message, wParam, lParam);
  if (edScrollBar(window) != nullptr) monitorEditScrollbar(window);
  return answer;
}

LRESULT OnNcMouse(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  tag_CCSBINFO* bar = edScrollBar(window);
  if (bar == nullptr) return 0;
  const auto hit = static_cast<LRESULT>(wParam);
  switch (message) {
    case WM_NCMOUSEMOVE:
      if (hit == HTBORDER || hit == 0 || hit == HTVSCROLL) SB_OnNCMouseMove(bar, hit, lParam);
      return 0;
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
      if (hit == HTVSCROLL) SB_OnNCLButtonDown(bar, hit, lParam);
      return 0;
    // Unlike the press, the release is passed on whatever the hit code, so a drag or a held button
    // can end when the mouse has left the bar.
    default: SB_OnNCLButtonUp(bar, hit, lParam); return 0;
  }
}

}  // namespace

void edPaintSkinnedBorder(HWND window) {
  CCDEFAULTDATA* defaults = ccGetDefaultData();
  if (defaults == nullptr) return;
  RECT frame{};
  GetWindowRect(window, &frame);
  Wyndle::OffsetRect(&frame, -frame.left, -frame.top);
  if (defaults->borderCallback != nullptr) {
    defaults->borderCallback(window, &frame, defaults);
    return;
  }
  CGUIBORDERSET pieces{};
  std::copy(std::begin(defaults->edit.border), std::end(defaults->edit.border), pieces);
  guiPaint9DibBorder(window, &frame, pieces, defaults->palette);
}

// The target is the caret's line when the selection lies in one line, otherwise the selection end
// that moved since the last round, the end line first when both moved. The first round of a
// selection over several lines only remembers it and leaves the position. The values in si may be
// altered even when the answer is false.
bool edUpdateBar(EditBarMemory& memory, SCROLLINFO& si, int lineCount, int visibleLines, int startLine,
                 int endLine) {
  si.nMin = 0;
  si.nMax = std::max(lineCount - 1, 0);
  si.nPage = static_cast<UINT>(std::max(visibleLines, 0));
  int target = -1;
  const bool remembered = memory.selectionRemembered;
  if (startLine == endLine) {
    target = endLine;
  } else if (remembered && endLine != memory.endLine) {
    target = endLine;
  } else if (remembered && startLine != memory.startLine) {
    target = startLine;
  }
  if (target >= 0) {
    const std::int64_t lastVisible = std::int64_t{si.nPos} + si.nPage - 1;
    if (target < si.nPos) {
      si.nPos = target;
    } else if (target >= lastVisible && si.nPage > 0) {
      si.nPos = static_cast<int>(std::int64_t{target} - si.nPage + 1);
    }
  }
  // The bar's position takes no part in this test, so a bar scrolled away by hand stays where it
  // is until one of these four values changes.
  const bool changed = lineCount != memory.lineCount || visibleLines != memory.visibleLines ||
                       startLine != memory.startLine || endLine != memory.endLine;
  memory.lineCount = lineCount;
  memory.visibleLines = visibleLines;
  memory.startLine = startLine;
  memory.endLine = endLine;
  // A selection within one line forgets the lines remembered.
  memory.selectionRemembered = startLine != endLine;
  return changed;
}

tag_CCSBINFO* edScrollBar(HWND edit) {
  if (EditWndBaseProc == nullptr) return nullptr;
  return reinterpret_cast<tag_CCSBINFO*>(getWindowLongOffset(edit, nBaseEditWndExtra, kBarIndex));
}

void monitorEditScrollbar(HWND edit) {
  tag_CCSBINFO* bar = edScrollBar(edit);
  EditBarMemory* memory = MemoryOf(edit);
  if (bar == nullptr || bar->pVert == nullptr || memory == nullptr) return;
  RECT format{};
  Base(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
  const int lines = static_cast<int>(Base(edit, EM_GETLINECOUNT, 0, 0));
  int visible = 1;
  if (lines > 1) {
    const auto first = static_cast<DWORD>(Base(edit, EM_POSFROMCHAR, Base(edit, EM_LINEINDEX, 0, 0), 0));
    const auto second = static_cast<DWORD>(Base(edit, EM_POSFROMCHAR, Base(edit, EM_LINEINDEX, 1, 0), 0));
    const int lineHeight = static_cast<short>(second >> 16) - static_cast<short>(first >> 16);
    if (lineHeight > 0) visible = (format.bottom - format.top) / lineHeight;
  }
  DWORD start = 0, end = 0;
  Base(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  const int startLine = static_cast<int>(Base(edit, EM_LINEFROMCHAR, start, 0));
  const int endLine = static_cast<int>(Base(edit, EM_LINEFROMCHAR, end, 0));
  SCROLLINFO si = bar->pVert->si;
  if (edUpdateBar(*memory, si, lines, visible, startLine, endLine)) {
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    SB_SetScrollInfo(bar, kSbVertical, &si);
  }
}

LRESULT CALLBACK EditWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE: return OnNcCreate(window, wParam, lParam);
    case WM_CREATE: return OnCreate(window, wParam, lParam);
    case WM_DESTROY: return OnDestroy(window, wParam, lParam);
    case WM_SETFOCUS:
    case WM_KILLFOCUS: return OnFocus(window, message, wParam, lParam);
    case WM_PAINT: {
      const LRESULT answer = Base(window, message, wParam, lParam);
      SB_NCPaint(edScrollBar(window));
      return answer;
    }
    case WM_ERASEBKGND: return OnEraseBackground(window, reinterpret_cast<HDC>(wParam));
    case WM_NCCALCSIZE: return OnNcCalcSize(window, wParam, lParam);
    case WM_NCHITTEST: return OnNcHitTest(window, lParam);
    case WM_NCPAINT:
      PaintBorder(window);
      SB_NCPaint(edScrollBar(window));
      return 0;
    case WM_NCMOUSEMOVE:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
    case WM_NCLBUTTONUP: return OnNcMouse(window, message, wParam, lParam);
    case WM_VSCROLL: return OnVScroll(window, wParam, lParam);
    case kSbVertTrack:
    case kSbVertClamped:
      // The position, cut to 16 bits, goes into the high word as WM_VSCROLL expects: 300 becomes
      // 0x012C0005. The window as lParam makes OnVScroll scroll the text alone and leave the bar
      // as it is.
      return OnVScroll(window, (static_cast<WPARAM>(wParam & 0xFFFF) << 16) | SB_THUMBTRACK,
                       reinterpret_cast<LPARAM>(window));
    case WM_TIMER:
      if (wParam == kSbRepeatTimer) SB_ScrollTimer(window, edScrollBar(window));
      return Base(window, message, wParam, lParam);
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC: return OnControlColour(reinterpret_cast<HDC>(wParam));
    case WM_MOUSEWHEEL:
      return SB_MouseWheel(edScrollBar(window), kSbVertical, static_cast<short>((wParam >> 16) & 0xFFFF));
    case WM_SETTEXT:
    case WM_SETFONT:
    case WM_WINDOWPOSCHANGED:
    case WM_KEYDOWN:
    case WM_CHAR:
    case 0x118:
    case EM_LINESCROLL:
    case EM_REPLACESEL:
    case WM_CUT:
    case WM_PASTE:
    case WM_CLEAR: return BaseAndBar(window, message, wParam, lParam);
    case kEditQuietMessage: return 0;
    default: return Base(window, message, wParam, lParam);
  }
}

ATOM RegisterEditBox(HINSTANCE instance) {
  WNDCLASSEXA record{};
  record.cbSize = sizeof record;
  if (!GetClassInfoExA(nullptr, "edit", &record)) return 0;
  EditWndBaseProc = record.lpfnWndProc;
  nBaseEditWndExtra = record.cbWndExtra;
  record.cbWndExtra += kEditExtraBytes;
  record.hbrBackground = nullptr;
  record.style |= CS_GLOBALCLASS;
  record.hInstance = instance;
  record.lpfnWndProc = EditWndProc;
  record.lpszClassName = "CGUIEdit";
  return RegisterClassExA(&record);
}

void UnRegisterEditBox(HINSTANCE instance) {
  // The stock brush belongs to the system, so only a brush made by CreateSolidBrush is deleted.
  // The null below lets a later registration build the brush from the defaults then in force.
  if (hEditBrush != nullptr && hEditBrush != GetStockObject(BLACK_BRUSH)) DeleteObject(hEditBrush);
  hEditBrush = nullptr;
  UnregisterClassA("CGUIEdit", instance);
}
