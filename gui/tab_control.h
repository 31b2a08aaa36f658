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
#include "tab_messages.h"

// The page's inset from the control's sides, and a tab's padding around
// its caption or icon.
constexpr int kTabPageMargin = 8;
constexpr int kTabPadding = 12;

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
