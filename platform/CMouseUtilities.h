// Moving the cursor, coupling or decoupling mouse and cursor, and hiding
// the cursor in one of three ways.
#pragma once

#include <cstdint>

#include "Displays.h"

class CMouseUtilities {
 public:
  // Moves the cursor to a point in global QuickDraw coordinates, on the
  // display that holds it; nothing when no display does.
  static void SetCursorPosition(const Point& point);
  // False lets the mouse move without moving the cursor.
  static void SetAssociateMouseAndMouseCursorPosition(bool associate);
  // Mode 0 shows a dot, mode 1 an empty cursor, mode 2 hides the cursor
  // through the system; any other mode does nothing.
  static void HideCursor();

  enum : std::int32_t { kHideWithDot = 0, kHideWithEmptyCursor = 1, kHideThroughSystem = 2 };
  static std::int32_t mHiddenCursorMode;
  static const Cursor kCursorEmpty;
  static const Cursor kCursorDot;
};
