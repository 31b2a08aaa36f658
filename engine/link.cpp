#include "link.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <system_error>

#include "CFRunLoop.h"
#include "command.h"
#include "output.h"
#include "search.h"

int gEngineInitialised = 0;

namespace {

// The engine's own port. Every end of the process removes it, so that no
// socket file is left in the port folder: a quit and a fatal error end the
// process through std::quick_exit, which runs RemoveEnginePort; a signal is
// taken by a thread of its own (WatchEndSignals).
CFMessagePortRef gEnginePort = nullptr;

void RemoveEnginePort() { CFMessagePortInvalidate(gEnginePort); }

// The signals that end the engine from outside; one that the engine was
// started to ignore (a background job ignores SIGINT) stays ignored.
sigset_t EndSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
    struct sigaction current {};
    if (sigaction(number, nullptr, &current) == 0 && current.sa_handler != SIG_IGN) sigaddset(&signals, number);
  }
  return signals;
}

// Waits for one of the end signals (blocked in every thread), removes the
// engine's port and lets the signal end the process as it would have.
void WatchEndSignals() {
  const sigset_t signals = EndSignals();
  int number = 0;
  while (sigwait(&signals, &number) != 0) {
  }
  RemoveEnginePort();
  sigset_t taken;
  sigemptyset(&taken);
  sigaddset(&taken, number);
  pthread_sigmask(SIG_UNBLOCK, &taken, nullptr);
  raise(number);
  std::_Exit(128 + number);
}

constexpr CFTimeInterval kSendTimeout = 1.0;
constexpr char kErrorPrefix[] = "Engine Error: ";
// How often the main thread looks whether the host's port is still there.
constexpr CFTimeInterval kHostWatchInterval = 0.25;

// Pauses between two attempts to deliver a queued reply: after a time-out
// the send itself has waited, so a short pause; after any other failure
// (the host's port has gone) the send fails at once, so a long one.
constexpr auto kRetryAfterTimeout = std::chrono::milliseconds(1);
constexpr auto kRetryAfterFailure = std::chrono::milliseconds(100);

// A whole message equal to the control word with its NUL.
bool IsControl(const uint8_t* data, size_t length, const char* word) {
  return length == std::strlen(word) + 1 && std::memcmp(data, word, length) == 0;
}

int32_t SendToHost(EngineLink* link, const void* bytes, size_t length) {
  return CFMessagePortSendRequest(link->host_port, 0, bytes, length, kSendTimeout, kSendTimeout, nullptr);
}

// The worker blocks here while the host has the engine suspended. A resume
// that came before the wait began leaves the flag clear, so nothing blocks.
void WaitWhileSuspended(EngineLink* link) {
  std::unique_lock lock(link->suspend_mutex);
  link->resume.wait(lock, [link] { return !link->suspended.load(); });
}

void SetSuspended(EngineLink* link, bool suspended) {
  {
    std::lock_guard lock(link->suspend_mutex);
    link->suspended = suspended;
  }
  if (!suspended) link->resume.notify_all();
}

// The input buffer cannot take the message: the host hears it once and the
// engine ends. Sent from the callback's thread straight to the host's port,
// so that it neither touches the worker's output queue nor waits for a
// resume or for a host that no longer reads.
[[noreturn]] void InputOverflow(EngineLink* link) {
  static const char kReport[] = "Engine Error: Input buffer overflow\n";
  SendToHost(link, kReport, sizeof kReport);
  std::quick_exit(1);
}

void AppendInput(EngineLink* link, const uint8_t* data, size_t length) {
  {
    std::lock_guard lock(link->input_mutex);
    if (length + link->input_count > kLinkBufferSize - 1) InputOverflow(link);
    std::memcpy(link->input + link->input_count, data, length);
    link->input_count += static_cast<uint32_t>(length);
  }
  link->input_arrived.notify_all();
}

// Sends the oldest queued reply; on success removes it from the queue.
bool SendOldest(EngineLink* link) {
  const uint8_t* end = static_cast<const uint8_t*>(std::memchr(link->output, 0, link->output_count));
  const uint32_t length = end ? static_cast<uint32_t>(end - link->output) + 1 : link->output_count;
  link->last_send = SendToHost(link, link->output, length);
  if (link->last_send != kCFMessagePortSuccess) return false;
  std::memmove(link->output, link->output + length, link->output_count - length);
  link->output_count -= length;
  if (link->output_count == 0) link->output_pending = 0;
  return true;
}

void QueueReply(EngineLink* link, const uint8_t* bytes, uint32_t length) {
  if (link->output_count + length + 1 > kLinkBufferSize - 1) OutError("Error sending CFMessage to application\n");
  std::memcpy(link->output + link->output_count, bytes, length);
  link->output[link->output_count + length] = 0;
  link->output_count += length + 1;
  link->output_pending = 1;
}

void RetryPause(const EngineLink* link) {
  std::this_thread::sleep_for(link->last_send == kCFMessagePortSendTimeout ? kRetryAfterTimeout : kRetryAfterFailure);
}

// Once the host's port has gone for good (its connection closed or
// refused; a time-out does not count) nothing can reach the host again: the
// engine ends as on "MacQVXK_Quit", so that it neither retries its replies
// for ever nor holds its port name against a later host.
void WatchHost(CFRunLoopTimerRef, void* info) {
  if (!CFMessagePortIsValid(static_cast<EngineLink*>(info)->host_port)) std::quick_exit(0);
}

void StartHostWatch(EngineLink* link) {
  const CFRunLoopTimerContext context{link};
  CFRunLoopTimerRef timer = CFRunLoopTimerCreate(kHostWatchInterval, kHostWatchInterval, WatchHost, &context);
  CFRunLoopAddTimer(CFRunLoopGetCurrent(), timer);
  CFRelease(timer);
}

