#include "pipe.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "CFile.h"
#include "CFileUtilities.h"
#include "ChildProcess.h"
#include "game_time.h"
#include "pipe_inbox.h"

struct PIPE {
  ~PIPE() { CFRelease(runLoop); }

  std::string enginePortName;  // "QVXKPort_<n>"
  CFMessagePortRef remotePort = nullptr;
  CFMessagePortRef localPort = nullptr;  // "QVXKPort_<n>_in"
  CFRunLoopSourceRef localSource = nullptr;
  CFRunLoopRef runLoop = nullptr;  // of the thread that made the pipe, retained
  PipeInbox inbox;
  // Armed when a line (or the engine's end) arrives and nothing is armed:
  // an idle link keeps no timer.
  CFRunLoopTimerRef deliveryTimer = nullptr;
  PipeCallback callback = nullptr;
  void* context = nullptr;
  PipeEndCallback onEnd = nullptr;
  std::unique_ptr<processhost::ChildProcess> engine;
  CFRunLoopSourceRef engineEndSource = nullptr;
  bool engineEnded = false;  // the engine program ended on its own
  bool open = true;          // false once the link is closed
  bool delivering = false;   // inside the delivery loop
  std::uint32_t lineArrival = 0;  // when the line being delivered arrived (game time)
  bool destroyPending = false;  // pipeDestroy came during delivery
};

namespace {

constexpr char kEngineFileName[] = "Quorvin_MT";
constexpr char kPortNamePrefix[] = "QVXKPort_";
constexpr char kLocalPortSuffix[] = "_in";
constexpr char kQuitWord[] = "MacQVXK_Quit";
constexpr char kSuspendWord[] = "MacQVXK_Suspend";
constexpr char kResumeWord[] = "MacQVXK_Resume";
constexpr CFTimeInterval kSendTimeout = 1.0;
constexpr CFTimeInterval kDefaultDeliveryDelay = 0.5;
// How long an engine asked to quit (or reporting its fatal error) may take
// to end before it is killed.
constexpr double kEndGrace = 1.0;
constexpr double kPortRetryPause = 0.001;
// Numbers tried when port names are taken by live ports of other processes.
constexpr int kPortNumberTries = 256;
constexpr int kDefaultStartWaitMs = 10000;

int gPipeNumber = 0;
int gStartWaitMs = kDefaultStartWaitMs;
CFTimeInterval gDeliveryDelay = kDefaultDeliveryDelay;
std::string gEngineProgram;  // empty: the application's own engine

std::vector<PIPE*>& PipeList() {
  static std::vector<PIPE*> list;
  return list;
}

std::string EngineProgramPath() {
  if (!gEngineProgram.empty()) return gEngineProgram;
  const CFile engine = CFileUtilities::GetApplicationResourcesFolder().GetChild(CString(kEngineFileName));
  return engine.GetFullPath(kCFURLPOSIXPathStyle).GetNarrow(kCFStringEncodingUTF8);
}

int SendWithNul(CFMessagePortRef port, const char* text) {
  return CFMessagePortSendRequest(port, 0, text, std::strlen(text) + 1, kSendTimeout, kSendTimeout, nullptr);
}

bool PortIsLive(const std::string& name) {
  CFMessagePortRef port = CFMessagePortCreateRemote(name);
  if (port == nullptr) return false;
  CFRelease(port);
  return true;
}

void IgnoreMessage(CFMessagePortRef, int32_t, const uint8_t*, size_t, void*) {}

// A killed engine could not remove its port's socket file. Making a port of
// that name replaces the dead socket, and invalidating the port removes it.
void RemoveLeftOverPort(const std::string& name) {
  CFMessagePortRef port = CFMessagePortCreateLocal(name, IgnoreMessage, nullptr);
  if (port == nullptr) return;
  CFMessagePortInvalidate(port);
  CFRelease(port);
}

// Takes the next pipe number whose two port names are free and makes our
// port; numbers held by live ports of other processes are passed over.
int ClaimPortNames(PIPE& pipe) {
  for (int tries = 0; tries < kPortNumberTries; ++tries) {
    const std::string name = kPortNamePrefix + std::to_string(gPipeNumber++);
    if (PortIsLive(name)) continue;
    const CFMessagePortContext context{&pipe};
    pipe.localPort = CFMessagePortCreateLocal(name + kLocalPortSuffix, pipeCallback, &context);
    if (pipe.localPort != nullptr) {
      pipe.enginePortName = name;
      pipe.localSource = CFMessagePortCreateRunLoopSource(pipe.localPort);
      CFRunLoopAddSource(pipe.runLoop, pipe.localSource);
      return kPipeOk;
    }
    if (errno != EADDRINUSE) return kPipeNoPort;
  }
  return kPipeNoPort;
}

void ArmDeliveryTimer(PIPE& pipe) {
  if (pipe.deliveryTimer != nullptr) return;
  const CFRunLoopTimerContext context{&pipe};
  pipe.deliveryTimer = CFRunLoopTimerCreate(gDeliveryDelay, 0, PipeTimer, &context);
  CFRunLoopAddTimer(pipe.runLoop, pipe.deliveryTimer);
}

void StopDeliveryTimer(PIPE& pipe) {
  if (pipe.deliveryTimer == nullptr) return;
  CFRunLoopTimerInvalidate(pipe.deliveryTimer);
  CFRelease(pipe.deliveryTimer);
  pipe.deliveryTimer = nullptr;
}

// The engine program ended: its last lines are delivered first, then the
// end is reported (PipeTimer).
void EngineEnded(void* info) {
  PIPE& pipe = *static_cast<PIPE*>(info);
  pipe.engine->HasEnded();
  pipe.engineEnded = true;
  ArmDeliveryTimer(pipe);
}

int StartEngine(PIPE& pipe) {
  pipe.engine = processhost::ChildProcess::Start({EngineProgramPath(), pipe.enginePortName});
  if (pipe.engine == nullptr) return kPipeCannotStart;
  pipe.engineEndSource = pipe.engine->CreateEndSource(EngineEnded, &pipe);
  if (pipe.engineEndSource == nullptr) return kPipeCannotStart;
  CFRunLoopAddSource(pipe.runLoop, pipe.engineEndSource);
  return kPipeOk;
}

// Tries the engine's port every millisecond; an engine that ends meanwhile
// cuts the wait short.
int WaitForEnginePort(PIPE& pipe) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(gStartWaitMs);
  for (;;) {
    pipe.remotePort = CFMessagePortCreateRemote(pipe.enginePortName);
    if (pipe.remotePort != nullptr) return kPipeOk;
    if (pipe.engine->HasEnded()) return kPipeEngineEndedEarly;
    if (Clock::now() >= deadline) return kPipeNoEnginePort;
    pipe.engine->WaitForEnd(kPortRetryPause);
  }
}

