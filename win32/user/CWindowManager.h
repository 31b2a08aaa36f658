// The window-wide input state of the emulation (mouse capture, keyboard
// focus, the window locked from drawing, the system button being pressed)
// and the fixed sequence of messages every new window receives. One per
// process; it hears each window's destruction and forgets what named it.
#pragma once

#include "CHWindow.h"
#include "CMsgListener.h"

// A window's track-size limits as WM_GETMINMAXINFO asks for them.
struct MINMAXINFO {
  POINT ptReserved;
  POINT ptMaxSize;
  POINT ptMaxPosition;
  POINT ptMinTrackSize;
  POINT ptMaxTrackSize;
};
static_assert(sizeof(MINMAXINFO) == 40);

class CWindowManager : public CMsgListener {
 public:
  static CWindowManager& GetWindowManager();

  // The capture: the old window hears WM_CAPTURECHANGED (lParam the new
  // one), also when the new one is the same; NULL releases it.
  void SetMouseFocus(CHWindow* window);
  CHWindow* GetMouseFocus() const { return mMouseFocus; }
  // The focus: the old window is sent WM_KILLFOCUS (wParam the new one);
  // the new one's root is made active and WM_SETFOCUS (wParam the old
  // one) is posted to it.
  void SetKeyboardFocus(CHWindow* window);
  CHWindow* GetKeyboardFocus() const { return mKeyboardFocus; }
  // The window that draws nothing while it is locked.
  void SetUpdateLock(CHWindow* window) { mUpdateLock = window; }
  CHWindow* GetUpdateLock() const { return mUpdateLock; }
  // The system button that has the mouse pressed on it.
  void SetButtonPushed(HWND button) { mButtonPushed = button; }
  HWND GetButtonPushed() const { return mButtonPushed; }

  // The application-modal window while one is up (null otherwise); the
  // application may not quit meanwhile.
  void SetAppModal(CHWindow* window) { mAppModal = window; }
  CHWindow* GetAppModal() const { return mAppModal; }

  // Sends WM_GETMINMAXINFO; a root takes the answer's track sizes as its
  // window's resize limits where both coordinates are given.
  void SendMessageGetMinMax(CHWindow* window);
  // WM_GETMINMAXINFO (unless the window comes with its own procedure
  // record, as dialogs do), the initial frame, WM_NCCREATE, WM_NCCALCSIZE
  // (its answer is the client rect) and WM_CREATE. False when WM_NCCREATE
  // answers 0 or WM_CREATE answers -1.
  bool SendMessagesCreate(CHWindow* window, const CGRect& frame, LPARAM createStruct, bool explicitProcedure,
                          bool unicode);
  // Shows a WS_VISIBLE window and sets its frame with notification (kept
  // within a root's resize limits), so that it hears its place and size;
  // a shown child is invalidated. Screen updates are held meanwhile.
  CHWindow* SendMessagesInit(CHWindow* window, LONG style, bool unicode);

  void DoMessage(unsigned long message, void* parameter) override;

 private:
  CWindowManager() = default;

  CHWindow* mMouseFocus = nullptr;
  CHWindow* mKeyboardFocus = nullptr;
  CHWindow* mUpdateLock = nullptr;
  HWND mButtonPushed = nullptr;
  CHWindow* mAppModal = nullptr;
};
