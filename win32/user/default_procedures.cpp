// The default window procedure, which every window class ends in, and the
// default dialog procedure, which asks the dialog's own procedure first.
#include <algorithm>
#include <cstdint>

#include "CEventManager.h"
#include "CHFont.h"
#include "CHWindow.h"
#include "CWindowManager.h"
#include "CWindowProcedure.h"
#include "Displays.h"
#include "WinDeviceContexts.h"
#include "WinDrawing.h"
#include "WinGDIObjects.h"
#include "WinMessages.h"
#include "WinWindowCalls.h"

namespace {

constexpr LRESULT kHandled = 1;
constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kWhite = 0xFFFFFF;

// x goes into the low word and y into the high word, each cut to 16 bits. (-5, 3) becomes
// 0x0003FFFB, so a reader has to sign-extend each half, as HitTest does, to get -5 back.
LPARAM PackPoint(int x, int y) {
  return static_cast<LPARAM>((static_cast<DWORD>(x) & 0xFFFF) | ((static_cast<DWORD>(y) & 0xFFFF) << 16));
}

// Copies at most capacity - 1 characters and answers their count without the terminator: a title
// of 8 characters with a capacity of 5 gives 4. A capacity of 0 is turned away first, as the
// subtraction would wrap.
LRESULT CopyTitle(const CHWindow& window, WPARAM capacity, LPARAM buffer) {
  if (capacity == 0 || buffer == 0) return 0;
  const CString title = window.GetTitle();
  const std::size_t count = std::min<std::size_t>(title.GetLength(), capacity - 1);
  auto* out = reinterpret_cast<WCHAR*>(buffer);
  title.GetWideInBuffer(out, static_cast<unsigned long>(count));
  out[count] = 0;
  return static_cast<LRESULT>(count);
}

LRESULT Paint(HWND window, const CHWindow& object) {
  PAINTSTRUCT paint{};
  if (BeginPaint(window, &paint) != nullptr) {
    // A child's frame is painted between BeginPaint and EndPaint. The 1 in place of a region
    // handle means the whole frame.
    if (object.IsChild()) SendMessageW(window, WM_NCPAINT, 1, 0);
    EndPaint(window, &paint);
  }
  return kHandled;
}

// Turns WM_WINDOWPOSCHANGED into WM_SIZE and WM_MOVE, leaving out what the flags say did not
// change. Without a WINDOWPOS the flags count as 0 and both are due.
void AnnounceSizeAndPlace(HWND window, const CHWindow& object, LPARAM lParam) {
  const auto* position = reinterpret_cast<const WINDOWPOS*>(lParam);
  const UINT flags = position != nullptr ? position->flags : 0;
  CGRect client{};
  object.GetFrame(client, true);
  if ((flags & SWP_NOSIZE) == 0) {
    SendMessageW(window, WM_SIZE, 0,
                 PackPoint(static_cast<int>(client.size.width), static_cast<int>(client.size.height)));
  }
  // The handler of WM_SIZE may have destroyed the window, so the handle is looked up again. The
  // position sent was read before WM_SIZE and needs no further use of the object.
  if ((flags & SWP_NOMOVE) == 0 && CHWindow::FromHandle(window) != nullptr) {
    SendMessageW(window, WM_MOVE, 0, PackPoint(static_cast<int>(client.origin.x), static_cast<int>(client.origin.y)));
  }
}

LRESULT HitTest(CHWindow& object, LPARAM lParam) {
  // Each half is sign-extended, since positions can be negative: 0xFFF6 is read as -10 and not as
  // 65526.
  CGPoint point{CGFloat(static_cast<std::int16_t>(lParam & 0xFFFF)),
                CGFloat(static_cast<std::int16_t>((lParam >> 16) & 0xFFFF))};
  CHWindow::ConvertPoint(point, nullptr, &object);
  const CHWindow* found = object.FindWindowFromPoint(point, true, ~0UL);
  // Descendants count as this window's own area; a window outside its tree, or none at all, gives
  // HTNOWHERE.
  return found != nullptr && object.IsSelfOrDescendant(found) ? HTCLIENT : HTNOWHERE;
}

LRESULT ShowContextMenu(HWND window, LPARAM lParam) {
  if (GetFocus() != window) SetFocus(window);
  RECT frame{};
  GetWindowRect(window, &frame);
  // The window rectangle's corner is added to the point of the mouse message: an x of 20 in a
  // window whose left edge is at 100 gives 120.
  const int x = static_cast<std::int16_t>(lParam & 0xFFFF) + frame.left;
  const int y = static_cast<std::int16_t>((lParam >> 16) & 0xFFFF) + frame.top;
  return SendMessageW(window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window), PackPoint(x, y));
}

