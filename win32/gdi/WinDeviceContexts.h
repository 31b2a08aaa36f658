// The Win32 calls that make, release and configure device contexts, and
// the printing calls, in the 64-bit Windows layout. A handle that names no
// live device context (or window) gives FALSE, NULL or 0 and changes
// nothing.
#pragma once

#include "WinGDI.h"
#include "WinTypes.h"

// GetDCEx flags.
constexpr DWORD DCX_WINDOW = 0x00000001;
constexpr DWORD DCX_CACHE = 0x00000002;
constexpr DWORD DCX_CLIPCHILDREN = 0x00000008;
constexpr DWORD DCX_CLIPSIBLINGS = 0x00000010;
constexpr DWORD DCX_PARENTCLIP = 0x00000020;

// GetDeviceCaps indices.
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int NUMBRUSHES = 16;
constexpr int NUMPENS = 18;
constexpr int NUMMARKERS = 20;
constexpr int NUMFONTS = 22;
constexpr int NUMCOLORS = 24;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
constexpr int SIZEPALETTE = 104;

// Mapping modes (stored, never applied: every mode draws in pixels).
constexpr int MM_TEXT = 1;
constexpr int MM_ANISOTROPIC = 8;
// Background modes.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// The one layout SetLayout acts on: the print scale goes to 100 %.
constexpr DWORD kLayoutPrintAtFullScale = 0x10000100;

constexpr int CCHDEVICENAME = 32;
constexpr int CCHFORMNAME = 32;

// A device's mode, with characters of the wide or narrow calls; only the
// printer members of the middle union are named.
template <typename Character>
struct DeviceModeRecord {
  Character dmDeviceName[CCHDEVICENAME];
  WORD dmSpecVersion;
  WORD dmDriverVersion;
  WORD dmSize;
  WORD dmDriverExtra;
  DWORD dmFields;
  short dmOrientation;
  short dmPaperSize;
  short dmPaperLength;
  short dmPaperWidth;
  short dmScale;
  short dmCopies;
  short dmDefaultSource;
  short dmPrintQuality;
  short dmColor;
  short dmDuplex;
  short dmYResolution;
  short dmTTOption;
  short dmCollate;
  Character dmFormName[CCHFORMNAME];
  WORD dmLogPixels;
  DWORD dmBitsPerPel;
  DWORD dmPelsWidth;
  DWORD dmPelsHeight;
  DWORD dmDisplayFlags;
  DWORD dmDisplayFrequency;
  DWORD dmICMMethod;
  DWORD dmICMIntent;
  DWORD dmMediaType;
  DWORD dmDitherType;
  DWORD dmReserved1;
  DWORD dmReserved2;
  DWORD dmPanningWidth;
  DWORD dmPanningHeight;
};
struct DEVMODEW : DeviceModeRecord<WCHAR> {};
struct DEVMODEA : DeviceModeRecord<BYTE> {};
static_assert(sizeof(DEVMODEW) == 220);
static_assert(sizeof(DEVMODEA) == 156);
constexpr short DMORIENT_PORTRAIT = 1;
constexpr short DMORIENT_LANDSCAPE = 2;

struct DOCINFOA {
  int cbSize;
  LPCSTR lpszDocName;
  LPCSTR lpszOutput;
  LPCSTR lpszDatatype;
  DWORD fwType;
};
static_assert(sizeof(DOCINFOA) == 40);

struct PRINTDLGA {
  DWORD lStructSize;
  HWND hwndOwner;
  HGLOBAL hDevMode;
  HGLOBAL hDevNames;
  HDC hDC;
  DWORD Flags;
  WORD nFromPage;
  WORD nToPage;
  WORD nMinPage;
  WORD nMaxPage;
  WORD nCopies;
  HINSTANCE hInstance;
  LPARAM lCustData;
  void* lpfnPrintHook;
  void* lpfnSetupHook;
  LPCSTR lpPrintTemplateName;
  LPCSTR lpSetupTemplateName;
  HGLOBAL hPrintTemplate;
  HGLOBAL hSetupTemplate;
};
static_assert(sizeof(PRINTDLGA) == 120);
// The Flags value that asks PrintDlgA for the page setup dialog (any other
// value shows the print dialog).
constexpr DWORD kPrintDialogPageSetupFlags = 0x100;

// "DISPLAY": a DC of the screen device; "PRINTER": a DC of the print
// session's pages (a DEVMODE orientation of 1 or 2 sets portrait or
// landscape); any other driver, null included: a memory DC. The device
// and output are not used.
HDC CreateDCW(LPCWSTR driver, LPCWSTR device, LPCWSTR output, const DEVMODEW* mode);
HDC CreateDCA(LPCSTR driver, LPCSTR device, LPCSTR output, const DEVMODEA* mode);
HDC CreateCompatibleDC(HDC dc);
// A DC of the window clipped to its visible region (DCX_WINDOW: its whole
// frame, a child's cut to its parent's visible client area; DCX_PARENTCLIP:
// its parent's visible region), further cut to the
// region when one is given (a handle other than 0 and 1); a class with
// CS_OWNDC hands out the window's own DC each time. A null window gives a
// memory DC; a window that is not live gives NULL.
HDC GetDCEx(HWND window, HRGN clip, DWORD flags);
HDC GetDC(HWND window);
HDC GetWindowDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
BOOL DeleteDC(HDC dc);
HWND WindowFromDC(HDC dc);
// 1 (0 for a DC that is not live).
int SaveDC(HDC dc);
BOOL RestoreDC(HDC dc, int level);
int GetDeviceCaps(HDC dc, int index);
BOOL GetWindowOrgEx(HDC dc, POINT* origin);
BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* oldOrigin);
// Each answers the previous value (0 for a DC that is not live).
int SetMapMode(HDC dc, int mode);
COLORREF SetBkColor(HDC dc, COLORREF colour);
int SetBkMode(HDC dc, int mode);
COLORREF SetTextColor(HDC dc, COLORREF colour);
UINT SetTextAlign(HDC dc, UINT align);
BOOL MoveToEx(HDC dc, int x, int y, POINT* oldPosition);

// The print session's document and pages: 1 on success, else 0.
int StartDocA(HDC dc, const DOCINFOA* info);
int EndDoc(HDC dc);
int StartPage(HDC dc);
int EndPage(HDC dc);
// The page setup or print dialog: 1 when accepted, else 0 (also for null).
BOOL PrintDlgA(PRINTDLGA* dialog);
// 0 for kLayoutPrintAtFullScale, which sets the print scale to 100 %; any
// other layout does nothing and answers -1.
DWORD SetLayout(HDC dc, DWORD layout);

struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
};
static_assert(sizeof(PAINTSTRUCT) == 72);

// A DC of the window clipped to its update region (nothing when it is
// hidden), which is then emptied; WM_ERASEBKGND is sent with the DC and
// fErase tells whether it erased nothing. NULL when no DC can be had.
HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
// Releases the painting DC; TRUE.
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);
