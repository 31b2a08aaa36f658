// Window styles, window value indices and the z-order handles of the
// Win32 window calls.
#pragma once

#include "WinTypes.h"

constexpr LONG WS_OVERLAPPED = 0x00000000;
constexpr LONG WS_MAXIMIZEBOX = 0x00010000;
constexpr LONG WS_MINIMIZEBOX = 0x00020000;
constexpr LONG WS_THICKFRAME = 0x00040000;
constexpr LONG WS_SYSMENU = 0x00080000;
constexpr LONG WS_CAPTION = 0x00C00000;
constexpr LONG WS_DISABLED = 0x08000000;
constexpr LONG WS_CLIPCHILDREN = 0x02000000;
constexpr LONG WS_CLIPSIBLINGS = 0x04000000;
constexpr LONG WS_VISIBLE = 0x10000000;
constexpr LONG WS_CHILD = 0x40000000;
constexpr LONG WS_EX_TOPMOST = 0x00000008;
constexpr LONG WS_EX_TRANSPARENT = 0x00000020;
constexpr LONG WS_EX_WINDOWEDGE = 0x00000100;
constexpr LONG WS_POPUP = static_cast<LONG>(0x80000000u);

// What a WM_NCCALCSIZE answer asks of the window manager.
constexpr LRESULT WVR_HREDRAW = 0x0100;
constexpr LRESULT WVR_VREDRAW = 0x0200;
constexpr LRESULT WVR_REDRAW = WVR_HREDRAW | WVR_VREDRAW;
constexpr LRESULT WVR_VALIDRECTS = 0x0400;

// Window value indices; the private ones below -1000 are the emulation's
// own.
constexpr int GWL_WNDPROC = -4;
constexpr int GWL_HINSTANCE = -6;
constexpr int GWL_HWNDPARENT = -8;
constexpr int GWL_ID = -12;
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr int GWL_USERDATA = -21;
constexpr int GWLX_MODALLOOP = -1001;
constexpr int GWLX_MODALENDED = -1002;
constexpr int GWLX_MODALRESULT = -1003;
constexpr int GWLX_DEFID = -1004;
constexpr int GWLX_HASDEFID = -1005;
// Non-zero: hit tests pass through the window to what lies below.
constexpr int GWLX_HITTRANSPARENT = -1006;

// Where SetWindowPos puts a window in the z-order.
inline const HWND HWND_TOP = reinterpret_cast<HWND>(0);
inline const HWND HWND_BOTTOM = reinterpret_cast<HWND>(1);
inline const HWND HWND_TOPMOST = reinterpret_cast<HWND>(-1);
inline const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(-2);

// A window's place and size as the position messages carry them.
struct WINDOWPOS {
  HWND hwnd;
  HWND hwndInsertAfter;
  int x;
  int y;
  int cx;
  int cy;
  UINT flags;
};

constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_FRAMECHANGED = 0x0020;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;
constexpr UINT SWP_NOOWNERZORDER = 0x0200;
constexpr UINT SWP_NOSENDCHANGING = 0x0400;
constexpr UINT SWP_NOCOPYBITS = 0x0100;

// ShowWindow commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWMINNOACTIVE = 7;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;
constexpr int SW_SHOWDEFAULT = 10;
constexpr int SW_FORCEMINIMIZE = 11;

// The place and size a window is created with: a default of the system.
constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000);

// What CreateWindowEx hands to WM_NCCREATE and WM_CREATE, with the names
// of the narrow or wide calls.
template <typename Text>
struct CreateStructRecord {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  Text lpszName;
  Text lpszClass;
  DWORD dwExStyle;
};
struct CREATESTRUCTA : CreateStructRecord<LPCSTR> {};
struct CREATESTRUCTW : CreateStructRecord<LPCWSTR> {};
static_assert(sizeof(CREATESTRUCTA) == 80);
static_assert(sizeof(CREATESTRUCTW) == 80);

// Showing, placing and ordering (the positions of a child are in its
// parent's client space). FALSE for a window that is not live.
namespace Wyndle {
BOOL ShowWindow(HWND window, int command);
}  // namespace Wyndle
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL BringWindowToTop(HWND window);
// Deferred positions: requests gathered by DeferWindowPos and applied by
// EndDeferWindowPos in their order (the count is a hint).
HDWP BeginDeferWindowPos(int count);
HDWP DeferWindowPos(HDWP positions, HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL EndDeferWindowPos(HDWP positions);
// The root of the active window of the window system (NULL for none).
HWND GetActiveWindow();
// Brings the window to the top; answers the window that was active.
HWND SetActiveWindow(HWND window);
// Focus and capture through the window manager; each answers the window
// that had it.
HWND GetFocus();
HWND SetFocus(HWND window);
HWND GetCapture();
HWND SetCapture(HWND window);
BOOL ReleaseCapture();
