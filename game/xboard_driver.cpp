#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "engine_link_events.h"
#include "engine_link_strings.h"
#include "xboard_internal.h"

namespace {

// A text field of the identity, up to its NUL or its end.
template <std::size_t N>
std::string_view FieldText(const char (&field)[N]) {
  return std::string_view(field, strnlen(field, N));
}

// The link closed on its own: the fatal line goes to the engine's log like
// every received line, then the game model is told. The driver may be
// destroyed by the report, so nothing touches it afterwards.
void LinkEnded(PipeEndKind kind, const char* text, int exitStatus, void* context) {
  const auto* engine = static_cast<const WB_ENGINE*>(context);
  if (kind == PipeEndKind::kFatalLine) {
    const std::string_view line(text, std::strcspn(text, "\r\n"));
    wbLog(engine, ("-> " + std::string(line) + "\n").c_str());
  }
  engineLinkReportEnd(EngineLinkEnd{&engine->identity, kind, text, exitStatus});
}

}  // namespace

void wbLog(const WB_ENGINE* engine, const char* text) {
  if (engine->callback != nullptr) engine->callback(&engine->identity, nullptr, nullptr, nullptr, text, 1);
}

int wbSendCommand(WB_ENGINE* engine, std::string_view command) {
  if (engine == nullptr) return kCFMessagePortIsInvalid;
  std::string line = "<- ";
  line.append(command);
  line += '\n';
  wbLog(engine, line.c_str());
  return pipeWrite(engine->pipe, line.c_str() + 3);  // the command and its line feed, without "<- "
}

WB_ENGINE* wbCreate(const WB_ENGINEID* identity, WbEngineCallback callback, WbMoveParser parser, int priority) {
  if (identity == nullptr || callback == nullptr) return nullptr;
  auto* engine = new (std::nothrow) WB_ENGINE{};
  if (engine == nullptr) return nullptr;
  engine->identity = *identity;
  engine->callback = callback;
  engine->parser = parser;
  const std::string command(FieldText(identity->engineCommand));
  const std::string folder(FieldText(identity->engineFolder));
  const int result =
      pipeCreate(command.c_str(), folder.c_str(), wbHandleMessage, engine, &engine->pipe, priority, LinkEnded);
  if (result == kPipeOk && engine->pipe != nullptr) return engine;
  char message[kWbWordSize];
  std::snprintf(message, sizeof message, "%s\n%s (%s %s)\n", engineLinkString(pipeErrorMsg(result)),
                engineLinkString(kStringEngineNotStarted), command.c_str(), folder.c_str());
  callback(identity, nullptr, nullptr, nullptr, message, 1);
  delete engine;
  return nullptr;
}

int wbInit(WB_ENGINE* engine) { return wbSendCommand(engine, "xboard"); }

void wbDestroy(WB_ENGINE* engine) {
  if (engine == nullptr) return;
  wbSendCommand(engine, "quit");
  pipeDestroy(engine->pipe);
  delete engine;
}

int wbGetForced(const WB_ENGINE* engine) { return engine != nullptr && engine->forced != 0 ? 1 : 0; }

int wbGetAnalMode(const WB_ENGINE* engine) { return engine != nullptr && engine->analysing != 0 ? 1 : 0; }
