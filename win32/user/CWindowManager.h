// The window-wide input state of the emulation (mouse capture, keyboard
// focus, the window locked from drawing, the system button being pressed)
// and the fixed sequence of messages every new window receives. One per
// process; it hears each window's destruction and forgets what named it.
#pragma once

#include <list>

#include "CHWindow.h"
#include "CMsgListener.h"
#include "WinMessages.h"

// Asks the system edit field for its caret: wParam a DC of the field,
// lParam a RECT to fill; a non-zero answer means the rectangle is the caret.
constexpr UINT WMX_GETCARETRECT = 0x385;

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
  void SetUpdateLock(CHWindow* window);
  CHWindow* GetUpdateLock() const { return mUpdateLock; }
  // The system button that has the mouse pressed on it.
  void SetButtonPushed(HWND button) { mButtonPushed = button; }
  HWND GetButtonPushed() const { return mButtonPushed; }

  // Application-modal windows: beginning shows the window, stacks it and
  // keeps input to it (and what lies in front of it); ending takes the
  // innermost entry off, whichever window it names, when the window is on
  // the stack at all. A window that dies leaves the stack.
  void BeginAppModal(CHWindow* window);
  void EndAppModal(CHWindow* window);
  // The innermost application-modal window; null when there is none.
  CHWindow* GetAppModal() const { return mAppModal.empty() ? nullptr : mAppModal.back(); }

  // The caret of the edit field that has the blink: it blinks on a timer
  // of the caret blink time while blinking is allowed. A null window
  // stops the timer and hides a shown caret.
  void SetEditBlink(CHWindow* window);
  CHWindow* GetEditBlink() const { return mEditBlink; }
  // The field forbids blinking while it changes its selection or paints;
  // forbidding hides a shown caret.
  void SetEditBlinkVisible(bool visible);
  bool IsCaretShown() const { return mCaretShown; }
  // The caret timer's procedure: inverts the caret while blinking is allowed.
  static void CALLBACK EditFieldBlink(HWND window, UINT message, UINT_PTR timerId, DWORD time);

  // Sends WM_GETMINMAXINFO; a root takes the answer's track sizes as its
  // window's resize limits where both coordinates are given.
  void SendMessageGetMinMax(CHWindow* window);
  // WM_GETMINMAXINFO (unless the window comes with its own procedure
  // record, as dialogs do), the initial frame, WM_NCCREATE, WM_NCCALCSIZE
  // (its answer is the client rect) and WM_CREATE. False when WM_NCCREATE
  // answers 0 or WM_CREATE answers -1.
  bool SendMessagesCreate(CHWindow* window, const CGRect& frame, LPARAM createStruct, bool explicitProcedure,
                          bool unicode);
  // With a dialog procedure, first gives it WM_INITDIALOG (wParam the
  // focus control, lParam the init parameter), focuses the control when
  // it answers non-zero, and asks the dialog's size limits. Then shows a
  // WS_VISIBLE window and sets its frame with notification (kept within a
  // root's resize limits), so that it hears its place and size; a shown
  // child is invalidated. Screen updates are held meanwhile. Null when the
  // window is destroyed on the way.
  CHWindow* SendMessagesInit(CHWindow* window, LONG style, bool unicode, CWindowProcedure* dialogProcedure = nullptr,
                             LPARAM initParameter = 0, HWND focusControl = nullptr);

  void DoMessage(unsigned long message, void* parameter) override;

 private:
  CWindowManager() = default;

  CHWindow* mMouseFocus = nullptr;
  CHWindow* mKeyboardFocus = nullptr;
  CHWindow* mUpdateLock = nullptr;
  std::list<CHWindow*> mAppModal;
  HWND mButtonPushed = nullptr;
  CHWindow* mEditBlink = nullptr;
  bool mBlinkVisible = false;
  bool mCaretShown = false;
  UINT_PTR mBlinkTimer = 0;

  void Watch(CHWindow* window);
  // Inverts the caret rectangle the window names, through a DC of it; the
  // shown flag toggles even when nothing could be drawn.
  void InvertCaret(CHWindow* window);
  bool RunDialogInit(CHWindow* window, bool unicode, CWindowProcedure* dialogProcedure, LPARAM initParameter,
                     HWND focusControl);
};
