// Discarding queued events by classic event mask.
#include <vector>

#include "Events.h"

// Translates a classic event mask into Carbon event types through a table and flushes those from
// the main event queue; mask bits without a table entry are ignored.
void FlushEvents(std::uint16_t eventMask, std::uint16_t) {
  struct Kind {
    std::uint16_t mask;
    EventTypeSpec type;
  };
  static constexpr Kind kKinds[] = {
      {mDownMask, {kEventClassMouse, kEventMouseDown}},    {mUpMask, {kEventClassMouse, kEventMouseUp}},
      {keyDownMask, {kEventClassKeyboard, kEventRawKeyDown}}, {keyUpMask, {kEventClassKeyboard, kEventRawKeyUp}},
      {autoKeyMask, {kEventClassKeyboard, kEventRawKeyRepeat}},
  };
  std::vector<EventTypeSpec> types;
  for (const Kind& kind : kKinds) {
    if ((eventMask & kind.mask) != 0) types.push_back(kind.type);
  }
  // A mask without a listed bit, such as 0, leaves the queue alone.
  if (types.empty()) return;
  FlushEventsMatchingListFromQueue(GetMainEventQueue(), static_cast<std::uint32_t>(types.size()), types.data());
}
