// How the engine link tells the game model that an engine's link has closed
// on its own: the engine reported a fatal error, or its program ended
// without being asked. The link is closed, the rest of the program and its
// games go on; the game model decides what the player does without its
// engine. The report goes to the game model's services
// (GameServices::engineLinkEnded), once for each closed link.
#pragma once

#include "pipe.h"

struct WB_ENGINEID;

struct EngineLinkEnd {
  const WB_ENGINEID* engine;  // the engine's identity (its driver record)
  PipeEndKind kind;
  const char* text;  // the fatal line ("Engine Error: ..."), or empty
  int exitStatus;    // the program's exit status (128 + a signal), -1 when unknown
};

// Hands a report to the installed game services.
void engineLinkReportEnd(const EngineLinkEnd& end);
