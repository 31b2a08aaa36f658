// game_tool engine: starts an engine through the engine link, lets it think
// on a position for about the given time, prints every record the link
// reads from its lines and keeps the traffic in an engine monitor's text
// (and its log file).
//
//   game_tool engine [--engine PATH] [--fen FEN] [--seconds S] [--log FILE]
//
// Prints "thinking ...", "stat ...", "text ..." lines as they come and ends
// with "move <move>"; exit status 0 then, 1 when the engine fails or gives
// no move in time, 2 for bad arguments.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "CFRunLoop.h"
#include "dbgwin_text.h"
#include "engine_link_events.h"
#include "game_services.h"
#include "game_tool.h"
#include "move_text_reading.h"
#include "xboard.h"

namespace {

constexpr int kMaxSeconds = 3600;
// Beyond the thinking time, how long the engine may take to answer.
constexpr double kAnswerMargin = 30;
constexpr double kStatInterval = 1.0;  // a statistics request every second

struct Options {
  const char* engine = nullptr;
  std::string fen;
  int seconds = 1;
  const char* log = nullptr;
};

struct Session {
  tag_DBGWINDATA* monitor = nullptr;
  WB_ENGINE* engine = nullptr;
  bool moved = false;
  bool failed = false;
};

Session* gSession = nullptr;  // the engine callback's receiver

bool ParseSeconds(const char* text, int& seconds) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || value < 1 || value > kMaxSeconds) return false;
  seconds = static_cast<int>(value);
  return true;
}

// False, with a message, for unknown or incomplete options.
bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 0; i < argc; ++i) {
    const std::string name = argv[i];
    if (i + 1 >= argc) {
      std::fprintf(stderr, "game_tool engine: %s needs a value\n", name.c_str());
      return false;
    }
    const char* value = argv[++i];
    if (name == "--engine") {
      options.engine = value;
    } else if (name == "--fen") {
      options.fen = value;
    } else if (name == "--log") {
      options.log = value;
    } else if (name == "--seconds") {
      if (!ParseSeconds(value, options.seconds)) {
        std::fprintf(stderr, "game_tool engine: --seconds takes a whole number from 1 to %d\n", kMaxSeconds);
        return false;
      }
    } else {
      std::fprintf(stderr, "game_tool engine: unknown option %s\n", name.c_str());
      return false;
    }
  }
  return true;
}

// The side to move of the position: 0 white, 1 black; -1 for a FEN text
// the chess library refuses.
int SideToMove(const std::string& fen) {
  if (fen.empty()) return 0;
  if (fen.size() > kForsytheTextLimit) return -1;
  Board88Type board{};
  std::uint8_t side = 0;
  int moveNumber = 1;
  if (eForsytheToBoard(fen.c_str(), board, side, moveNumber) != kForsytheOk) return -1;
  return side == 0x20 ? 1 : 0;
}

void StopLoop() { CFRunLoopStop(CFRunLoopGetCurrent()); }

void PrintRecord(const WB_MOVE* move, const WB_THINKING* thinking, const WB_STAT* stat, const char* text) {
  if (move != nullptr) {
    char coordinates[kWbMoveTextSize];
    std::printf("move %s\n", wbMoveToString(coordinates, move));
  } else if (thinking != nullptr) {
    std::printf("thinking ply=%d score=%d time=%d nodes=%u pv=%s\n", thinking->ply, thinking->score, thinking->time,
                thinking->nodes, thinking->variation);
  } else if (stat != nullptr) {
    std::printf("stat time=%d nodes=%u ply=%d left=%d/%d move=%s\n", stat->time, stat->nodes, stat->ply,
                stat->movesLeft, stat->totalMoves, stat->currentMove);
  } else {
    std::printf("text %.*s\n", static_cast<int>(std::strcspn(text, "\r\n")), text);
  }
  std::fflush(stdout);
}

void OnEngineLine(const WB_ENGINEID*, const WB_MOVE* move, const WB_THINKING* thinking, const WB_STAT* stat,
                  const char* text, int logFlag) {
  if (logFlag != 0) {
    if (gSession != nullptr) dbgwinODS(gSession->monitor, "%s", text);
    if (gSession == nullptr || gSession->engine == nullptr) std::fputs(text, stderr);  // the start failed
    return;
  }
  PrintRecord(move, thinking, stat, text);
  if (move != nullptr && gSession != nullptr) {
    gSession->moved = true;
    StopLoop();
  }
}

