// The system header control: the column headers of list views. It keeps
// its items in one row, lets the user press an item, drag it to another
// place or drag an item's edge to resize it, and tells the parent with
// WM_NOTIFY. The parent draws owner-drawn items; the header draws only
// the feedback of a drag or resize.
#pragma once

#include "WinTypes.h"

class CControlHeader {
 public:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};
