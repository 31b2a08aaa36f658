// "CGUISplitter": the bar's face, and the drag that draws an inverted grey
// bar over the parent (drawn twice at one place it is gone again) and
// reports where it ended.
#include "splitter.h"

#include <algorithm>
#include <cstdint>

#include "WinClasses.h"
#include "WinDeviceContexts.h"
#include "WinDrawing.h"
#include "WinGDIObjects.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "ccdefaults.h"
#include "cgui.h"
#include "game_memory.h"

namespace {

constexpr const char* kSplitterClassName = "CGUISplitter";
constexpr UINT kSplitterClassStyle = CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW;
// Window values: the first is unused, then the tracking flag and the drag
// record.
constexpr int kSplitterExtraBytes = 12;
constexpr int kTrackingValue = 4;
constexpr int kDragValue = 8;
// The class background: entry 100 of the application palette.
constexpr COLORREF kSplitterBackground = 0x01000064;
constexpr WORD kSystemUpDownCursor = 32645;
// GetDCEx's flag for drawing into a window whose redrawing is locked.
constexpr DWORD DCX_LOCKWINDOWUPDATE = 0x00000400;

// The drag in progress: the range of the bar's top edge and the bar as
// drawn now, both in the splitter's client coordinates, and the brush that
// inverts it.
struct SplitterDrag {
  RECT limits;
  RECT bar;
  HBRUSH brush;
};

// An 8 x 8 checkerboard, each row a word.
constexpr std::uint8_t kGreyPattern[16] = {0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0,
                                           0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0};

HBRUSH CreateGreyPatternBrush() {
  const HBITMAP pattern = CreateBitmap(8, 8, 1, 1, kGreyPattern);
  const HBRUSH brush = CreatePatternBrush(pattern);
  DeleteObject(pattern);
  return brush;
}

SplitterDrag* DragOf(HWND window) { return reinterpret_cast<SplitterDrag*>(GetWindowLongA(window, kDragValue)); }

// Inverts the bar over whatever lies below it, the parent's panes included.
// Nothing is drawn before the brush is made.
void InvertBar(HWND window, const SplitterDrag& drag) {
  if (drag.brush == nullptr) return;
  const HDC dc = GetDCEx(window, nullptr, DCX_PARENTCLIP | DCX_LOCKWINDOWUPDATE);
  if (dc == nullptr) return;
  const HGDIOBJ previous = SelectObject(dc, drag.brush);
  SetBrushOrgEx(dc, 0, 0, nullptr);
  PatBlt(dc, drag.bar.left, drag.bar.top, drag.bar.right - drag.bar.left, drag.bar.bottom - drag.bar.top, PATINVERT);
  SelectObject(dc, previous);
  ReleaseDC(window, dc);
}

void SelectApplicationPalette(HWND window, HDC dc) {
  const CCDEFAULTDATA* defaults = ccGetDefaultData();
  if (defaults == nullptr || defaults->palette == nullptr) return;
  SelectPalette(dc, defaults->palette, FALSE);
  if (RealizePalette(dc) > 0) {
    UnrealizeObject(reinterpret_cast<HGDIOBJ>(GetClassLongA(window, GCL_HBRBACKGROUND)));
  }
}

LRESULT OnEraseBackground(HWND window, HDC dc) {
  SelectApplicationPalette(window, dc);
  RECT client{};
  GetClientRect(window, &client);
  PaintSplitter(dc, &client);
  return 1;
}

LRESULT OnPaint(HWND window) {
  PAINTSTRUCT paint{};
  const HDC dc = BeginPaint(window, &paint);
  SelectApplicationPalette(window, dc);
  if (!splitterIsTracking(window)) {
    RECT client{};
    GetClientRect(window, &client);
    PaintSplitter(dc, &client);
  }
  EndPaint(window, &paint);
  return 0;
}

// Takes the drag away from the window (so that nothing the parent does
// while hearing of it can end it twice), unlocks the parent's redrawing and
// releases the capture.
SplitterDrag* TakeDrag(HWND window) {
  SplitterDrag* drag = DragOf(window);
  SetWindowLongA(window, kDragValue, 0);
  SetWindowLongA(window, kTrackingValue, 0);
  LockWindowUpdate(nullptr);
  if (GetCapture() == window) ReleaseCapture();
  return drag;
}

void FreeDrag(SplitterDrag* drag) {
  DeleteObject(drag->brush);
  memFree_rel(drag);
}

void OnButtonDown(HWND window) {
  const HWND parent = GetParent(window);
  if (splitterIsTracking(window) || parent == nullptr) return;
  if (!LockWindowUpdate(parent)) return;
  SetWindowLongA(window, kTrackingValue, 1);
  SetCapture(window);
  auto* drag = static_cast<SplitterDrag*>(memAlloc_rel(sizeof(SplitterDrag), 0));
  if (drag == nullptr) {
    // Without its record the drag cannot be drawn: the splitter stays idle.
    TakeDrag(window);
    return;
  }
  SetWindowLongA(window, kDragValue, reinterpret_cast<LONG_PTR>(drag));
  GetClientRect(window, &drag->bar);
  GetClientRect(parent, &drag->limits);
  SendMessageA(parent, kSplitterLimitsMessage, 0, reinterpret_cast<LPARAM>(&drag->limits));
  // The parent may have ended the drag while it was asked.
  if (DragOf(window) != drag) return;
  MapWindowPoints(parent, window, reinterpret_cast<POINT*>(&drag->limits), 2);
  drag->brush = CreateGreyPatternBrush();
  InvertBar(window, *drag);
}

void OnMouseMove(HWND window, LPARAM lParam) {
  SplitterDrag* drag = DragOf(window);
  if (drag == nullptr) return;
  const int pointer = static_cast<short>((lParam >> 16) & 0xFFFF);
  const int top = std::min(std::max(pointer, static_cast<int>(drag->limits.top)), static_cast<int>(drag->limits.bottom));
  if (top == drag->bar.top) return;
  InvertBar(window, *drag);
  const int height = drag->bar.bottom - drag->bar.top;
  drag->bar.top = top;
  drag->bar.bottom = top + height;
  InvertBar(window, *drag);
}

// Ends the drag, erasing the bar; a release tells the parent where it
// ended, a cancel (or the window's end) does not.
void EndDrag(HWND window, bool report) {
  SplitterDrag* drag = DragOf(window);
  if (drag == nullptr) return;
  InvertBar(window, *drag);
  const HWND parent = GetParent(window);
  TakeDrag(window);
  if (report && parent != nullptr) {
    RECT bar = drag->bar;
    MapWindowPoints(window, parent, reinterpret_cast<POINT*>(&bar), 2);
    SendMessageA(parent, kSplitterMovedMessage, 0, reinterpret_cast<LPARAM>(&bar));
  }
  FreeDrag(drag);
}

}  // namespace

