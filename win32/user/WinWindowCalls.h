// The Win32 window calls beyond showing and placing (WinWindows.h):
// creating and destroying, state, hierarchy, coordinates, painting, window
// values, text and properties, the default window and dialog procedures,
// and the emulation's links between windows and the window system.
// Windows that are NULL or not live get the answers stated and change
// nothing.
#pragma once

#include "CarbonEvents.h"
#include "WinClasses.h"
#include "WinFixedAnswers.h"
#include "WinGDI.h"
#include "WinInput.h"
#include "WinTypes.h"
#include "WinWindows.h"

constexpr LONG WS_TABSTOP = 0x00010000;
constexpr LONG WS_GROUP = 0x00020000;

// Asks a control whether the dialog's tab walk may stop at it (non-zero).
constexpr UINT WMX_CANTABSTOP = 0x384;
// Asks a window whether its title's ampersand marks are to be stripped.
constexpr UINT WMX_STRIPAMPERSANDS = 0x383;

// Creating and destroying. DestroyWindow first ends a modal loop running
// for the window (with 1).
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width, int height,
                     HWND parent, HMENU menu, HINSTANCE instance, LPVOID parameter);
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);

// State.
BOOL IsWindowEnabled(HWND window);
// TRUE when the window was disabled before (and for NULL). A change of the
// state is sent to the window as WM_ENABLE (wParam the new state).
BOOL EnableWindow(HWND window, BOOL enable);
BOOL IsIconic(HWND window);
BOOL IsZoomed(HWND window);
namespace Wyndle {
// Visible by its own flag and every ancestor's.
BOOL IsWindowVisible(HWND window);
// The frame becomes the rectangle (a child's in its parent's client
// space); with repaint a visible window that moved or changed size paints
// its update region at once.
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
}  // namespace Wyndle
BOOL SetForegroundWindow(HWND window);

// Hierarchy.
constexpr UINT GA_PARENT = 1;
constexpr UINT GA_ROOT = 2;
constexpr UINT GA_ROOTOWNER = 3;
HWND GetParent(HWND window);
// Answers the old parent; NULL when the move is refused.
HWND SetParent(HWND window, HWND parent);
HWND GetAncestor(HWND window, UINT flags);
// The id of the thread that made the window (the calling thread's for
// NULL), and the process id through the optional pointer; 0 for a window
// that is not live (last error ERROR_INVALID_WINDOW_HANDLE), which writes
// no process id.
DWORD GetWindowThreadProcessId(HWND window, LPDWORD processId);
// TRUE for a NULL or desktop parent, else when the window lies anywhere
// below the parent.
BOOL IsChild(HWND parent, HWND window);
// Depth first, each child before its own children; a FALSE answer ends the
// whole walk (FALSE).
BOOL EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM lParam);
// The first root of the class (a name, or an atom below 0x10000) whose
// title matches (NULL: any title; FindWindowA: also ""). A NULL class
// matches nothing.
HWND FindWindowW(LPCWSTR className, LPCWSTR title);
HWND FindWindowA(LPCSTR className, LPCSTR title);
// The enabled, visible window under the screen point (a static control's
// parent in its place); NULL when a hidden or disabled child is hit.
HWND WindowFromPoint(POINT point);
// The desktop: a root of the private desktop class covering the main
// display, which it follows.
HWND GetDesktopWindow();
namespace Wyndle {
extern HWND gDesktopWnd;
extern const WCHAR kDesktopWindowClass[];
}  // namespace Wyndle

// Coordinates (NULL: the desktop window).
BOOL GetClientRect(HWND window, RECT* rect);
BOOL GetWindowRect(HWND window, RECT* rect);
BOOL ClientToScreen(HWND window, POINT* point);
BOOL ScreenToClient(HWND window, POINT* point);
// Moves the points from one window's client space to another's (NULL: the
// screen); answers the offset, x in the low and y in the high 16 bits.
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count);
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXVSCROLL = 2;
constexpr int SM_CYHSCROLL = 3;
constexpr int SM_CYVSCROLL = 20;
constexpr int SM_CXHSCROLL = 21;
constexpr int SM_CXSMICON = 49;
constexpr int SM_CMONITORS = 80;
int xGetSystemMetrics(int index);

// Update regions and painting. BeginPaint and EndPaint are the device
// contexts' (WinDeviceContexts.h).
constexpr UINT RDW_INVALIDATE = 0x0001;
constexpr UINT RDW_INTERNALPAINT = 0x0002;
constexpr UINT RDW_ERASE = 0x0004;
constexpr UINT RDW_VALIDATE = 0x0008;
constexpr UINT RDW_ALLCHILDREN = 0x0080;
constexpr UINT RDW_UPDATENOW = 0x0100;
constexpr UINT RDW_FRAME = 0x0400;
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
BOOL ValidateRect(HWND window, const RECT* rect);
BOOL RedrawWindow(HWND window, const RECT* rect, HRGN region, UINT flags);
BOOL UpdateWindow(HWND window);
BOOL GetUpdateRect(HWND window, RECT* rect, BOOL erase);
BOOL LockWindowUpdate(HWND window);
constexpr UINT SW_SCROLLCHILDREN = 0x0001;
constexpr UINT SW_INVALIDATE = 0x0002;
constexpr UINT SW_ERASE = 0x0004;
// Moves the pixels of the area (the client rectangle when none is given,
// within the clip) by (dx, dy); the area uncovered is the update
// rectangle and keeps its pixels until it is painted. Child windows do not
// move.
int ScrollWindowEx(HWND window, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update, RECT* updateRect,
                   UINT flags);

// Window values and text.
LONG_PTR GetWindowLongA(HWND window, int index);
LONG_PTR SetWindowLongA(HWND window, int index, LONG_PTR value);
WORD GetWindowWord(HWND window, int index);
WORD SetWindowWord(HWND window, int index, WORD value);
BOOL SetWindowTextW(HWND window, LPCWSTR text);
BOOL SetWindowTextA(HWND window, LPCSTR text);
// The length of the text now in the buffer; an empty text for a window
// that is not live; nothing written for a size of 0 or no buffer.
int GetWindowTextA(HWND window, LPSTR buffer, int size);

// Properties by name (narrow text, or an atom below 0x10000).
BOOL SetPropA(HWND window, LPCSTR name, HANDLE value);
HANDLE GetPropA(HWND window, LPCSTR name);
HANDLE RemovePropA(HWND window, LPCSTR name);

// The default window and dialog procedures.
LRESULT CALLBACK DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK DefDlgProcA(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
namespace Wyndle {
// Their procedure records, made on first use.
WNDPROC DefWindowProcRecord();
WNDPROC DefDlgProcRecord();
}  // namespace Wyndle

// The dialog calls the default procedures use. EndDialog marks a running
// modal loop as ended with the result, and destroys any other dialog.
BOOL EndDialog(HWND dialog, INT_PTR result);
// The next (or previous) tab stop among the dialog's direct children
// after the control, wrapping; the control itself when there is none.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);

namespace Wyndle {

// Links between windows and the window system's windows: a root's
// window carries its HWND as the 'wynd' property 'whnd'.
WindowRef GetWindowRef(HWND window);
HWND GetWindowHandle(WindowRef window);
// Pointer-sized values by tag under the 'wynd' creator; 0 when missing.
std::uintptr_t GetWindowProperty(WindowRef window, OSType tag);
void SetWindowProperty(WindowRef window, OSType tag, std::uintptr_t value);
// The theme cursor DefWindowProcW shows over the window.
void SetWindowThemeCursor(HWND window, std::int32_t cursor);

}  // namespace Wyndle
