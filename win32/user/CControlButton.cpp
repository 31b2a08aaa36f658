/*
 * Implements the button control's window procedure: check marks, the pushed look, and mouse clicks
 * reported to the parent. The check and the pushed bit share one state value stored in the window.
 * A click runs through Press, Follow and Release, which agree through the window manager on which
 * button is held down. They change the state by sending messages to the button itself, so a
 * procedure that replaced this one sees the changes too. Such messages can run other code, so the
 * button's existence is checked again at several points.
 */
#include "CControlButton.h"

#include "CWindowManager.h"
#include "WinControls.h"
#include "WinMessages.h"
#include "WinWindowCalls.h"

namespace {

// The type is a number in the low style bits, not a set of flags, so callers compare it for
// equality.
LONG ButtonType(HWND button) { return static_cast<LONG>(GetWindowLongA(button, GWL_STYLE)) & BS_TYPEMASK; }
LONG_PTR State(HWND button) { return GetWindowLongA(button, kButtonStateValue); }
void SetState(HWND button, LONG_PTR state) { SetWindowLongA(button, kButtonStateValue, state); }

bool InClient(HWND button, int x, int y) {
  RECT client{};
  GetClientRect(button, &client);
  // The right and bottom edges are outside: in a client area 80 wide, x runs from 0 to 79.
  return x >= client.left && x < client.right && y >= client.top && y < client.bottom;
}

LRESULT DialogCode(HWND button) {
  switch (ButtonType(button)) {
    case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    case BS_PUSHBUTTON: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    case BS_RADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
    default: return DLGC_BUTTON;
  }
}

// Unchecks the other automatic radio buttons of the button's group. A
// disabled or hidden button is not in the walk of its group, which then
// never comes back to it: the walk ends where it began.
void UncheckGroup(HWND button) {
  const HWND parent = GetParent(button);
  const HWND first = GetNextDlgGroupItem(parent, button, FALSE);
  for (HWND other = first; other != nullptr && other != button;) {
    if (ButtonType(other) == BS_AUTORADIOBUTTON) SendMessageW(other, BM_SETCHECK, BST_UNCHECKED, 0);
    // The message may have destroyed the button, and with it the end point of the walk.
    if (!IsWindow(button)) return;
    other = GetNextDlgGroupItem(parent, other, FALSE);
    if (other == first) return;
  }
}

// Replaces the two check bits and keeps the rest: a pushed, checked button has state 5, and
// setting BST_INDETERMINATE makes it 6. Unchecking the others does not start another walk, since
// that happens only for BST_CHECKED.
void SetCheck(HWND button, WPARAM check) {
  SetState(button, (State(button) & ~LONG_PTR{3}) | static_cast<LONG_PTR>(check & 3));
  if (ButtonType(button) == BS_AUTORADIOBUTTON && (check & BST_CHECKED) != 0) UncheckGroup(button);
}

// What a click does to the check of the button's type.
void ToggleByType(HWND button) {
  const LONG_PTR state = State(button);
  switch (ButtonType(button)) {
    case BS_AUTO3STATE: {
      // The cycle is unchecked, checked, indeterminate, then unchecked again.
      const LONG_PTR check = (state & BST_INDETERMINATE) != 0 ? BST_UNCHECKED
                             : (state & BST_CHECKED) != 0     ? BST_INDETERMINATE
                                                              : BST_CHECKED;
      SendMessageW(button, BM_SETCHECK, static_cast<WPARAM>(check), 0);
      break;
    }
    case BS_AUTORADIOBUTTON: SendMessageW(button, BM_SETCHECK, BST_CHECKED, 0); break;
    case BS_AUTOCHECKBOX:
      SendMessageW(button, BM_SETCHECK, (state & BST_CHECKED) != 0 ? BST_UNCHECKED : BST_CHECKED, 0);
      break;
    default: break;
  }
}

void Press(HWND button) {
  if (!IsWindowEnabled(button)) return;
  // A pressed button takes the keyboard focus, as a tabbed-to one has it.
  if (GetFocus() != button) SetFocus(button);
  // The focus change sends messages whose handlers may destroy the button.
  if (!IsWindow(button)) return;
  SetCapture(button);
  SendMessageW(button, BM_SETSTATE, TRUE, 0);
  CWindowManager::GetWindowManager().SetButtonPushed(button);
}

// While the button is held, dragging off it clears the pushed bit and dragging back sets it, so
// Release can tell from that bit whether a click is still on.
void Follow(HWND button, WPARAM keys, LPARAM point) {
  if ((keys & MK_LBUTTON) == 0 || CWindowManager::GetWindowManager().GetButtonPushed() != button) return;
  const int x = static_cast<int>(point & 0xFFFF);
  const int y = static_cast<int>((point >> 16) & 0xFFFF);
  SendMessageW(button, BM_SETSTATE, InClient(button, x, y) ? TRUE : FALSE, 0);
}

void Release(HWND button, LPARAM point) {
  // Read before the pushed bit is cleared, because the click below depends on it. A disabled
  // button never got the bit from Press, so it gives no click.
  const LONG_PTR old = State(button);
  SendMessageW(button, BM_SETSTATE, FALSE, 0);
  CWindowManager& manager = CWindowManager::GetWindowManager();
  if (manager.GetButtonPushed() == button) manager.SetButtonPushed(nullptr);
  // The cast through short keeps the sign: with the capture held, the mouse can be left of or
  // above the button, and 0xFFFF then means -1.
  const int x = static_cast<short>(point & 0xFFFF);
  const int y = static_cast<short>((point >> 16) & 0xFFFF);
  if ((old & BST_PUSHED) != 0 && IsWindow(button) && InClient(button, x, y)) {
    // The check changes before the parent is told, so a handler of WM_COMMAND that asks for it
    // gets the new one.
    ToggleByType(button);
    const HWND parent = GetParent(button);
    const WPARAM id = static_cast<WPARAM>(GetWindowLongA(button, GWL_ID) & 0xFFFF) | (WPARAM{BN_CLICKED} << 16);
    if (IsWindow(button)) SendMessageW(parent, WM_COMMAND, id, reinterpret_cast<LPARAM>(button));
  }
  // The parent's handler may have destroyed the button or given the capture to another window,
  // which must then keep it.
  if (IsWindow(button) && GetCapture() == button) ReleaseCapture();
}

}  // namespace

LRESULT CALLBACK CControlButton::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      const LRESULT answer = DefWindowProcW(window, message, wParam, lParam);
      // Only after a successful creation: a group box lets hits pass through to what it surrounds.
      if (answer == 0 && ButtonType(window) == BS_GROUPBOX) SetWindowLongA(window, GWLX_HITTRANSPARENT, 1);
      return answer;
    }
    case WM_GETDLGCODE: return DialogCode(window);
    case BM_GETCHECK: return State(window) & BST_CHECKED;
    case BM_SETCHECK: SetCheck(window, wParam); return 0;
    case BM_GETSTATE: return State(window);
    case BM_SETSTATE:
      // Only the pushed bit changes: a checked button goes from 1 to 5 and back to 1.
      SetState(window, wParam != 0 ? State(window) | LONG_PTR{BST_PUSHED} : State(window) & ~LONG_PTR{BST_PUSHED});
      return 0;
    case WM_LBUTTONDOWN: Press(window); return 0;
    case WM_MOUSEMOVE: Follow(window, wParam, lParam); return 0;
    case WM_LBUTTONUP: Release(window, lParam); return 0;
    case WMX_STRIPAMPERSANDS: return 1;
    default: return DefWindowProcW(window, message, wParam, lParam);
  }
}
