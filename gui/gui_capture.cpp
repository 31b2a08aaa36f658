/*
 * Watches the mouse through one WH_MOUSE hook on the current thread, shared by two windows: a
 * capture window, which gets the messages reposted in non-client form, and an event window, which
 * is notified of them. guiSetCapture and guiSetMouseEvent install the hook, and guiReleaseCapture
 * removes it when no event window is set. While a capture window is set, MouseHookProc swallows
 * what it forwards, but lets non-client messages already meant for that window pass.
 */
#include "cgui.h"
#include "WinWindowCalls.h"

HWND gWndToSendCmdQ = nullptr;

namespace {

constexpr UINT kLastNonClientMouseMessage = 0x1FF;
// A client mouse message (0x200-0x20D) less this is its non-client form.
constexpr UINT kClientToNonClient = 0x160;

HHOOK hMouseHook = nullptr;
HWND hMouseCapture = nullptr;
HWND hMouseEvent = nullptr;

void RemoveHook() {
  if (hMouseHook == nullptr) return;
  UnhookWindowsHookEx(hMouseHook);
  hMouseHook = nullptr;
}

// The library's tools run on the application's one thread, the thread of
// every window concerned.
bool InstallHook() {
  hMouseHook = SetWindowsHookExA(WH_MOUSE, MouseHookProc, nullptr, GetCurrentThreadId());
  return hMouseHook != nullptr;
}

LPARAM PackPoint(POINT point) {
  // Each coordinate is masked to 16 bits so that a negative x cannot spill into y: (-1, 2) packs
  // to 0x0002FFFF.
  return static_cast<LPARAM>((static_cast<DWORD>(point.y & 0xFFFF) << 16) | static_cast<DWORD>(point.x & 0xFFFF));
}

void NotifyMouseEvent(UINT message, const MOUSEHOOKSTRUCTEX& record) {
  if (hMouseEvent == nullptr) return;
  const WPARAM wParam = (static_cast<WPARAM>(message) << 16) | (record.wHitTestCode & 0xFFFF);
  PostMessageA(hMouseEvent, kGuiMouseEventMessage, wParam, reinterpret_cast<LPARAM>(record.hwnd));
}

// The hooked message in non-client form for the capture window: its
// hit-test code when the mouse is over it, else 0; the screen point.
void ForwardToCapture(UINT message, const MOUSEHOOKSTRUCTEX& record) {
  // WM_LBUTTONDOWN, 0x201, becomes 0x201 - 0x160 = 0xA1, WM_NCLBUTTONDOWN.
  const UINT forwarded = message <= kLastNonClientMouseMessage ? message : message - kClientToNonClient;
  const LPARAM point = PackPoint(record.pt);
  WPARAM hitTest = 0;
  if (record.hwnd == hMouseCapture) hitTest = SendMessageA(hMouseCapture, WM_NCHITTEST, 0, point) & 0xFFFF;
  if (IsWindow(hMouseCapture)) PostMessageA(hMouseCapture, forwarded, hitTest, point);
}

}  // namespace

int guiSetCapture(HWND window) {
  if (window != hMouseCapture) {
    hMouseCapture = window;
    RemoveHook();
  }
  // A repeated call for the same window stops here while the hook is in place, so SetCapture is
  // not called again.
  if (hMouseHook != nullptr) return 1;
  SetCapture(window);
  return InstallHook() ? 1 : 0;
}

void guiReleaseCapture() {
  // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED before it returns.
  hMouseCapture = nullptr;
  if (hMouseEvent == nullptr && hMouseHook != nullptr) {
    ReleaseCapture();
    RemoveHook();
  }
}

void guiSetMouseEvent(HWND window) {
  if (window != hMouseEvent) RemoveHook();
  hMouseEvent = window;
  if (hMouseHook == nullptr) InstallHook();
}

LRESULT CALLBACK MouseHookProc(int code, WPARAM message, LPARAM lParam) {
  if (code < 0 || lParam == 0) return CallNextHookEx(hMouseHook, code, message, lParam);
  const auto& record = *reinterpret_cast<const MOUSEHOOKSTRUCTEX*>(lParam);
  const auto hooked = static_cast<UINT>(message);
  if (hMouseCapture != nullptr && record.hwnd == hMouseCapture && hooked <= kLastNonClientMouseMessage) {
    return CallNextHookEx(hMouseHook, code, message, lParam);
  }
  if (hMouseCapture != nullptr) {
    ForwardToCapture(hooked, record);
    NotifyMouseEvent(hooked, record);
    return 1;
  }
  NotifyMouseEvent(hooked, record);
  return 0;
}