// Fills the window's frame with its class's brush; a class without a
// brush handle (none, or a COLOR_* value) erases nothing, and 0 reports
// the background as still to be erased.
LRESULT EraseBackground(const CHWindow& object, WPARAM dc) {
  constexpr std::uintptr_t kFirstHandle = 0x10000;
  const HBRUSH brush = object.GetWindowClass()->GetBackgroundBrush();
  if (reinterpret_cast<std::uintptr_t>(brush) < kFirstHandle) return 0;
  const auto context = reinterpret_cast<HDC>(dc);
  const HGDIOBJ previous = SelectObject(context, brush);
  // Nothing was selected, so nothing is drawn and the background is reported as not erased.
  if (previous == nullptr) return 0;
  CGRect frame{};
  object.GetFrame(frame, false);
  // PATCOPY fills with the brush selected in the context, which is why the selection has to come
  // first.
  PatBlt(context, 0, 0, static_cast<int>(frame.size.width), static_cast<int>(frame.size.height), PATCOPY);
  // The context belongs to the sender of the message, so it gets its earlier brush back.
  SelectObject(context, previous);
  return kHandled;
}

void SetWindowFont(HWND window, CHWindow& object, WPARAM font, LPARAM redraw) {
  object.SetFont(static_cast<CHFont*>(CHObject::FromHandle(reinterpret_cast<HANDLE>(font), kHandleFont)));
  // The low word of lParam is the redraw flag; the WM_PAINT is sent, so it is handled before the
  // call returns.
  if ((redraw & 0xFFFF) != 0) SendMessageA(window, WM_PAINT, 0, 0);
}

LRESULT ControlColours(const CHWindow& object, WPARAM dc) {
  SetTextColor(reinterpret_cast<HDC>(dc), kBlack);
  SetBkColor(reinterpret_cast<HDC>(dc), kWhite);
  // The brush is that of the class of the window that received the message, which need not be the
  // control about to paint.
  return reinterpret_cast<LRESULT>(object.GetWindowClass()->GetBackgroundBrush());
}

// The focus moves to the next tab stop, or to the control named; edit
// fields losing it drop their selection and those taking it select all.
void NextDialogControl(HWND dialog, WPARAM wParam, LPARAM lParam) {
  const HWND old = GetFocus();
  // With lParam set, wParam is the handle of the control itself. Otherwise it is a direction: the
  // 1 that IsDialogMessageW sends for Shift+Tab asks for the previous tab stop, 0 for the next.
  const HWND next = lParam != 0 ? reinterpret_cast<HWND>(wParam) : GetNextDlgTabItem(dialog, old, wParam != 0);
  SetFocus(next);
  // Only a control that reports DLGC_HASSETSEL is sent EM_SETSEL. A start of -1 drops the
  // selection, while 0 to -1 below selects everything.
  if (old != nullptr && (SendMessageW(old, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) != 0) {
    SendMessageW(old, EM_SETSEL, static_cast<WPARAM>(-1), 0);
  }
  if (next != nullptr && (SendMessageW(next, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) != 0) {
    SendMessageW(next, EM_SETSEL, 0, -1);
  }
}

}  // namespace

// Made once, on the first call, and kept. CWindowProcedure::FromValue recognises the value, so
// CallProcedure can tell that the procedure behind it is wide.
WNDPROC Wyndle::DefWindowProcRecord() {
  static const WNDPROC record = CWindowProcedure::Make(GWL_WNDPROC, DefWindowProcW, true)->GetValue();
  return record;
}

WNDPROC Wyndle::DefDlgProcRecord() {
  static const WNDPROC record = CWindowProcedure::Make(DWL_DLGPROC, DefDlgProcW, true)->GetValue();
  return record;
}

// Goes through the record and not straight to DefWindowProcW, whose text messages read and write
// WCHAR. CallProcedure then converts the narrow caller's text both ways.
LRESULT CALLBACK DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return CallWindowProcA(Wyndle::DefWindowProcRecord(), window, message, wParam, lParam);
}

LRESULT CALLBACK DefDlgProcA(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return CallWindowProcA(Wyndle::DefDlgProcRecord(), dialog, message, wParam, lParam);
}

