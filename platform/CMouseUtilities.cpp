/*
 * Moves, decouples and hides the cursor through Quartz and QuickDraw calls; mHiddenCursorMode is
 * shared by the whole program and read at each HideCursor.
 */
#include "CMouseUtilities.h"

#include "CDisplayManager.h"

std::int32_t CMouseUtilities::mHiddenCursorMode = CMouseUtilities::kHideThroughSystem;

// Both with the hot spot at row 1, column 1.
const Cursor CMouseUtilities::kCursorEmpty = {{}, {}, Point{1, 1}};
// A 2 x 2 black dot at rows 1-2, columns 1-2, in a 4 x 4 mask.
const Cursor CMouseUtilities::kCursorDot = {{0, 0x6000, 0x6000}, {0xF000, 0xF000, 0xF000, 0xF000}, Point{1, 1}};

void CMouseUtilities::SetCursorPosition(const Point& point) {
  const CGPoint global{static_cast<CGFloat>(point.h), static_cast<CGFloat>(point.v)};
  CGDirectDisplayID display = 0;
  CGDisplayCount count = 0;
  if (CGGetDisplaysWithPoint(global, 1, &display, &count) != kCGErrorSuccess || count == 0) display = 0;
  const CDisplayRef device = CDisplayManager::GetDeviceForPoint(point);
  if (!device.IsValid()) return;
  const Rect bounds = device.GetBounds();
  // Quartz expects a position relative to the display's own corner: global (1500, 300) on a
  // display whose left is 1024 and top 0 becomes (476, 300).
  CGDisplayMoveCursorToPoint(display, CGPoint{global.x - bounds.left, global.y - bounds.top});
}

void CMouseUtilities::SetAssociateMouseAndMouseCursorPosition(bool associate) {
  CGAssociateMouseAndMouseCursorPosition(associate);
}

void CMouseUtilities::HideCursor() {
  // The first two modes only exchange the cursor's shape, so setting another cursor ends them. The
  // system keeps a count of its hides, each to be balanced by a ShowCursor.
  switch (mHiddenCursorMode) {
    case kHideWithDot:
      SetCursor(&kCursorDot);
      break;
    case kHideWithEmptyCursor:
      SetCursor(&kCursorEmpty);
      break;
    case kHideThroughSystem:
      ::HideCursor();
      break;
    default:
      break;
  }
}
