// How the engine link tells the game model that an engine's link has closed
// on its own: the engine reported a fatal error, or its program ended
// without being asked. The link is closed, the rest of the program and its
// games go on; the game model decides what the player does without its
// engine. One sink serves every engine; each closed link is reported once.
#pragma once

#include "pipe.h"

struct WB_ENGINEID;

struct EngineLinkEnd {
  const WB_ENGINEID* engine;  // the engine's identity (its driver record)
  PipeEndKind kind;
  const char* text;  // the fatal line ("Engine Error: ..."), or empty
  int exitStatus;    // the program's exit status (128 + a signal), -1 when unknown
};

// The sink may destroy the engine's driver (wbDestroy) during the call.
using EngineLinkEventSink = void (*)(const EngineLinkEnd& end, void* context);

// Installs the game model's sink; null removes it.
void engineLinkSetEventSink(EngineLinkEventSink sink, void* context);
// Hands a report to the sink; nothing when none is installed.
void engineLinkReportEnd(const EngineLinkEnd& end);
