// "CGUITabWnd": the toolkit's tab control. A row of tabs along the top,
// each a pre-rendered image made from the skin's tab background with its
// caption (or an image-list icon) drawn in, over a framed page area tiled
// with the same background. Driven with the Win32 tab-control messages
// and notifying the parent of a selection change with WM_NOTIFY.
#pragma once

#include <cstdint>
#include <vector>

#include "Win32.h"
#include "WinGDIObjects.h"

// The tab-control messages the control answers.
constexpr UINT TCM_FIRST = 0x1300;
constexpr UINT TCM_GETIMAGELIST = TCM_FIRST + 2;
constexpr UINT TCM_SETIMAGELIST = TCM_FIRST + 3;
constexpr UINT TCM_INSERTITEMA = TCM_FIRST + 7;
constexpr UINT TCM_GETCURSEL = TCM_FIRST + 11;
constexpr UINT TCM_SETCURSEL = TCM_FIRST + 12;
constexpr UINT TCM_ADJUSTRECT = TCM_FIRST + 40;
constexpr UINT TCM_REMOVEIMAGE = TCM_FIRST + 42;
// Its notifications, codes of WM_NOTIFY.
constexpr UINT TCN_SELCHANGE = static_cast<UINT>(-551);
constexpr UINT TCN_SELCHANGING = static_cast<UINT>(-552);
// TCITEMA mask bits.
constexpr UINT TCIF_TEXT = 0x1;
constexpr UINT TCIF_IMAGE = 0x2;
// Private messages: set the page background (lParam an image, 0 for the
// skin's); enable (lParam non-zero) or disable the tab wParam.
constexpr UINT kTabSetBackground = 0x8600;
constexpr UINT kTabEnableItem = 0x8691;
// The page's inset from the control's sides, and a tab's padding around
// its caption or icon.
constexpr int kTabPageMargin = 8;
constexpr int kTabPadding = 12;

struct TCITEMA {
  UINT mask;
  DWORD dwState;
  DWORD dwStateMask;
  LPSTR pszText;
  int cchTextMax;
  int iImage;
  LPARAM lParam;
};

struct _TABITEM {
  std::int32_t insertionIndex;
  BITMAPINFOHEADER* selectedImage;
  BITMAPINFOHEADER* normalImage;
  BITMAPINFOHEADER* disabledImage;
  TCITEMA item;  // pszText is the caller's, read only while inserting
  RECT rect;     // client coordinates
  std::int32_t disabled;
};

struct _TABINFO {
  HWND window;
  std::int32_t inserting;
  std::vector<_TABITEM> tabs;
  std::int32_t current;
  std::int32_t pageMargin;
  HIMAGELIST imageList;  // not owned
  BITMAPINFOHEADER* pageBackground;  // the skin's unless set: not owned
};

ATOM RegisterTabWnd(HINSTANCE instance);
LRESULT CALLBACK TabWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Renders the caption centred into the tab image with the colours; 1, or 0
// when it cannot be rendered (an empty caption, one larger than the image).
int addTabCaption(HWND window, const char* text, BITMAPINFOHEADER* image, COLORREF colour, COLORREF secondColour);
// The tab's rectangle in client coordinates; false for an index out of
// range.
bool tabItemRect(HWND window, int index, RECT* rect);