// Hears of the engine's link closing on its own.
class ToolServices : public GameServices {
 public:
  explicit ToolServices(Session& session) : session_(session) {}
  void engineLinkEnded(const EngineLinkEnd& end) override;

 private:
  Session& session_;
};

void ToolServices::engineLinkEnded(const EngineLinkEnd& end) {
  Session& session = session_;
  if (end.kind == PipeEndKind::kFatalLine) {
    std::fprintf(stderr, "game_tool engine: %.*s\n", static_cast<int>(std::strcspn(end.text, "\r\n")), end.text);
  } else {
    std::fprintf(stderr, "game_tool engine: the engine ended (exit status %d)\n", end.exitStatus);
  }
  session.failed = true;
  StopLoop();
}

void AskForStatistics(CFRunLoopTimerRef, void* info) { wbPeriodicUpdate(static_cast<Session*>(info)->engine); }

void GiveUp(CFRunLoopTimerRef, void* info) {
  std::fprintf(stderr, "game_tool engine: no move in time\n");
  static_cast<Session*>(info)->failed = true;
  StopLoop();
}

CFRunLoopTimerRef AddTimer(double delay, double interval, CFRunLoopTimerCallBack callout, Session& session) {
  const CFRunLoopTimerContext context{&session};
  CFRunLoopTimerRef timer = CFRunLoopTimerCreate(delay, interval, callout, &context);
  CFRunLoopAddTimer(CFRunLoopGetCurrent(), timer);
  return timer;
}

void DropTimer(CFRunLoopTimerRef timer) {
  CFRunLoopTimerInvalidate(timer);
  CFRelease(timer);
}

// Sets the engine up on the position and lets it think; then waits for its
// move on the run loop.
void Think(Session& session, const Options& options, int side) {
  WB_ENGINE* engine = session.engine;
  const std::int32_t clock = options.seconds * 100;
  wbInit(engine);
  wbPosting(engine, 1);
  wbNewGame(engine);
  wbChangeLevel(engine, 1, options.seconds, 0, 0);
  wbAcceptMoves(engine);
  if (!options.fen.empty()) wbSetBoard(engine, options.fen.c_str());
  wbWakeUp(engine, clock, clock, side, 1);
  CFRunLoopTimerRef statistics = AddTimer(kStatInterval, kStatInterval, AskForStatistics, session);
  CFRunLoopTimerRef deadline = AddTimer(options.seconds + kAnswerMargin, 0, GiveUp, session);
  while (!session.moved && !session.failed) CFRunLoopRun();
  DropTimer(statistics);
  DropTimer(deadline);
}

int RunEngineCommand(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) return 2;
  const int side = SideToMove(options.fen);
  if (side < 0) {
    std::fprintf(stderr, "game_tool engine: not a position the game can set up: %s\n", options.fen.c_str());
    return 2;
  }
  Session session;
  session.monitor = dbgwinDataCreate(0);
  if (session.monitor == nullptr) return 1;
  if (options.log != nullptr && !dbgwinSetLogFile(session.monitor, options.log)) {
    std::fprintf(stderr, "game_tool engine: cannot open the log file %s\n", options.log);
    dbgwinDataDestroy(session.monitor);
    return 1;
  }
  if (options.engine != nullptr) pipeSetEngineProgram(options.engine);
  gSession = &session;
  ToolServices services(session);
  ScopedGameServices installed(services);
  WB_ENGINEID identity{};
  std::snprintf(identity.enginePath, sizeof identity.enginePath, "%s", options.engine != nullptr ? options.engine : "");
  std::memcpy(identity.engineCommand, identity.enginePath, sizeof identity.engineCommand);
  identity.side = side;
  session.engine = wbCreate(&identity, OnEngineLine, nullptr, 0);
  if (session.engine != nullptr) {
    Think(session, options, side);
    wbDestroy(session.engine);
  }
  gSession = nullptr;
  dbgwinCloseLog(session.monitor);
  dbgwinDataDestroy(session.monitor);
  return session.moved ? 0 : 1;
}

constexpr char kUsage[] =
    "  game_tool engine --engine PATH [--fen FEN] [--seconds S] [--log FILE]\n"
    "      lets the engine think on the position and prints what the link reads\n";
const GameToolRegistration registration({"engine", kUsage, RunEngineCommand});

}  // namespace
