// The tab control's messages, notifications and item record, for the
// windows that fill a tab control with pages (the control itself is in
// tab_control.h).
#pragma once

#include "WinTypes.h"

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

struct TCITEMA {
  UINT mask;
  DWORD dwState;
  DWORD dwStateMask;
  LPSTR pszText;
  int cchTextMax;
  int iImage;
  LPARAM lParam;
};
