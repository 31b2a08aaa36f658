/*
 * Tracks which windows hold the capture, focus, update lock, modal state and caret, and takes a
 * new window through its opening messages. The windows are held as raw pointers, so each setter
 * first registers the manager as the window's listener, and DoMessage clears whatever still names
 * a window when it dies. A sent message can run code that destroys the window it went to. The
 * longer sequences therefore save the HWND beforehand and look it up again with
 * CHWindow::FromHandle before going on with the pointer. The caret is driven separately, by one
 * timer shared by whichever field has the blink.
 */
#include "CWindowManager.h"

#include <algorithm>

#include "WinDeviceContexts.h"
#include "WinDrawing.h"
#include "WinKernel.h"
#include "WinMessages.h"
#include "WinWindows.h"

namespace {

// Holds what reaches the screen for the length of a scope.
class StScreenUpdatesDisabled {
 public:
  StScreenUpdatesDisabled() { DisableScreenUpdates(); }
  // Running in the destructor, this also balances the disable when SendMessagesInit returns early
  // for a destroyed window.
  ~StScreenUpdatesDisabled() { EnableScreenUpdates(); }
  // A copy would enable updates a second time for a single disable.
  StScreenUpdatesDisabled(const StScreenUpdatesDisabled&) = delete;
  StScreenUpdatesDisabled& operator=(const StScreenUpdatesDisabled&) = delete;
};

HWND HandleOf(const CHWindow* window) { return window != nullptr ? window->GetHWND() : nullptr; }

// A zero in either coordinate discards the pair: 200 by 0 counts as not given.
bool BothGiven(const POINT& point) { return point.x != 0 && point.y != 0; }

// A window creation answer of -1 (Win32's) fails it.
constexpr LRESULT kCreateFailed = -1;

}  // namespace

CWindowManager& CWindowManager::GetWindowManager() {
  static CWindowManager manager;
  return manager;
}

// Whatever window the manager names (capture, focus, update lock, modal
// stack, caret), it hears that window's destruction (once), also for a
// window it did not see created.
void CWindowManager::Watch(CHWindow* window) {
  if (window == nullptr) return;
  window->RemoveListener(this);
  window->AddListener(this);
}

void CWindowManager::SetMouseFocus(CHWindow* window) {
  CHWindow* old = mMouseFocus;
  // Cleared before the send, so a handler that asks for the capture sees none, and one that
  // releases it again finds no old window and sends no second message.
  mMouseFocus = nullptr;
  if (old != nullptr) SendMessageA(old->GetHWND(), WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(HandleOf(window)));
  Watch(window);
  mMouseFocus = window;
}

void CWindowManager::SetUpdateLock(CHWindow* window) {
  Watch(window);
  mUpdateLock = window;
}

void CWindowManager::SetKeyboardFocus(CHWindow* window) {
  CHWindow* old = mKeyboardFocus;
  // Both handles are taken before the send, because either window may be gone afterwards and its
  // pointer unusable.
  const HWND oldHandle = HandleOf(old);
  const HWND newHandle = HandleOf(window);
  if (old != nullptr) SendMessageA(oldHandle, WM_KILLFOCUS, reinterpret_cast<WPARAM>(newHandle), 0);
  // The old window's answer may have destroyed the new one.
  if (window != nullptr && CHWindow::FromHandle(newHandle) == nullptr) window = nullptr;
  Watch(window);
  mKeyboardFocus = window;
  if (window == nullptr) return;
  SetActiveWindow(window->GetRoot()->GetHWND());
  PostMessageA(newHandle, WM_SETFOCUS, reinterpret_cast<WPARAM>(oldHandle), 0);
}