// The worker thread's body: the engine's one-time set-up, then the command
// loop; the thread ends when the loop returns ("quit").
int thread_main(EngineLink*) {
  EngineInit();
  Play();
  return 0;
}

// Installs the four link hooks on the link record, and the fatal-error
// report through them.
void EngineInstallHooks(EngineLink* link) {
  if (gEngineInitialised) OutError("EngineMain called twice on same context");
  gEngineInitialised = 1;
  gPipeSleep = EngineSleep;
  gPipeDead = EngineDead;
  PipeRead = EngineRead;
  PipeWrite = EngineWrite;
  hStdIn = hStdOut = link;
  CccAnsiOn = 0;
  InstallEngineErrorReport();
}

}  // namespace

void chessCallback(CFMessagePortRef, int32_t, const uint8_t* data, size_t length, void* info) {
  auto* link = static_cast<EngineLink*>(info);
  if (link == nullptr || data == nullptr || length == 0) return;
  if (IsControl(data, length, "MacQVXK_Quit")) std::quick_exit(0);
  if (IsControl(data, length, "MacQVXK_Suspend")) {
    SetSuspended(link, true);
  } else if (IsControl(data, length, "MacQVXK_Resume")) {
    SetSuspended(link, false);
  } else {
    AppendInput(link, data, length);
  }
}

int EngineRead(void* handle, uint8_t* bytes, int count) {
  auto* link = static_cast<EngineLink*>(handle);
  if (link->suspended) {
    WaitWhileSuspended(link);
    return 0;
  }
  std::lock_guard lock(link->input_mutex);
  if (link->input_count == 0 || count <= 0) return 0;
  const uint8_t* nul = static_cast<const uint8_t*>(std::memchr(link->input, 0, link->input_count));
  uint32_t first = nul ? static_cast<uint32_t>(nul - link->input) : link->input_count;
  if (first == 0) first = 1;
  const uint32_t taken = std::min(first, static_cast<uint32_t>(count));
  std::memcpy(bytes, link->input, taken);
  std::memmove(link->input, link->input + taken, link->input_count - taken);
  link->input_count -= taken;
  return static_cast<int>(taken);
}

int EngineWrite(void* handle, uint8_t* bytes, int count) {
  auto* link = static_cast<EngineLink*>(handle);
  if (link->suspended) WaitWhileSuspended(link);
  // Replies leave in the order in which they were written.
  while (link->output_pending) EngineSleep(link, nullptr, 0);
  const uint32_t length = static_cast<uint32_t>(std::max(count, 0));
  link->last_send = SendToHost(link, bytes, length);
  if (link->last_send != kCFMessagePortSuccess) QueueReply(link, bytes, length);
  return 0;
}

int EngineSleep(void* handle, uint8_t*, int microseconds) {
  auto* link = static_cast<EngineLink*>(handle);
  if (link->suspended) {
    WaitWhileSuspended(link);
    return 0;
  }
  if (link->output_pending) {
    // A failed try pauses before the next, so that neither the idle loop
    // nor a waiting write spins while the host takes nothing.
    if (!SendOldest(link)) RetryPause(link);
    return 0;
  }
  // The pause ends early when a message comes, so that the host's line is
  // taken at once: the engine's clock is running by the host's count.
  std::unique_lock lock(link->input_mutex);
  link->input_arrived.wait_for(lock, std::chrono::microseconds(std::max(microseconds, 0)),
                               [link] { return link->input_count > 0; });
  return 0;
}

int EngineDead(void* handle, uint8_t* text, int length) {
  std::string report(kErrorPrefix);
  report.append(reinterpret_cast<const char*>(text), static_cast<size_t>(std::max(length, 0)));
  report.push_back('\0');
  EngineWrite(handle, reinterpret_cast<uint8_t*>(report.data()), static_cast<int>(report.size()));
  return 0;
}


int EngineMain(int argc, char** argv) {
  if (argc != 2) return 0;
  const char* name = argv[1];
  if (std::strlen(name) > kLinkPortNameMax) return 1;
  // Blocked before any thread starts, so that only WatchEndSignals takes them.
  const sigset_t end_signals = EndSignals();
  pthread_sigmask(SIG_BLOCK, &end_signals, nullptr);
  auto* link = new (std::nothrow) EngineLink;
  if (link == nullptr) OutError("Allocation error\n");
  std::memset(link->input, 0, sizeof link->input);
  std::memset(link->output, 0, sizeof link->output);

  const std::string host_name = std::string(name) + "_in";
  link->host_port = CFMessagePortCreateRemote(host_name);
  if (link->host_port == nullptr) OutError("Could not create out port back to app\n");
  const CFMessagePortContext context{link};
  CFMessagePortRef local = CFMessagePortCreateLocal(name, chessCallback, &context);
  if (local == nullptr) OutError("Could not create engine port\n");
  gEnginePort = local;
  std::at_quick_exit(RemoveEnginePort);
  CFRunLoopSourceRef source = CFMessagePortCreateRunLoopSource(local);

  EngineInstallHooks(link);
  OutMess("%s\n", EngineVersion79());
  OutMess("%s\n", name);
  CFRunLoopAddSource(CFRunLoopGetCurrent(), source);
  CFRelease(source);
  StartHostWatch(link);
  try {
    std::thread(WatchEndSignals).detach();
    link->worker = std::thread(thread_main, link);
  } catch (const std::system_error&) {
    OutError("Could not create worker thread\n");
  }
  CFRunLoopRun();
  CFMessagePortInvalidate(local);
  CFRelease(local);
  OutMess("Thanks for using me\n");
  return 0;
}