bool splitterIsTracking(HWND splitter) { return GetWindowLongA(splitter, kTrackingValue) != 0; }

void PaintSplitter(HDC dc, const RECT* rect) {
  if (rect == nullptr) return;
  guiFillRectUsingColorref(dc, rect, kSplitterFaceColour);
  const HPEN pen = CreatePen(PS_SOLID, 1, kSplitterLineColour);
  const HGDIOBJ previous = SelectObject(dc, pen);
  MoveToEx(dc, rect->left, rect->top, nullptr);
  Wyndle::LineTo(dc, rect->right - 1, rect->top);
  MoveToEx(dc, rect->left, rect->bottom - 1, nullptr);
  Wyndle::LineTo(dc, rect->right - 1, rect->bottom - 1);
  SelectObject(dc, previous);
  DeleteObject(pen);
}

LRESULT CALLBACK SplitterWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: SetWindowLongA(window, kTrackingValue, 0); return 0;
    case WM_DESTROY:
      // A splitter that goes while dragged leaves no lock, capture or record.
      EndDrag(window, false);
      return 0;
    case WM_ERASEBKGND: return OnEraseBackground(window, reinterpret_cast<HDC>(wParam));
    case WM_PAINT: return OnPaint(window);
    case WM_LBUTTONDOWN: OnButtonDown(window); return 0;
    case WM_MOUSEMOVE: OnMouseMove(window, lParam); return 0;
    case WM_LBUTTONUP: EndDrag(window, true); return 0;
    case WM_CANCELMODE: EndDrag(window, false); return 0;
    default: return DefWindowProcA(window, message, wParam, lParam);
  }
}

int RegisterSplitter(HINSTANCE instance) {
  WNDCLASSEXA record{};
  record.cbSize = sizeof record;
  record.style = kSplitterClassStyle;
  record.lpfnWndProc = SplitterWndProc;
  record.cbWndExtra = kSplitterExtraBytes;
  record.hInstance = instance;
  record.hCursor = LoadCursorA(instance, MAKEINTRESOURCEA(kSplitterCursorId));
  if (record.hCursor == nullptr) record.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(kSystemUpDownCursor));
  record.hbrBackground = CreateSolidBrush(kSplitterBackground);
  record.lpszClassName = kSplitterClassName;
  if (RegisterClassExA(&record) != 0) return 1;
  DeleteObject(record.hbrBackground);
  return 0;
}

int UnRegisterSplitter(HINSTANCE instance) {
  WNDCLASSEXA record{};
  record.cbSize = sizeof record;
  const bool known = GetClassInfoExA(instance, kSplitterClassName, &record) != FALSE;
  if (UnregisterClassA(kSplitterClassName, instance) && known && record.hbrBackground != nullptr) {
    DeleteObject(record.hbrBackground);
  }
  return 1;
}

HWND CreateSplitterControl(HINSTANCE instance, HWND parent, int id) {
  return CreateWindowExA(0, kSplitterClassName, "", WS_CHILD | WS_VISIBLE, 0, 100, 100, 4, parent,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
}