void CWindowManager::SendMessageGetMinMax(CHWindow* window) {
  // Zeroed so that a window that leaves the record alone reads as giving no limits.
  MINMAXINFO limits{};
  const HWND handle = window->GetHWND();
  SendMessageA(handle, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  if (CHWindow::FromHandle(handle) == nullptr || !window->IsRoot()) return;
  HISize minimum{};
  HISize maximum{};
  // The present limits are read first, so a pair that is not given is written back unchanged.
  GetWindowResizeLimits(window->GetWindowRef(), &minimum, &maximum);
  if (BothGiven(limits.ptMinTrackSize)) minimum = HISize{CGFloat(limits.ptMinTrackSize.x), CGFloat(limits.ptMinTrackSize.y)};
  if (BothGiven(limits.ptMaxTrackSize)) maximum = HISize{CGFloat(limits.ptMaxTrackSize.x), CGFloat(limits.ptMaxTrackSize.y)};
  SetWindowResizeLimits(window->GetWindowRef(), &minimum, &maximum);
}

bool CWindowManager::SendMessagesCreate(CHWindow* window, const CGRect& frame, LPARAM createStruct,
                                        bool explicitProcedure, bool unicode) {
  const HWND handle = window->GetHWND();
  // Registered before the first message, so a destruction during any of them is heard.
  window->AddListener(this);
  if (!explicitProcedure) SendMessageGetMinMax(window);
  if (CHWindow::FromHandle(handle) == nullptr) return false;
  window->SetInitialFrame(&frame, nullptr);
  if (Wyndle::SendMessageAW(handle, WM_NCCREATE, 0, createStruct, unicode, false) == 0) return false;
  RECT client{static_cast<LONG>(frame.origin.x), static_cast<LONG>(frame.origin.y),
              static_cast<LONG>(frame.origin.x + frame.size.width),
              static_cast<LONG>(frame.origin.y + frame.size.height)};
  // With wParam FALSE, lParam is a single RECT that the window shrinks in place. A frame at (10,
  // 20) of 300 by 200 goes in as 10, 20, 310, 220; an answer of 14, 40, 306, 216 gives a client
  // frame at (14, 40) of 292 by 176.
  Wyndle::SendMessageAW(handle, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&client), unicode, false);
  if (CHWindow::FromHandle(handle) == nullptr) return false;
  const CGRect clientFrame{{CGFloat(client.left), CGFloat(client.top)},
                           {CGFloat(client.right - client.left), CGFloat(client.bottom - client.top)}};
  window->SetInitialFrame(nullptr, &clientFrame);
  const LRESULT created = Wyndle::SendMessageAW(handle, WM_CREATE, 0, createStruct, unicode, false);
  // The lookup comes before IsBeingDestroyed because the pointer may be used only while the handle
  // still resolves.
  return created != kCreateFailed && CHWindow::FromHandle(handle) != nullptr && !window->IsBeingDestroyed();
}

// A dialog's limits are known only once it has been initialised.
bool CWindowManager::RunDialogInit(CHWindow* window, bool unicode, CWindowProcedure* dialogProcedure,
                                   LPARAM initParameter, HWND focusControl) {
  const HWND handle = window->GetHWND();
  const WNDPROC procedure = dialogProcedure->GetValue();
  const WPARAM focus = reinterpret_cast<WPARAM>(focusControl);
  const LRESULT answer = unicode ? CallWindowProcW(procedure, handle, WM_INITDIALOG, focus, initParameter)
                                 : CallWindowProcA(procedure, handle, WM_INITDIALOG, focus, initParameter);
  if (CHWindow::FromHandle(handle) == nullptr) return false;
  if (answer != 0 && focusControl != nullptr) SetFocus(focusControl);
  // Moving the focus sends messages too, so the window is looked up a second time.
  if (CHWindow::FromHandle(handle) == nullptr) return false;
  SendMessageGetMinMax(window);
  return CHWindow::FromHandle(handle) != nullptr;
}

CHWindow* CWindowManager::SendMessagesInit(CHWindow* window, LONG style, bool unicode,
                                           CWindowProcedure* dialogProcedure, LPARAM initParameter,
                                           HWND focusControl) {
  const StScreenUpdatesDisabled held;
  const HWND handle = window->GetHWND();
  if (dialogProcedure != nullptr && !RunDialogInit(window, unicode, dialogProcedure, initParameter, focusControl)) {
    return nullptr;
  }
  if ((style & WS_VISIBLE) != 0) Wyndle::ShowWindow(handle, SW_SHOW);
  if (CHWindow::FromHandle(handle) == nullptr) return nullptr;
  CGRect frame{};
  window->GetFrame(frame, false);
  // The stored frame is made to differ from the real one in both place and size, so that SetFrame
  // below has a change in each to report: (10, 20) of 300 by 200 is stored as (11, 21) of 301 by
  // 201.
  const CGRect nudged{{frame.origin.x + 1, frame.origin.y + 1}, {frame.size.width + 1, frame.size.height + 1}};
  window->SetInitialFrame(&nudged, nullptr);
  HISize minimum{};
  HISize maximum{};
  if (window->IsRoot() && GetWindowResizeLimits(window->GetWindowRef(), &minimum, &maximum) == noErr) {
    // The minimum is applied last and wins if the two conflict: a width of 500 with limits 100 and
    // 400 becomes 400, but with a maximum of 50 it becomes 100.
    frame.size.width = std::max(std::min(frame.size.width, maximum.width), minimum.width);
    frame.size.height = std::max(std::min(frame.size.height, maximum.height), minimum.height);
  }
  window->SetFrame(frame, true);
  if (CHWindow::FromHandle(handle) == nullptr) return nullptr;
  if ((style & WS_CHILD) != 0 && (style & WS_VISIBLE) != 0) window->Invalidate();
  return window;
}