LRESULT CALLBACK DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  CHWindow* object = CHWindow::FromHandle(window);
  if (object == nullptr) return 0;
  switch (message) {
    case WM_ACTIVATE:
      // Only a window being activated takes the focus: taking it on
      // deactivation would make the window active again and bring it back
      // over the window just activated (a modal dialog it owns).
      if (object->IsRoot() && LOWORD(wParam) != WA_INACTIVE) SetFocus(window);
      return 0;
    case WM_SETREDRAW:
      object->SetRedrawAllowed(wParam != 0);
      // Switching drawing back on invalidates the window and its children; switching it off only
      // records the state.
      if (wParam != 0) RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_INTERNALPAINT | RDW_ALLCHILDREN);
      return 0;
    case WM_SETTEXT:
      object->SetTitle(lParam != 0 ? CString(reinterpret_cast<const WCHAR*>(lParam)) : CString());
      return TRUE;
    case WM_GETTEXT: return CopyTitle(*object, wParam, lParam);
    // The terminator is not counted, so a WM_GETTEXT buffer needs one character more than this.
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(object->GetTitle().GetLength());
    case WM_PAINT: return Paint(window, *object);
    // The object may be gone once DestroyWindow returns, so it must not be used after it.
    case WM_CLOSE: DestroyWindow(window); return 0;
    case WM_ERASEBKGND: return EraseBackground(*object, wParam);
    case WM_CANCELMODE: ReleaseCapture(); return 0;
    case WM_SETFONT: SetWindowFont(window, *object, wParam, lParam); return 0;
    case WM_GETFONT: return object->GetFont() != nullptr ? reinterpret_cast<LRESULT>(object->GetFont()->GetHandle()) : 0;
    case WM_WINDOWPOSCHANGED: AnnounceSizeAndPlace(window, *object, lParam); return 0;
    case WM_CONTEXTMENU:
      // Climbs from child to parent until some procedure handles it or a window that is no child
      // ends it. Each step puts the window passing it on into wParam.
      if (object->IsChild()) return SendMessageW(object->GetParent()->GetHWND(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window), lParam);
      return 0;
    // Non-zero lets the creation go on; 0 would cancel it.
    case WM_NCCREATE: return 1;
    case WM_NCHITTEST: return HitTest(*object, lParam);
    case WM_SYSCOMMAND:
      // Sent as WM_CLOSE, so the window's own procedure can refuse before the default destroys the
      // window.
      if (wParam == SC_CLOSE) SendMessageW(window, WM_CLOSE, 0, 0);
      return 0;
    case WM_TIMER: CEventManager::InvokeTimer(window, wParam); return 0;
    case WM_MOUSEMOVE:
      if (displayhost::GetCursorState().hideLevel >= 0) SetThemeCursor(object->GetDefaultThemeCursor());
      return 0;
    case WM_RBUTTONUP: return ShowContextMenu(window, lParam);
    default: break;
  }
  // The WM_CTLCOLOR messages are numbered in one run, so a range test catches them together.
  if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) return ControlColours(*object, wParam);
  return 0;
}

LRESULT CALLBACK DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // The stored value may be a record or a plain function; CallWindowProcW takes both.
  if (const auto procedure = reinterpret_cast<WNDPROC>(GetWindowLongA(dialog, DWL_DLGPROC)); procedure != nullptr) {
    const LRESULT answer = CallWindowProcW(procedure, dialog, message, wParam, lParam);
    // Any non-zero answer ends the handling here, but for WM_NOTIFY the sender is told 0.
    if (answer != 0) return message == WM_NOTIFY ? 0 : answer;
  }
  switch (message) {
    case WM_NEXTDLGCTL: NextDialogControl(dialog, wParam, lParam); return 0;
    case DM_GETDEFID:
      // A flag of its own tells a default id of 0 from no default id set.
      if (GetWindowLongA(dialog, GWLX_HASDEFID) == 0) return 0;
      // PressDefaultButton checks the high word for DC_HASDEFID before it uses the low word as the
      // id, and falls back to IDOK otherwise.
      return static_cast<LRESULT>((static_cast<DWORD>(DC_HASDEFID) << 16) |
                                  (static_cast<DWORD>(GetWindowLongA(dialog, GWLX_DEFID)) & 0xFFFF));
    case DM_SETDEFID:
      SetWindowLongA(dialog, GWLX_HASDEFID, 1);
      SetWindowLongA(dialog, GWLX_DEFID, static_cast<LONG_PTR>(wParam));
      return TRUE;
    // Stopped here because DefWindowProcW would set the focus to the dialog window itself, taking
    // it from the control that has it.
    case WM_ACTIVATE: return 0;
    case WM_CLOSE: {
      const CHWindow* object = CHWindow::FromHandle(dialog);
      const CHWindow* cancel = object != nullptr ? object->GetChildByID(IDCANCEL) : nullptr;
      // Closing counts as pressing Cancel: the command is posted and the dialog is not destroyed
      // here. The control handle is null when the dialog has no child with IDCANCEL.
      PostMessageA(dialog, WM_COMMAND, IDCANCEL, reinterpret_cast<LPARAM>(cancel != nullptr ? cancel->GetHWND() : nullptr));
      return 0;
    }
    default: return DefWindowProcW(dialog, message, wParam, lParam);
  }
}
