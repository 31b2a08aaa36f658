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