void CWindowManager::BeginAppModal(CHWindow* window) {
  if (window == nullptr) return;
  Watch(window);
  Wyndle::ShowWindow(window->GetHWND(), SW_SHOW);
  mAppModal.push_back(window);
  BeginAppModalStateForWindow(window->GetRoot()->GetWindowRef());
}

void CWindowManager::EndAppModal(CHWindow* window) {
  // A window that is not on the stack changes nothing, so an unmatched end cannot take off another
  // window's entry.
  if (std::find(mAppModal.begin(), mAppModal.end(), window) == mAppModal.end()) return;
  mAppModal.pop_back();
  EndAppModalStateForWindow(window->GetRoot()->GetWindowRef());
}

void CWindowManager::InvertCaret(CHWindow* window) {
  // Inverting the same rectangle twice restores it, so one routine both draws and hides the caret,
  // and this flag tells which state it is in.
  mCaretShown = !mCaretShown;
  const HWND handle = window->GetHWND();
  const HDC dc = GetDC(handle);
  if (dc == nullptr) return;
  RECT caret{};
  if (SendMessageA(handle, WMX_GETCARETRECT, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(&caret)) != 0) {
    Wyndle::InvertRect(dc, &caret);
  }
  ReleaseDC(handle, dc);
}

void CWindowManager::SetEditBlink(CHWindow* window) {
  CHWindow* old = mEditBlink;
  Watch(window);
  mEditBlink = window;
  if (window == nullptr) {
    if (mBlinkTimer != 0) KillTimer(nullptr, mBlinkTimer);
    mBlinkTimer = 0;
    // The old field is passed along because mEditBlink is already null here.
    if (mCaretShown && old != nullptr) InvertCaret(old);
    return;
  }
  // Handing the blink from one field to another keeps the running timer; a second one would
  // overwrite the id needed to stop the first.
  if (mBlinkTimer == 0) mBlinkTimer = SetTimer(nullptr, 0, GetCaretBlinkTime(), EditFieldBlink);
}

void CWindowManager::SetEditBlinkVisible(bool visible) {
  mBlinkVisible = visible;
  if (!visible && mCaretShown && mEditBlink != nullptr) InvertCaret(mEditBlink);
}

void CALLBACK CWindowManager::EditFieldBlink(HWND, UINT, UINT_PTR, DWORD) {
  // A timer callback carries no object pointer, so the manager is fetched here.
  CWindowManager& manager = GetWindowManager();
  if (manager.mBlinkVisible && manager.mEditBlink != nullptr) manager.InvertCaret(manager.mEditBlink);
}

void CWindowManager::DoMessage(unsigned long message, void* parameter) {
  if (message != kWindowDiesMessage) return;
  auto* window = static_cast<CHWindow*>(parameter);
  if (mMouseFocus == window) mMouseFocus = nullptr;
  if (mKeyboardFocus == window) mKeyboardFocus = nullptr;
  if (mUpdateLock == window) mUpdateLock = nullptr;
  if (mButtonPushed == window->GetHWND()) mButtonPushed = nullptr;
  if (mEditBlink == window) {
    // The next field to take the blink stays still until SetEditBlinkVisible allows it.
    mBlinkVisible = false;
    SetEditBlink(nullptr);
  }
  // A window can be stacked more than once, and each BeginAppModal began the state once, so it is
  // ended once per entry before remove drops them all.
  for (auto entries = std::count(mAppModal.begin(), mAppModal.end(), window); entries > 0; --entries) {
    EndAppModalStateForWindow(window->GetRoot()->GetWindowRef());
  }
  mAppModal.remove(window);
}