void RemoveSource(PIPE& pipe, CFRunLoopSourceRef& source) {
  if (source == nullptr) return;
  CFRunLoopRemoveSource(pipe.runLoop, source);
  CFRelease(source);
  source = nullptr;
}

// Ends the engine (asked to quit first when `askToQuit`; killed when it has
// not ended within `grace` seconds) and takes down ports, sources and timer.
void CloseLink(PIPE& pipe, bool askToQuit, double grace) {
  if (!pipe.open) return;
  pipe.open = false;
  if (askToQuit && pipe.remotePort != nullptr) SendWithNul(pipe.remotePort, kQuitWord);
  StopDeliveryTimer(pipe);
  RemoveSource(pipe, pipe.localSource);
  if (pipe.localPort != nullptr) {
    CFMessagePortInvalidate(pipe.localPort);
    CFRelease(pipe.localPort);
    pipe.localPort = nullptr;
  }
  RemoveSource(pipe, pipe.engineEndSource);
  if (pipe.engine != nullptr) {
    if (!pipe.engine->WaitForEnd(grace)) pipe.engine->Kill();
    const std::optional<int> status = pipe.engine->ExitStatus();
    if (status && *status >= 128) RemoveLeftOverPort(pipe.enginePortName);
  }
  if (pipe.remotePort != nullptr) {
    CFRelease(pipe.remotePort);
    pipe.remotePort = nullptr;
  }
}

// The link closed on its own: tells the owner once. The owner may destroy
// the pipe in its callback, so nothing touches the pipe afterwards.
void CloseAndReportEnd(PIPE& pipe) {
  const bool fatal = pipe.inbox.HasFatalLine();
  CloseLink(pipe, false, kEndGrace);
  const int status = pipe.engine != nullptr ? pipe.engine->ExitStatus().value_or(-1) : -1;
  if (pipe.onEnd != nullptr) {
    pipe.onEnd(fatal ? PipeEndKind::kFatalLine : PipeEndKind::kEngineEnded, fatal ? pipe.inbox.ErrorText() : "",
               status, pipe.context);
  }
}

}  // namespace

