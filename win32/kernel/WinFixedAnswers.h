// Win32 window, drawing, text and printing calls that have no meaning in
// this program: each answers a fixed result and does nothing else. The
// printer calls describe one printer, "PRINTER" on "PORT" with the driver
// "DRIVER", so that the print code finds one present.
#pragma once

#include "WinKernel.h"

struct SCROLLINFO {
  UINT cbSize;
  UINT fMask;
  int nMin;
  int nMax;
  UINT nPage;
  int nPos;
  int nTrackPos;
};
using LPSCROLLINFO = SCROLLINFO*;

struct WINDOWPLACEMENT {
  UINT length;
  UINT flags;
  UINT showCmd;
  POINT ptMinPosition;
  POINT ptMaxPosition;
  RECT rcNormalPosition;
};

using WNDENUMPROC = BOOL(CALLBACK*)(HWND window, LPARAM parameter);

struct DEVMODEA;
struct PRINTER_DEFAULTSA;

// One printer's description. Only the printer, port and driver names are
// filled; they point at constant texts that the caller must not change.
struct PRINTER_INFO_2A {
  LPSTR pServerName;
  LPSTR pPrinterName;
  LPSTR pShareName;
  LPSTR pPortName;
  LPSTR pDriverName;
  LPSTR pComment;
  LPSTR pLocation;
  DEVMODEA* pDevMode;
  LPSTR pSepFile;
  LPSTR pPrintProcessor;
  LPSTR pDatatype;
  LPSTR pParameters;
  void* pSecurityDescriptor;
  DWORD Attributes;
  DWORD Priority;
  DWORD DefaultPriority;
  DWORD StartTime;
  DWORD UntilTime;
  DWORD Status;
  DWORD cJobs;
  DWORD AveragePPM;
};

// 0, nothing filled, moved, scrolled, enumerated or measured.
BOOL GetScrollInfo(HWND window, int bar, LPSCROLLINFO info);
BOOL OpenIcon(HWND window);
BOOL CloseWindow(HWND window);
BOOL EnumWindows(WNDENUMPROC callback, LPARAM parameter);
BOOL GetWindowPlacement(HWND window, WINDOWPLACEMENT* placement);
BOOL SetWindowPlacement(HWND window, const WINDOWPLACEMENT* placement);
int GetWindowTextLengthA(HWND window);
UINT GetSystemDirectoryA(LPSTR buffer, UINT size);
BOOL SetBrushOrgEx(HDC dc, int x, int y, LPPOINT previous);
BOOL ScrollDC(HDC dc, int dx, int dy, LPCRECT scroll, LPCRECT clip, HRGN update, LPRECT updateRect);
BOOL ScrollWindow(HWND window, int dx, int dy, LPCRECT scroll, LPCRECT clip);
int AbortDoc(HDC dc);
int Escape(HDC dc, int escape, int count, LPCSTR input, LPVOID output);
int GetClipBox(HDC dc, LPRECT rectangle);
BOOL ClosePrinter(HANDLE printer);
LONG DocumentPropertiesA(HWND window, HANDLE printer, LPSTR deviceName, DEVMODEA* output, DEVMODEA* input,
                         DWORD mode);

// The next character of single-byte text: text + 1, or text itself at its
// terminating NUL.
LPSTR CharNextA(LPCSTR text);
// The printer in the Windows "device" form, "PRINTER,DRIVER,OUTPUT", cut to
// the size; 1, or 0 when nothing could be written.
DWORD GetProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size);
// TRUE; the printer handle is not written.
BOOL OpenPrinterA(LPSTR name, LPHANDLE printer, PRINTER_DEFAULTSA* defaults);
// Without a buffer: no printer and the bytes one record needs, TRUE. With
// one: the printer in its first record and a count of 1, TRUE; FALSE with
// ERROR_INSUFFICIENT_BUFFER (and the bytes needed) when it is too small.
BOOL EnumPrintersA(DWORD flags, LPSTR name, DWORD level, LPBYTE buffer, DWORD bufferSize, LPDWORD bytesNeeded,
                   LPDWORD returned);
