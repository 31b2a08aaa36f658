/*
 * Routes the online client's results, boxes and questions through one installed sink, and falls
 * back to the game's message boxes when the sink does not take a box or question.
 */
#include "online_events.h"

#include <cstdio>

#include "message_boxes.h"
#include "win32_helpers.h"

namespace {

OnlineEventSink gQuietSink;
// Never null, so qvlEvents can always return a reference; null in qvlSetEventSink means the quiet
// sink.
OnlineEventSink* gSink = &gQuietSink;

}  // namespace

OnlineEventSink& qvlEvents() { return *gSink; }

void qvlSetEventSink(OnlineEventSink* sink) { gSink = sink != nullptr ? sink : &gQuietSink; }

void qvlShowModalBox(UINT stringId, const char* text, UINT flags) {
  if (!qvlEvents().Box(stringId, text, true)) QVMessageBox(text, flags);
}

void qvlShowModelessBox(UINT stringId, const char* text, int seconds) {
  if (!qvlEvents().Box(stringId, text, false)) QVOModelessMessageBoxTimeout(text, 0, nullptr, nullptr, seconds);
}

int qvlAskYesNo(UINT stringId, const char* text) {
  const int answer = qvlEvents().Question(stringId, text);
  if (answer != 0) return answer;
  return QVMessageBox(text, MB_YESNO | MB_ICONQUESTION) == IDYES ? IDYES : IDNO;
}

const char* qvlString(UINT id) {
  static char text[kStringResourceBufferSize];
  const char* loaded = getStringResource(id);
  if (loaded != nullptr && loaded[0] != '\0') {
    std::snprintf(text, sizeof text, "%s", loaded);
  } else {
    // A missing or empty resource 706 gives "#706".
    std::snprintf(text, sizeof text, "#%u", id);
  }
  return text;
}
