// The Win32 calls that show, place and order windows, and the focus and
// capture calls over the window manager.
#include "CHWindowPos.h"
#include "CWindowManager.h"
#include "WinMessages.h"
#include "WinWindows.h"

namespace {

// Turns handles into emulated CHWindow objects and carries out the Win32 calls on them or on the
// window manager. Showing, moving and ordering can end the window, so the functions look the
// handle up again before using the pointer after such a step. SetWindowPos finishes through
// ShowWindow, and a deferred list replays its entries through SetWindowPos. Focus and capture are
// kept by the CWindowManager, where they are the keyboard and the mouse focus.
CHWindow* WindowOf(HWND window) { return CHWindow::FromHandle(window); }

// A null window becomes a null handle, which is how the getters below report that nothing holds
// the focus or the capture.
HWND HandleOf(const CHWindow* window) { return window != nullptr ? window->GetHWND() : nullptr; }

// The emulated root on a window of the window system.
HWND RootHandleOf(WindowRef windowRef) {
  if (windowRef == nullptr) return nullptr;
  for (const CHWindow* root : CHWindow::GetWindowList(true)) {
    if (root->GetWindowRef() == windowRef) return root->GetHWND();
  }
  // The active window can belong to the window system without being an emulated root; the answer
  // is then null.
  return nullptr;
}

// Starts from the present frame and replaces just the parts whose flag is clear, so SWP_NOSIZE
// keeps the old size. A child's x and y count from its parent's client area: x = 10 under a parent
// offset of 4 gives a frame origin of 14.
void MoveAndSize(CHWindow* window, int x, int y, int cx, int cy, UINT flags) {
  CGRect frame{};
  window->GetFrame(frame, false);
  if ((flags & SWP_NOMOVE) == 0) {
    CGPoint offset{0, 0};
    if (window->IsChild()) window->GetParent()->GetClientOffset(offset);
    frame.origin = CGPoint{x + offset.x, y + offset.y};
  }
  if ((flags & SWP_NOSIZE) == 0) frame.size = CGSize{CGFloat(cx), CGFloat(cy)};
  window->SetFrame(frame, (flags & SWP_NOSENDCHANGING) == 0);
}

}  // namespace

// TRUE means that the handle named a window; a command without a case changes nothing and still
// gives TRUE.
BOOL Wyndle::ShowWindow(HWND handle, int command) {
  CHWindow* window = WindowOf(handle);
  if (window == nullptr) return FALSE;
  switch (command) {
    case SW_HIDE: window->SetVisible(false); break;
    case SW_SHOWNORMAL: case SW_SHOW: case SW_SHOWDEFAULT:
      window->SetVisible(true);
      // SetVisible may have ended the window, so the handle is asked before the pointer is used.
      // Children keep their place in the order.
      if (WindowOf(handle) != nullptr && window->IsRoot()) window->SetOrder(HWND_TOP);
      break;
    case SW_SHOWNOACTIVATE: case SW_SHOWMINNOACTIVE: case SW_SHOWNA: case SW_RESTORE:
      window->SetVisible(true);
      break;
    case SW_SHOWMINIMIZED: case SW_MINIMIZE: case SW_FORCEMINIMIZE:
      window->SetVisible(true);
      if (WindowOf(handle) != nullptr) window->SetMinimised(true);
      break;
    case SW_SHOWMAXIMIZED:
      // Maximising gives the window the display's bounds. Without a valid display it keeps its
      // frame and is just shown.
      if (const CDisplayRef display = window->GetDisplayRef(); display.IsValid()) {
        const Rect bounds = display.GetBounds();
        window->SetFrame(CGRect{{CGFloat(bounds.left), CGFloat(bounds.top)},
                                {CGFloat(bounds.right - bounds.left), CGFloat(bounds.bottom - bounds.top)}},
                         true);
        if (WindowOf(handle) == nullptr) return TRUE;
      }
      window->SetMinimised(false);
      window->SetVisible(true);
      break;
    default: break;
  }
  return TRUE;
}

