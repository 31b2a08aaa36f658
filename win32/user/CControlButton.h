// The system button: push buttons, check boxes, radio buttons and group
// boxes. It keeps their state and sends BN_CLICKED; the game draws them.
#pragma once

#include "WinTypes.h"

class CControlButton {
 public:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};
