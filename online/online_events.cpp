#include "online_events.h"

#include <cstdio>

#include "win32_helpers.h"

namespace {

OnlineEventSink gQuietSink;
OnlineEventSink* gSink = &gQuietSink;

}  // namespace

OnlineEventSink& qvlEvents() { return *gSink; }

void qvlSetEventSink(OnlineEventSink* sink) { gSink = sink != nullptr ? sink : &gQuietSink; }

// The game's message boxes join here once they are built; until then the
// sink is told, which is what the tools and tests read.
void qvlShowModalBox(UINT stringId, const char* text, UINT) { qvlEvents().Box(stringId, text, true); }

void qvlShowModelessBox(UINT stringId, const char* text, int) { qvlEvents().Box(stringId, text, false); }

const char* qvlString(UINT id) {
  static char text[kStringResourceBufferSize];
  const char* loaded = getStringResource(id);
  if (loaded != nullptr && loaded[0] != '\0') {
    std::snprintf(text, sizeof text, "%s", loaded);
  } else {
    std::snprintf(text, sizeof text, "#%u", id);
  }
  return text;
}