int pipeCreate(const char*, const char*, PipeCallback callback, void* context, PIPE** out, int,
               PipeEndCallback onEnd) {
  if (out == nullptr) return kPipeCannotStart;
  *out = nullptr;
  auto* pipe = new (std::nothrow) PIPE;
  if (pipe == nullptr) return kPipeNoMemory;
  pipe->runLoop = CFRetain(CFRunLoopGetCurrent());
  pipe->callback = callback;
  pipe->context = context;
  pipe->onEnd = onEnd;
  int result = ClaimPortNames(*pipe);
  if (result == kPipeOk) result = StartEngine(*pipe);
  if (result == kPipeOk) result = WaitForEnginePort(*pipe);
  if (result != kPipeOk) {
    CloseLink(*pipe, false, 0);
    delete pipe;
    return result;
  }
  PipeList().push_back(pipe);
  *out = pipe;
  return kPipeOk;
}

int pipeWrite(PIPE* pipe, const char* text) {
  if (pipe == nullptr || text == nullptr || !pipe->open || pipe->remotePort == nullptr) {
    return kCFMessagePortIsInvalid;
  }
  return SendWithNul(pipe->remotePort, text);
}

int pipeDestroy(PIPE* pipe) {
  if (pipe == nullptr) return 0;
  std::vector<PIPE*>& list = PipeList();
  const auto listed = std::find(list.begin(), list.end(), pipe);
  if (listed != list.end()) list.erase(listed);
  CloseLink(*pipe, true, kEndGrace);
  if (pipe->delivering) {
    pipe->destroyPending = true;  // freed by the delivery loop
  } else {
    delete pipe;
  }
  return 0;
}

void pipeCallback(CFMessagePortRef, int32_t, const uint8_t* data, size_t length, void* info) {
  if (info == nullptr) return;
  PIPE& pipe = *static_cast<PIPE*>(info);
  if (pipe.open && pipe.inbox.Receive(data, length, getGameTime())) ArmDeliveryTimer(pipe);
}

void PipeTimer(CFRunLoopTimerRef, void* info) {
  PIPE& pipe = *static_cast<PIPE*>(info);
  StopDeliveryTimer(pipe);  // it has fired; the next line arms a new one
  pipe.delivering = true;
  std::string line;
  while (!pipe.destroyPending && pipe.inbox.PopLine(line, pipe.lineArrival)) {
    if (pipe.callback != nullptr) pipe.callback(line.c_str(), pipe.context);
  }
  pipe.lineArrival = 0;
  pipe.delivering = false;
  if (pipe.destroyPending) {
    delete &pipe;
    return;
  }
  if (pipe.open && (pipe.inbox.HasFatalLine() || pipe.engineEnded)) CloseAndReportEnd(pipe);
}

int pipeErrorMsg(int code) {
  constexpr int kFirstStringId = 10160;
  if (code <= 0 && code >= kPipeNoEnginePort) return kFirstStringId - code;
  if (code == -9998) return 10168;
  if (code == -9999) return 10169;
  return code;
}

int SendToAllPipes(const char* text) {
  if (text == nullptr) return 0;
  int sent = 0;
  for (PIPE* pipe : PipeList()) {
    if (pipe != nullptr && pipe->open && pipe->remotePort != nullptr && SendWithNul(pipe->remotePort, text) == 0) {
      ++sent;
    }
  }
  return sent;
}

void PauseAllPipes() { SendToAllPipes(kSuspendWord); }

void ResumeAllPipes() { SendToAllPipes(kResumeWord); }

void KillAllPipeEngines() {
  SendToAllPipes(kQuitWord);  // all engines end together, then each is waited for
  for (PIPE* pipe : PipeList()) {
    if (pipe != nullptr) CloseLink(*pipe, false, kEndGrace);
  }
}

const std::vector<PIPE*>& GetPipeList() { return PipeList(); }

const char* pipePortName(const PIPE* pipe) { return pipe != nullptr ? pipe->enginePortName.c_str() : ""; }

int pipeEngineProcessId(const PIPE* pipe) {
  return pipe != nullptr && pipe->engine != nullptr ? pipe->engine->ProcessId() : 0;
}

bool pipeIsOpen(const PIPE* pipe) { return pipe != nullptr && pipe->open; }

std::uint32_t pipeLineArrival(const PIPE* pipe) { return pipe != nullptr ? pipe->lineArrival : 0; }

void pipeSetEngineProgram(const char* path) { gEngineProgram = path != nullptr ? path : ""; }

void pipeSetStartWait(int milliseconds) { gStartWaitMs = std::max(milliseconds, 0); }

void pipeSetDeliveryDelay(double seconds) { gDeliveryDelay = seconds >= 0 ? seconds : kDefaultDeliveryDelay; }
