/*
 * Finds a text by scanning a small constant table, whose entries need no order.
 */
#include "engine_link_strings.h"

namespace {

struct IdText {
  int id;
  const char* text;
};

// Ids must stay unique: the first match wins, hiding a later duplicate.
constexpr IdText kTexts[] = {
    {kStringUnreadableMove, "unreadable move"},
    {kStringEngineNotStarted, "The chess engine could not be started."},
    {kStringMonitorLogOpened, "Log opened"},
    {kStringMonitorLogClosed, "Log closed"},
    // The link's error codes 0 to -7, -9998 and -9999 (pipeErrorMsg).
    {10160, "No error."},
    {10161, "The engine link failed."},
    {10162, "The chess engine program could not be started."},
    {10163, "The engine link could not open its message port."},
    {10164, "The engine link failed."},
    {10165, "There is not enough memory to start the chess engine."},
    {10166, "The chess engine program ended while starting."},
    {10167, "The chess engine did not answer in time."},
    {10168, "The engine link failed."},
    {10169, "The engine link failed."},
};

}  // namespace

// The result is a string literal, valid for the whole run; callers must not free it.
const char* engineLinkString(int id) {
  for (const IdText& entry : kTexts) {
    if (entry.id == id) return entry.text;
  }
  // Not null, since dbgwin_text.cpp passes the result straight to a %s.
  return "";
}
