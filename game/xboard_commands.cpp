/*
 * Turns calls on a WB_ENGINE into lines of the xboard protocol and hands them to wbSendCommand,
 * which logs each line and writes it to the engine's pipe. The driver's forced field is set by
 * "force" and cleared by "new", "go" and "?", and it decides whether wbWakeUp sends anything;
 * analysing follows wbAnalMode. Both are stored before the send, so they hold what was asked for
 * even when the write fails.
 */
#include <cstdio>
#include <string>

#include "xboard_internal.h"

namespace {

// The result is cut to kWbWordSize - 1 characters, which suits commands made of a few numbers;
// wbSetBoard joins its position as a std::string instead, so that is not cut here.
std::string Format(const char* format, auto... values) {
  char text[kWbWordSize];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

// The clock an engine calls its own: its side's, and for an engine of
// neither side the clock of the colour to move.
bool OwnClockIsBlack(const WB_ENGINE& engine, std::int32_t colour) {
  if (engine.identity.side == kWbSideWhite) return false;
  if (engine.identity.side == kWbSideBlack) return true;
  return colour != 0;
}

}  // namespace

int wbNewGame(WB_ENGINE* engine) {
  if (engine != nullptr) engine->forced = 0;
  return wbSendCommand(engine, "new");
}

int wbAcceptMoves(WB_ENGINE* engine) {
  if (engine != nullptr) engine->forced = 1;
  return wbSendCommand(engine, "force");
}

int wbWakeUp(WB_ENGINE* engine, std::int32_t whiteTime, std::int32_t blackTime, std::int32_t colour,
             std::int32_t sendTimes) {
  if (engine == nullptr) return kCFMessagePortIsInvalid;
  // An engine that is not in force mode gets no line and the call returns 0, so wbAcceptMoves has
  // to come first.
  if (engine->forced == 0) return 0;
  if (colour == 0) wbSendCommand(engine, "white");
  if (colour == 1) wbSendCommand(engine, "black");
  if (sendTimes != 0) {
    // With whiteTime 300 and blackTime 200, a black engine gets "time 200" and "otim 300", both
    // ahead of the "go" that starts its search.
    const bool black = OwnClockIsBlack(*engine, colour);
    wbTimeSet(engine, black ? blackTime : whiteTime, black ? whiteTime : blackTime);
  }
  engine->forced = 0;
  return wbSendCommand(engine, "go");
}

int wbMoveNow(WB_ENGINE* engine) {
  if (engine != nullptr) engine->forced = 0;
  return wbSendCommand(engine, "?");
}

int wbAddMove(WB_ENGINE* engine, const WB_MOVE* move) {
  char text[kWbMoveTextSize];
  // A null move makes wbMoveToString return null, so no line is sent for it.
  if (engine == nullptr || wbMoveToString(text, move) == nullptr) return kCFMessagePortIsInvalid;
  return wbSendCommand(engine, text);
}

int wbUndoMove(WB_ENGINE* engine) { return wbSendCommand(engine, "undo"); }

int wbOfferDraw(WB_ENGINE* engine) { return wbSendCommand(engine, "draw"); }

int wbSetBoard(WB_ENGINE* engine, const char* position) {
  if (position == nullptr) return kCFMessagePortIsInvalid;
  return wbSendCommand(engine, std::string("setboard ") + position);
}

int wbTimeSet(WB_ENGINE* engine, std::int32_t ownTime, std::int32_t opponentTime) {
  wbSendCommand(engine, Format("time %d", ownTime));
  return wbSendCommand(engine, Format("otim %d", opponentTime));
}

// "level 40 5 0", or with seconds that are no whole minutes "level 40 1:30 0";
// a second period (whole minutes only) adds " 0 <minutes> 0".
int wbChangeLevel(WB_ENGINE* engine, std::int32_t moves, std::int32_t seconds, std::int32_t increment,
                  std::int32_t secondPeriodSeconds) {
  const std::int32_t minutes = seconds / 60;
  if (seconds % 60 != 0) return wbSendCommand(engine, Format("level %d %d:%d %d", moves, minutes, seconds % 60, increment));
  std::string line = Format("level %d %d %d", moves, minutes, increment);
  // For 40 moves, 300 seconds, no increment and a second period of 1800 seconds the line becomes
  // "level 40 5 0 0 30 0".
  if (secondPeriodSeconds != 0) line += Format(" %d %d %d", 0, secondPeriodSeconds / 60, 0);
  return wbSendCommand(engine, line);
}

int wbPosting(WB_ENGINE* engine, int on) { return wbSendCommand(engine, on != 0 ? "post" : "nopost"); }

int wbPondering(WB_ENGINE* engine, int on) { return wbSendCommand(engine, on != 0 ? "hard" : "easy"); }

int wbAnalMode(WB_ENGINE* engine, int on, int depth) {
  if (engine == nullptr) return kCFMessagePortIsInvalid;
  engine->analysing = on;
  if (on == 0) return wbSendCommand(engine, "exit");
  // A depth of 1 or less sends the bare "analyze", without a limit.
  if (depth > 1) return wbSendCommand(engine, Format("analyze %d", depth));
  return wbSendCommand(engine, "analyze");
}

int wbPeriodicUpdate(WB_ENGINE* engine) { return wbSendCommand(engine, "."); }

int wbSendString(WB_ENGINE* engine, const char* text) {
  if (text == nullptr) return kCFMessagePortIsInvalid;
  return wbSendCommand(engine, text);
}
