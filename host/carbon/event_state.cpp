// The mouse position and the caret blink time the Event Manager reports.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "Events.h"
#include "event_internal.h"

namespace {

constexpr std::uint32_t kCaretBlinkTicks = 32;  // a little over half a second

Point& GlobalMouse() {
  static Point location{};
  return location;
}

// A coordinate as QuickDraw's 16 bits hold it: truncated, and kept in range.
SInt16 QuickDrawCoordinate(CGFloat value) {
  constexpr CGFloat kLowest = std::numeric_limits<SInt16>::min();
  constexpr CGFloat kHighest = std::numeric_limits<SInt16>::max();
  if (!(value == value)) return 0;  // NaN
  return static_cast<SInt16>(std::clamp(value, kLowest, kHighest));
}

}  // namespace

void carbonhost::NoteGlobalMouse(CGPoint location) {
  GlobalMouse() = Point{QuickDrawCoordinate(location.y), QuickDrawCoordinate(location.x)};
}

void GetGlobalMouse(Point* globalMouse) {
  if (globalMouse != nullptr) *globalMouse = GlobalMouse();
}

std::uint32_t GetCaretTime() { return kCaretBlinkTicks; }
