// The Win32 window calls that create and destroy windows, report their
// state, walk the hierarchy, find windows, convert coordinates and answer
// the system metrics.
#include <vector>

#include "CDisplayManager.h"
#include "CHWindow.h"
#include "CWindowManager.h"
#include "Displays.h"
#include "WinKernel.h"
#include "WinMessages.h"
#include "WinModules.h"
#include "WinServices.h"
#include "WinWindowCalls.h"

namespace {

// One value answers all four scroll bar metrics in xGetSystemMetrics, so widths and heights agree.
constexpr int kScrollBarWidth = 16;

// Null means that the handle names no window. Code that has sent a message or run a callback asks
// again before it uses the window, since that may have destroyed it.
CHWindow* WindowOf(HWND window) { return CHWindow::FromHandle(window); }

// Passing null through lets a failed creation or a missing parent come out as a NULL handle
// without a check at the caller.
HWND HandleOf(const CHWindow* window) { return window != nullptr ? window->GetHWND() : nullptr; }

// The cast cuts towards zero and does not round down: 10.7 gives 10, and -1.5 gives -1.
int Truncated(CGFloat value) { return static_cast<int>(value); }

// NULL stands for the desktop window.
CHWindow* WindowOrDesktop(HWND window) { return WindowOf(window != nullptr ? window : GetDesktopWindow()); }

// The window's client origin in screen coordinates.
CGPoint ClientOriginOnScreen(const CHWindow* window) {
  CGPoint origin{};
  // The offset is in the window's own coordinates; converting it with a null target then takes it
  // to the screen.
  window->GetClientOffset(origin);
  CHWindow::ConvertPoint(origin, window, nullptr);
  return origin;
}

// Walks the descendants depth first; false when the callback ended it.
bool EnumerateBelow(HWND parent, WNDENUMPROC callback, LPARAM lParam) {
  // The handles are copied before any callback runs, because a callback may destroy or reorder
  // children. Handles are kept rather than object pointers so that each can be checked again.
  std::vector<HWND> children;
  if (const CHWindow* window = WindowOf(parent)) {
    for (std::size_t i = 0; i < window->GetNumChildren(); ++i) children.push_back(window->GetChildByIndex(i)->GetHWND());
  }
  for (HWND child : children) {
    // An earlier callback may have destroyed this child.
    if (WindowOf(child) == nullptr) continue;
    if (!callback(child, lParam)) return false;
    // A child is reported before its own descendants. If its callback destroyed it, the lookup
    // inside finds nothing, the list stays empty and the walk goes on with the next sibling.
    if (!EnumerateBelow(child, callback, lParam)) return false;
  }
  return true;
}

bool ClassMatches(const CHWindow* window, const CWinResourceID& className) {
  const CHWindowClass* windowClass = window->GetWindowClass();
  // Atom 0 stands for no class and so matches nothing, even a class whose own atom is 0.
  if (className.IsNumericID()) return className.GetNumericID() != 0 && className.GetNumericID() == windowClass->GetAtom();
  return windowClass->GetClassNameA() == className.GetNameID();
}

// The display the desktop covers: the display manager's screen device, or
// the main display while no display module is in use.
Rect DesktopBounds() {
  CDisplayRef display = CDisplayManager::GetScreenDevice();
  if (!display.IsValid()) display = CDisplayRef(GetMainDevice());
  return display.GetBounds();
}

// Fits the desktop window to the display. GetDesktopWindow calls this each time, so a changed
// screen mode is picked up at the next request.
void FollowDisplay(CHWindow* desktop) {
  const Rect bounds = DesktopBounds();
  // Empty or inverted bounds leave the desktop at its last frame.
  if (bounds.right <= bounds.left || bounds.bottom <= bounds.top) return;
  const CGRect wanted{{CGFloat(bounds.left), CGFloat(bounds.top)},
                      {CGFloat(bounds.right - bounds.left), CGFloat(bounds.bottom - bounds.top)}};
  CGRect frame{};
  desktop->GetFrame(frame, false);
  const bool same = frame.origin.x == wanted.origin.x && frame.origin.y == wanted.origin.y &&
                    frame.size.width == wanted.size.width && frame.size.height == wanted.size.height;
  // The frame is set only when it differs, which spares the frequent callers a needless resize.
  if (!same) desktop->SetFrame(wanted, true);
}

}  // namespace

