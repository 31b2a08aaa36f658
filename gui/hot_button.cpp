/*
 * Adds a hot state to the CGUIBMPButton class: a button hit by the mouse gets kBtnHotBit, takes
 * the capture and is redrawn. The process-wide hbInfo remembers that button and its earlier
 * values, so one at most is hot, and EndHotState writes them back. WM_NCHITTEST starts and ends
 * the state through OnHitTest; hiding, restacking, destruction and loss of capture end it too.
 */
#include "WinControls.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "bmp_button.h"
#include "ccdefaults.h"
#include "cgui.h"

namespace {

constexpr UINT kRedrawNow = RDW_INVALIDATE | RDW_ERASE;

// The one hot button of the process, with what it showed before.
struct HotButtonInfo {
  HWND button;
  LONG_PTR savedStateValue;
  std::int32_t savedRecordState;
};
HotButtonInfo hbInfo{};

void EndHotState() {
  const HWND button = hbInfo.button;
  if (button == nullptr) return;
  // Cleared before the capture is released: the WM_CAPTURECHANGED this can send re-enters
  // HotButtonProc, where EndHotStateOf must no longer find the button hot.
  hbInfo.button = nullptr;
  guiReleaseCapture();
  SetWindowLongA(button, kButtonStateValue, hbInfo.savedStateValue);
  if (BUTTONRECORD* record = btnRecord(button)) record->state = hbInfo.savedRecordState & ~kBtnHotBit;
  RedrawWindow(button, nullptr, nullptr, kRedrawNow);
}

void EndHotStateOf(HWND window) {
  if (hbInfo.button == window) EndHotState();
}

void BecomeHot(HWND window) {
  BUTTONRECORD* record = btnRecord(window);
  if (record == nullptr) return;
  guiSetCapture(window);
  // Saved before the hot bit is set, so that EndHotState restores the look from before.
  hbInfo = {window, GetWindowLongA(window, kButtonStateValue), record->state};
  record->state |= kBtnHotBit;
  RedrawWindow(window, nullptr, nullptr, kRedrawNow);
}

// While the button is hot, the capture hook sends it WM_NCHITTEST for mouse messages that name it,
// so an HTNOWHERE answer ends the state. A hit on another button first ends the old one's state,
// then makes the new one hot.
LRESULT OnHitTest(HWND window, WPARAM wParam, LPARAM lParam) {
  const LRESULT answer = BmpButtonProc(window, WM_NCHITTEST, wParam, lParam);
  if ((hbInfo.button != nullptr && hbInfo.button != window) || (hbInfo.button == window && answer == HTNOWHERE)) {
    EndHotState();
  }
  if (answer == HTNOWHERE) return HTNOWHERE;
  if (hbInfo.button != window) BecomeHot(window);
  return answer;
}

LRESULT OnNcCreate(HWND window, WPARAM wParam, LPARAM lParam) {
  const LRESULT answer = BmpButtonProc(window, WM_NCCREATE, wParam, lParam);
  if (answer <= 0) return answer;
  const LONG_PTR exStyle = GetWindowLongA(window, GWL_EXSTYLE);
  if ((exStyle & kBtnHotTrackingStyle) == 0) SetWindowLongA(window, GWL_EXSTYLE, exStyle | kBtnHotTrackingStyle);
  // A placement in the caption; text that starts none is stepped over a
  // character at a time.
  ccAdjustControlPositionFromName(window, true);
  return answer;
}

}  // namespace

HWND btnCurrentHotButton() { return hbInfo.button; }

LRESULT CALLBACK HotButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE: return OnNcCreate(window, wParam, lParam);
    case WM_ENABLE:
      // Disabling hides the button altogether, and the WM_SHOWWINDOW that follows ends its hot
      // state.
      Wyndle::ShowWindow(window, wParam == 1 ? SW_SHOW : SW_HIDE);
      InvalidateRect(window, nullptr, FALSE);
      return 0;
    case WM_SHOWWINDOW:
      if (wParam == 0) EndHotStateOf(window);
      return 0;
    case WM_WINDOWPOSCHANGING: {
      const auto* position = reinterpret_cast<const WINDOWPOS*>(lParam);
      // A plain move or resize with SWP_NOZORDER leaves the button hot.
      if (position != nullptr && (position->flags & SWP_NOZORDER) == 0) EndHotStateOf(window);
      return 0;
    }
    case WM_DESTROY:
      EndHotStateOf(window);
      return BmpButtonProc(window, message, wParam, lParam);
    case WM_KILLFOCUS:
      // The state keeps no focus, but the face drops its focus frame.
      InvalidateRect(window, nullptr, FALSE);
      return 0;
    case WM_NCHITTEST: return OnHitTest(window, wParam, lParam);
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONUP: {
      UINT converted = message;
      // The capture hook posts presses in non-client form; 0xA1 becomes WM_LBUTTONDOWN, 0x201,
      // with client coordinates, before BmpButtonProc gets it.
      convertNCMouseMessageToNonNC(window, &converted, &wParam, &lParam);
      return BmpButtonProc(window, converted, wParam, lParam);
    }
    case BM_SETCHECK:
    case BM_SETSTATE: return btnSetCheckOrState(window, message, wParam);
    case WM_CAPTURECHANGED:
      if (reinterpret_cast<HWND>(lParam) != window) EndHotStateOf(window);
      return 0;
    default: return BmpButtonProc(window, message, wParam, lParam);
  }
}

ATOM RegisterHotButton(HINSTANCE instance) {
  WNDCLASSEXA record{};
  record.cbSize = sizeof record;
  // CGUIBMPButton must be registered first, or this returns 0. Its record is the base for the new
  // class, which so keeps the same window extra bytes.
  if (!GetClassInfoExA(instance, "CGUIBMPButton", &record)) return 0;
  record.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // the arrow
  record.hInstance = instance;
  record.lpfnWndProc = HotButtonProc;
  record.lpszClassName = "CGUIHotButton";
  hbInfo = {};
  return RegisterClassExA(&record);
}
