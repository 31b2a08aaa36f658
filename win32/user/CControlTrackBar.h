// The system track bar: a position within a range, set by dragging its thumb and
// reported to the parent with scroll messages; the game draws it.
#pragma once

#include "WinTypes.h"

class CControlTrackBar {
 public:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};