// Filled on demand by GetDesktopWindow, which also replaces it once the handle is dead. Code that
// needs a live desktop calls that function first, as xGetSystemMetrics does.
HWND Wyndle::gDesktopWnd = nullptr;
const WCHAR Wyndle::kDesktopWindowClass[] = {0x2022, 'D', 'e', 's', 'k', 't', 'o', 'p', 0x2022, 0};

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width, int height,
                     HWND parent, HMENU menu, HINSTANCE instance, LPVOID parameter) {
  CREATESTRUCTA create{};
  create.lpCreateParams = parameter;
  create.hInstance = instance;
  create.hMenu = menu;
  create.hwndParent = parent;
  create.cy = height;
  create.cx = width;
  create.y = y;
  create.x = x;
  create.style = static_cast<LONG>(style);
  create.lpszName = title;
  create.lpszClass = className;
  create.dwExStyle = exStyle;
  return HandleOf(CHWindow::Create(&create, nullptr));
}

BOOL DestroyWindow(HWND window) {
  const CHWindow* object = WindowOf(window);
  if (object == nullptr) return FALSE;
  // A window with a modal loop has that loop ended first, with result 1, before the window goes.
  if (object->GetValue(GWLX_MODALLOOP) != 0) EndDialog(window, 1);
  // Ending the dialog may already have removed the window, so the handle is looked up again before
  // it is closed.
  if (WindowOf(window) != nullptr) CloseHandle(window);
  return TRUE;
}

BOOL IsWindow(HWND window) { return WindowOf(window) != nullptr ? TRUE : FALSE; }

BOOL IsWindowEnabled(HWND window) {
  const CHWindow* object = WindowOf(window);
  return object != nullptr && object->IsEnabled() ? TRUE : FALSE;
}

BOOL EnableWindow(HWND window, BOOL enable) {
  CHWindow* object = WindowOf(window);
  if (object == nullptr) return TRUE;
  // Read before the change: both the WM_ENABLE decision and the result depend on the old state.
  const bool wasEnabled = object->IsEnabled();
  object->SetEnabled(enable != FALSE);
  // Controls redraw (or hide) themselves on WM_ENABLE: it comes when the
  // state changes.
  if (wasEnabled != (enable != FALSE)) SendMessageW(window, WM_ENABLE, enable != FALSE ? TRUE : FALSE, 0);
  // The result tells whether the window was disabled before, not whether the call succeeded:
  // disabling an enabled window returns FALSE.
  return wasEnabled ? FALSE : TRUE;
}

BOOL Wyndle::IsWindowVisible(HWND window) {
  const CHWindow* object = WindowOf(window);
  return object != nullptr && object->IsVisible(true) ? TRUE : FALSE;
}

BOOL IsIconic(HWND window) {
  const CHWindow* object = WindowOf(window);
  return object != nullptr && object->IsMinimised() ? TRUE : FALSE;
}

BOOL IsZoomed(HWND window) {
  const CHWindow* object = WindowOf(window);
  return object != nullptr && object->IsZoomed() ? TRUE : FALSE;
}

BOOL Wyndle::MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
  CHWindow* object = WindowOf(window);
  if (object == nullptr) return FALSE;
  CGRect before{};
  object->GetFrame(before, false);
  CGPoint offset{0, 0};
  // A child's x and y count from its parent's client area, while its frame counts from the
  // parent's whole frame. With a client offset of (4, 22), a move to (10, 10) sets the frame
  // origin to (14, 32).
  if (object->IsChild()) object->GetParent()->GetClientOffset(offset);
  const CGRect frame{{x + offset.x, y + offset.y}, {CGFloat(width), CGFloat(height)}};
  object->SetFrame(frame, true);
  // Setting the frame may run window code that destroys the window, so the handle is checked
  // before the object is used again.
  if (repaint == FALSE || WindowOf(window) == nullptr || !object->IsVisible(true)) return TRUE;
  CGRect after{};
  object->GetFrame(after, false);
  // The frame is read back and compared with the old one, so the test sees the frame actually in
  // effect and not the one asked for.
  const bool changed = after.origin.x != before.origin.x || after.origin.y != before.origin.y ||
                       after.size.width != before.size.width || after.size.height != before.size.height;
  RECT update{};
  // Paints at once, not at some later message, but only if the move left something to update.
  if (changed && GetUpdateRect(window, &update, FALSE)) SendMessageA(window, WM_PAINT, 0, 0);
  return TRUE;
}

BOOL SetForegroundWindow(HWND window) { return BringWindowToTop(window); }

HWND GetParent(HWND window) {
  const CHWindow* object = WindowOf(window);
  return object != nullptr ? HandleOf(object->GetParent()) : nullptr;
}

