// The game's message boxes: skinned dialogs of the game's look (template
// "IDD_MESSAGEBOX" of the application module, window class "QVOMSGBOX")
// sized to their text, placed where the user last left a box, cascaded when
// several are open, able to close themselves after a time-out and to
// report their answer through a callback.
//
// Modal boxes pause the current game's clocks and hold the room move queue
// while they are open. Modeless boxes (one at a time; a new one replaces
// the shown one without calling its callback) reach the main loop through
// IsQVOMsgboxMessage. Answers are the Win32 message box's (1 OK, 2 Cancel,
// 3 Abort, 4 Retry, 5 Ignore, 6 Yes, 7 No) and 57 for a time-out.
//
// Until the skinned toolkit is set up (no "cguiDialogClass", or no toolkit
// defaults) a modal box is the system's message box.
#pragma once

#include "WinDialogs.h"
#include "WinMessages.h"
#include "WinTypes.h"

// Called with the box's answer and the caller's context, on the main
// thread, after the box has closed.
using MsgBoxCallback = void (*)(int result, void* context);

// Button types: the low four bits of the flags.
inline constexpr UINT kMsgBoxButtonsMask = 0xF;
inline constexpr UINT kMsgBoxCancelOnly = 15;
// The answer of a box that timed out, and the time-out that never runs out.
inline constexpr int kMsgBoxTimedOut = 57;
inline constexpr int kMsgBoxNoTimeout = -60;
// Posted to a box whose time-out ran out.
inline constexpr UINT kMsgBoxTimeoutMessage = 0x8105;
// Controls of "IDD_MESSAGEBOX": the text, and the three buttons.
inline constexpr int kMsgBoxTextControl = 301;
inline constexpr int kMsgBoxFirstButton = 300;
inline constexpr int kMsgBoxSecondButton = 1;
inline constexpr int kMsgBoxThirdButton = 2;
// Pixels a box opened while another is shown moves right and down.
inline constexpr int kMsgBoxCascadeX = 17;
inline constexpr int kMsgBoxCascadeY = 16;

// The window class a box answers the window-class query (kWindowClassQuery) with: 4,
// movable modal. A caller may change it around the creation of a box.
extern int gMessageBoxClass;
// The shown modeless box, or null.
extern HWND hModelessWnd;

// Modal box on the application window. Answers 0 without showing anything
// for flags 0 while the online room's autoplay runs connected.
int QVMessageBox(const char* text, UINT flags);
// Modal box owned by the parent.
int QVMessageBoxWithParent(const char* text, UINT flags, HWND parent);
// Modal box with a callback and a dialog procedure of the caller's choice
// (qvonline_messagebox_function does the boxes' work); the dialog's
// result, 0 when no box could be made.
INT_PTR QVOModalMessageBoxCustom(const char* text, UINT flags, MsgBoxCallback callback, void* context,
                                 DLGPROC procedure, HWND parent);

// Modeless boxes: the box's window, or null. Seconds counts the time-out
// (kMsgBoxNoTimeout: none).
HWND QVOModelessMessageBox(const char* text, UINT flags, MsgBoxCallback callback, void* context);
HWND QVOModelessMessageBoxTimeout(const char* text, UINT flags, MsgBoxCallback callback, void* context, int seconds);
HWND QVOModelessMessageBoxTimeoutCustom(const char* text, UINT flags, MsgBoxCallback callback, void* context,
                                        int seconds, DLGPROC procedure);
// A modeless box with a single Cancel button and no time-out.
HWND QVCancelDialog(const char* text, MsgBoxCallback callback, void* context);
// Destroys the shown modeless box (its callback is not called).
void QVOModelessMessageBoxDestroy();

// The main loop's filter: 1 when a modeless box took the message as a
// dialog message, else 0.
int IsQVOMsgboxMessage(const MSG* msg);

// Closes the box with the result and then calls its callback.
void EndMsgbox(HWND window, int result);
// Sizes the text control to the text (its width kept) and the dialog by
// the same difference of heights, moving every other control with it; the
// dialog's new width and height.
void AdjustMsgboxSize(HWND dialog, int textControl, const char* text, int* width, int* height);

// The default dialog procedure of every box.
INT_PTR CALLBACK qvonline_messagebox_function(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The online room installs the question whether its autoplay runs
// connected (QVMessageBox then stays silent for flags 0); null removes it.
void msgboxSetOnlineAutoplayQuery(bool (*query)());

// Forgets the position read from the user's ini, so that the next box
// reads it again (from another user's ini after a new login).
void msgboxResetPlacement();

// At the end of the program: the modeless box goes and the time-out timer
// stops.
void msgboxShutdown();