// The steps run in a fixed order: frame, WM_SIZE, window order, visibility. If the window ends on
// the way, the remaining steps are dropped and the call still succeeds.
BOOL SetWindowPos(HWND handle, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  CHWindow* window = WindowOf(handle);
  if (window == nullptr) return FALSE;
  if ((flags & SWP_NOMOVE) == 0 || (flags & SWP_NOSIZE) == 0) MoveAndSize(window, x, y, cx, cy, flags);
  if (WindowOf(handle) == nullptr) return TRUE;
  if ((flags & SWP_FRAMECHANGED) != 0) {
    CGRect frame{};
    window->GetFrame(frame, false);
    window->SetFrame(frame, false);
    CGRect client{};
    window->GetFrame(client, true);
    const auto width = static_cast<WORD>(static_cast<int>(client.size.width));
    const auto height = static_cast<WORD>(static_cast<int>(client.size.height));
    // The client size travels in one value, width in the low word and height in the high word: 640
    // by 480 gives 0x01E00280.
    SendMessageA(handle, WM_SIZE, 0, static_cast<LPARAM>(width | (static_cast<DWORD>(height) << 16)));
    if (WindowOf(handle) == nullptr) return TRUE;
  }
  // Either flag alone keeps the order.
  if ((flags & (SWP_NOZORDER | SWP_NOACTIVATE)) == 0) window->SetOrder(insertAfter);
  if ((flags & SWP_HIDEWINDOW) != 0) {
    // Hiding wins when both flags are set. ShowWindow looks the handle up itself, so a window
    // ended by SetOrder does no harm here.
    Wyndle::ShowWindow(handle, SW_HIDE);
  } else if ((flags & SWP_SHOWWINDOW) != 0) {
    Wyndle::ShowWindow(handle, SW_SHOW);
  }
  return TRUE;
}

BOOL BringWindowToTop(HWND window) {
  return SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOREDRAW);
}

HWND GetActiveWindow() { return RootHandleOf(ActiveNonFloatingWindow()); }

// The active window is read before the raise, which may change it.
HWND SetActiveWindow(HWND window) {
  const HWND active = GetActiveWindow();
  BringWindowToTop(window);
  return active;
}

HWND GetFocus() { return HandleOf(CWindowManager::GetWindowManager().GetKeyboardFocus()); }

HWND SetFocus(HWND window) {
  CWindowManager& manager = CWindowManager::GetWindowManager();
  const HWND previous = HandleOf(manager.GetKeyboardFocus());
  // A handle that resolves to no window clears the focus.
  manager.SetKeyboardFocus(WindowOf(window));
  return previous;
}

HWND GetCapture() { return HandleOf(CWindowManager::GetWindowManager().GetMouseFocus()); }

HWND SetCapture(HWND window) {
  CWindowManager& manager = CWindowManager::GetWindowManager();
  const HWND previous = HandleOf(manager.GetMouseFocus());
  // DoEventClassMouse sends mouse events to this window first, wherever the pointer is.
  manager.SetMouseFocus(WindowOf(window));
  return previous;
}

BOOL ReleaseCapture() {
  CWindowManager::GetWindowManager().SetMouseFocus(nullptr);
  return TRUE;
}

CHWindowPos* CHWindowPos::FromHandle(HDWP positions) {
  return static_cast<CHWindowPos*>(CHObject::FromHandle(positions, kHandleWindowPositions));
}

void CHWindowPos::ApplyPositions() {
  DisableScreenUpdates();
  // A window procedure may defer more while these are applied.
  const std::vector<WindowPos> positions = std::move(mPositions);
  mPositions.clear();
  // Entries hold handles, so SetWindowPos passes over a window that ended since it was deferred.
  for (const WindowPos& p : positions) SetWindowPos(p.hwnd, p.hwndInsertAfter, p.x, p.y, p.cx, p.cy, p.flags);
  EnableScreenUpdates();
}

// The count is ignored, as the list grows when needed. It lives until EndDeferWindowPos releases
// it.
HDWP BeginDeferWindowPos(int) { return static_cast<HDWP>((new CHWindowPos)->GetHandle()); }

HDWP DeferWindowPos(HDWP handle, HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  CHWindowPos* positions = CHWindowPos::FromHandle(handle);
  if (positions == nullptr) return nullptr;
  positions->DeferPosition({window, insertAfter, x, y, cx, cy, flags});
  return handle;
}

BOOL EndDeferWindowPos(HDWP handle) {
  CHWindowPos* positions = CHWindowPos::FromHandle(handle);
  if (positions == nullptr) return FALSE;
  positions->ApplyPositions();
  // A procedure may have ended the same list meanwhile.
  if (CHWindowPos::FromHandle(handle) != nullptr) positions->Release();
  return TRUE;
}
