#include "engine_link_events.h"

namespace {

EngineLinkEventSink gSink = nullptr;
void* gSinkContext = nullptr;

}  // namespace

void engineLinkSetEventSink(EngineLinkEventSink sink, void* context) {
  gSink = sink;
  gSinkContext = context;
}

void engineLinkReportEnd(const EngineLinkEnd& end) {
  if (gSink != nullptr) gSink(end, gSinkContext);
}
