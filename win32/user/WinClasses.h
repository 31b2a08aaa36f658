// Window classes and window procedures as the game code registers and
// calls them. A procedure value handed out by the emulation is the address
// of a procedure record (CWindowProcedure), never the bare function; the
// CallWindowProc calls accept both and convert window text between the
// widths when caller and procedure differ.
#pragma once

#include "WinTypes.h"

using ATOM = WORD;
using WNDPROC = LRESULT(CALLBACK*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
using DLGPROC = INT_PTR(CALLBACK*)(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

struct WNDCLASSA {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
};

struct WNDCLASSEXA {
  UINT cbSize;
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
  HICON hIconSm;
};

struct WNDCLASSEXW {
  UINT cbSize;
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
  HICON hIconSm;
};

// Class styles.
constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_DBLCLKS = 0x0008;
constexpr UINT CS_OWNDC = 0x0020;
constexpr UINT CS_CLASSDC = 0x0040;
constexpr UINT CS_PARENTDC = 0x0080;
constexpr UINT CS_NOCLOSE = 0x0200;
constexpr UINT CS_SAVEBITS = 0x0800;
constexpr UINT CS_GLOBALCLASS = 0x4000;

// Class value indices; non-negative indices name the class extra bytes.
constexpr int GCL_MENUNAME = -8;
constexpr int GCL_HBRBACKGROUND = -10;
constexpr int GCL_HCURSOR = -12;
constexpr int GCL_HICON = -14;
constexpr int GCL_HMODULE = -16;
constexpr int GCL_CBWNDEXTRA = -18;
constexpr int GCL_CBCLSEXTRA = -20;
constexpr int GCL_WNDPROC = -24;
constexpr int GCL_STYLE = -26;
constexpr int GCW_ATOM = -32;
constexpr int GCL_HICONSM = -34;

// The window value index of a dialog's procedure.
constexpr int DWL_DLGPROC = 4;

// Registration answers the class atom, 0 when the class cannot be made.
// Registering a name twice makes a second class; lookups find the earlier
// one until it is unregistered.
ATOM RegisterClassA(const WNDCLASSA* windowClass);
ATOM RegisterClassExA(const WNDCLASSEXA* windowClass);
ATOM RegisterClassExW(const WNDCLASSEXW* windowClass);
// The name is text or an atom (a value below 0x10000); the instance is not
// compared. FALSE for an unknown class.
BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance);
// Fill the record of the class with that name or atom; FALSE when none
// is registered. A NULL instance stands for the application's module.
BOOL GetClassInfoExA(HINSTANCE instance, LPCSTR className, WNDCLASSEXA* windowClass);
BOOL GetClassInfoA(HINSTANCE instance, LPCSTR className, WNDCLASSA* windowClass);

// The name of the window's class in the default text encoding: at most
// size - 1 characters and a terminator; the characters copied. A size of
// 0 or less, or a window that is not live, writes nothing and answers 0.
int GetClassNameA(HWND window, LPSTR buffer, int size);
// The class values of the window's class, pointer-sized (the procedure
// value is a procedure record); 0 for an index never set or a window that
// is not live. Setting answers the old value.
ULONG_PTR GetClassLongA(HWND window, int index);
ULONG_PTR SetClassLongA(HWND window, int index, LONG_PTR value);

// Call a procedure value (a record or a bare procedure) as an ANSI (A) or
// Unicode (W) caller; NULL answers 0.
LRESULT CallWindowProcA(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProcW(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