HWND SetParent(HWND window, HWND parent) {
  CHWindow* object = WindowOf(window);
  if (object == nullptr) return nullptr;
  const HWND old = HandleOf(object->GetParent());
  // NULL is returned on failure and also when the window had no parent before, so the result alone
  // does not prove a failure.
  return object->SetParent(WindowOf(parent)) ? old : nullptr;
}

HWND GetAncestor(HWND window, UINT flags) {
  const CHWindow* object = WindowOf(window);
  if (object == nullptr) return nullptr;
  switch (flags) {
    case GA_PARENT: return HandleOf(object->GetParent());
    case GA_ROOT:
    // No owner chain is followed: both flags give the root of the window's own hierarchy.
    case GA_ROOTOWNER: return HandleOf(object->GetRoot());
    default: return nullptr;
  }
}

DWORD GetWindowThreadProcessId(HWND window, LPDWORD processId) {
  const CHWindow* object = WindowOf(window);
  // Only a non-null handle without a window is an error, and it leaves processId unwritten. NULL
  // passes and yields the calling thread.
  if (window != nullptr && object == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (processId != nullptr) *processId = GetCurrentProcessId();
  return object != nullptr ? object->GetWindowThreadID() : GetCurrentThreadId();
}

BOOL IsChild(HWND parent, HWND window) {
  // NULL and the desktop count as parent of everything; the second handle is not even checked.
  if (parent == nullptr || parent == Wyndle::gDesktopWnd) return TRUE;
  const CHWindow* ancestor = WindowOf(parent);
  const CHWindow* object = WindowOf(window);
  // A window is not its own child, and IsSelfOrDescendant would accept it, so equality is ruled
  // out first.
  if (ancestor == nullptr || object == nullptr || object == ancestor) return FALSE;
  return ancestor->IsSelfOrDescendant(object) ? TRUE : FALSE;
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM lParam) {
  if (callback == nullptr) return FALSE;
  // FALSE also reports that the callback stopped the walk.
  return EnumerateBelow(parent, callback, lParam) ? TRUE : FALSE;
}

HWND FindWindowW(LPCWSTR className, LPCWSTR title) {
  if (className == nullptr) return nullptr;
  const CWinResourceID wanted(className);
  const CString wantedTitle = title != nullptr ? CString(title) : CString();
  // Only roots are searched, and the first match in list order wins.
  for (const CHWindow* root : CHWindow::GetWindowList(true)) {
    if (!ClassMatches(root, wanted)) continue;
    // A null title matches any window of the class; an empty one matches only an empty title.
    if (title == nullptr || root->GetTitle() == wantedTitle) return root->GetHWND();
  }
  return nullptr;
}

HWND FindWindowA(LPCSTR className, LPCSTR title) {
  if (className == nullptr) return nullptr;
  const CWinResourceID wanted(className);
  const CString wideClass = wanted.GetNameID();
  const CString wideTitle(title != nullptr ? title : "");
  // An atom is packed back into a pointer value. For a name, wideClass must stay alive until
  // FindWindowW returns.
  LPCWSTR classArgument = wanted.IsNumericID() ? reinterpret_cast<LPCWSTR>(static_cast<std::uintptr_t>(wanted.GetNumericID()))
                                                : wideClass.GetWide();
  // An empty title is passed on as null, so here it matches any title.
  return FindWindowW(classArgument, wideTitle.IsEmpty() ? nullptr : wideTitle.GetWide());
}

HWND WindowFromPoint(POINT point) {
  for (CHWindow* root : CHWindow::GetWindowList(true)) {
    CGPoint inRoot{CGFloat(point.x), CGFloat(point.y)};
    // The point comes in screen coordinates and is converted afresh for each root.
    CHWindow::ConvertPoint(inRoot, nullptr, root);
    CHWindow* found = root->FindWindowFromPoint(inRoot, false, ~0UL);
    if (found == nullptr) continue;
    if (!found->IsVisible(false) || !found->IsEnabled()) {
      // A hidden or disabled child ends the search with nothing, whereas a root in that state is
      // skipped and the roots after it get their chance.
      if (found->IsChild()) return nullptr;
      continue;
    }
    const HWND handle = found->GetHWND();
    // Static controls identify themselves by this answer, and the window behind them is reported
    // instead.
    if (SendMessageA(handle, WM_GETDLGCODE, 0, 0) == DLGC_STATIC) return GetParent(handle);
    return handle;
  }
  return nullptr;
}

HWND GetDesktopWindow() {
  if (Wyndle::gDesktopWnd == nullptr || WindowOf(Wyndle::gDesktopWnd) == nullptr) {
    Wyndle::gDesktopWnd = nullptr;
    WNDCLASSEXW record{};
    record.cbSize = sizeof record;
    record.lpfnWndProc = Wyndle::DefWindowProcRecord();
    record.hInstance = GetModuleHandleA(nullptr);
    record.lpszClassName = Wyndle::kDesktopWindowClass;
    // Registration fails if the class is left from an earlier desktop window; finding it is then
    // just as good, and the window is created again.
    if (RegisterClassExW(&record) != 0 ||
        CHWindowClass::FindClass(record.hInstance, CWinResourceID(Wyndle::kDesktopWindowClass)) != nullptr) {
      CREATESTRUCTW create{};
      create.hInstance = record.hInstance;
      create.lpszClass = Wyndle::kDesktopWindowClass;
      create.dwExStyle = WS_EX_TOPMOST;
      Wyndle::gDesktopWnd = HandleOf(CHWindow::Create(&create, nullptr));
    }
  }
  if (CHWindow* desktop = WindowOf(Wyndle::gDesktopWnd)) FollowDisplay(desktop);
  return Wyndle::gDesktopWnd;
}

BOOL GetClientRect(HWND window, RECT* rect) {
  const CHWindow* object = WindowOrDesktop(window);
  if (object == nullptr || rect == nullptr) return FALSE;
  CGRect client{};
  object->GetFrame(client, true);
  *rect = RECT{0, 0, Truncated(client.size.width), Truncated(client.size.height)};
  return TRUE;
}

BOOL GetWindowRect(HWND window, RECT* rect) {
  const CHWindow* object = WindowOrDesktop(window);
  if (object == nullptr || rect == nullptr) return FALSE;
  CGRect frame{};
  object->GetFrame(frame, false);
  CGPoint origin{0, 0};
  // The frame's origin is not used, as a child's is relative to its parent; the window's own (0,
  // 0) is converted instead. Each edge is cut separately: origin 10.5 and width 20.5 give left 10
  // and right 31, a width of 21.
  CHWindow::ConvertPoint(origin, object, nullptr);
  *rect = RECT{Truncated(origin.x), Truncated(origin.y), Truncated(origin.x + frame.size.width),
               Truncated(origin.y + frame.size.height)};
  return TRUE;
}

BOOL ClientToScreen(HWND window, POINT* point) {
  const CHWindow* object = WindowOrDesktop(window);
  if (object == nullptr || point == nullptr) return FALSE;
  const CGPoint origin = ClientOriginOnScreen(object);
  // The sum is cut, not the origin alone, so a fractional origin counts in full until the end.
  point->x = Truncated(point->x + origin.x);
  point->y = Truncated(point->y + origin.y);
  return TRUE;
}

BOOL ScreenToClient(HWND window, POINT* point) {
  const CHWindow* object = WindowOrDesktop(window);
  if (object == nullptr || point == nullptr) return FALSE;
  const CGPoint origin = ClientOriginOnScreen(object);
  point->x = Truncated(point->x - origin.x);
  point->y = Truncated(point->y - origin.y);
  return TRUE;
}

int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
  if (points == nullptr || count == 0) return 0;
  const CHWindow* source = WindowOf(from);
  const CHWindow* target = WindowOf(to);
  CGPoint offset{0, 0};
  // NULL on either side means the screen. One offset is worked out and added to all points: with
  // client origins at (100, 50) for the source and (30, 20) for the target it is (70, 30), and the
  // point (5, 5) becomes (75, 35). The same handle twice gives an offset of zero.
  if (from != to) {
    if (source != nullptr) source->GetClientOffset(offset);
    CHWindow::ConvertPoint(offset, source, target);
    if (target != nullptr) {
      CGPoint targetOffset{};
      target->GetClientOffset(targetOffset);
      offset.x -= targetOffset.x;
      offset.y -= targetOffset.y;
    }
  }
  const int dx = Truncated(offset.x);
  const int dy = Truncated(offset.y);
  for (UINT i = 0; i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  // The shift goes back with dx in the low word and dy in the high word: (70, 30) gives 1966150.
  // The mask keeps the sign bits of a negative dx out of dy's half.
  return static_cast<int>((static_cast<DWORD>(dx) & 0xFFFF) | (static_cast<DWORD>(dy) << 16));
}

int xGetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN:
    case SM_CYSCREEN: {
      RECT client{};
      // The call is needed for its effect: it creates the desktop window if necessary and fits it
      // to the display before its size is read.
      if (GetDesktopWindow() == nullptr || !GetClientRect(Wyndle::gDesktopWnd, &client)) return 0;
      return index == SM_CXSCREEN ? client.right : client.bottom;
    }
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL: return kScrollBarWidth;
    case SM_CMONITORS: return 1;
    default: return 0;
  }
}
