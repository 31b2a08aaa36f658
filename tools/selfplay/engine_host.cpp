/*
 * Runs a child engine process and exchanges messages with it over a pair of ports. Starting opens
 * the local port, spawns the child and then polls for the child's port; sends need that last step
 * done. Incoming messages are handled only while the run loop runs inside a waiting call, which
 * queues their lines and then checks its condition again. The exit status is kept once the child
 * is reaped, and the destructor relies on it to decide whether there is still a process to end.
 */
#include "engine_host.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "CFRunLoop.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr CFTimeInterval kSendTimeout = 1.0;
constexpr double kQuitWait = 5.0;

Clock::time_point Deadline(double seconds) {
  return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

double SecondsLeft(Clock::time_point deadline) {
  return std::chrono::duration<double>(deadline - Clock::now()).count();
}

// Makes CFRunLoopRun return when the time is up, so that RunUntil can look at its deadline.
void StopLoop(CFRunLoopTimerRef, void*) { CFRunLoopStop(CFRunLoopGetCurrent()); }

}  // namespace

EngineHost::EngineHost(std::string port_name) : port_name_(std::move(port_name)) {}

EngineHost::~EngineHost() {
  // A stored exit status means the child is already reaped and its pid may belong to another
  // process, so it must not be signalled.
  if (pid_ > 0 && !exit_status_) {
    SendControl("MacQVXK_Quit");
    if (!WaitExit(kQuitWait)) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  if (remote_) CFRelease(remote_);
  ClosePort();
}

bool EngineHost::OpenPort() {
  // The port hands this pointer back to Received, so the host must stay at the same address while
  // the port is open.
  const CFMessagePortContext context{this};
  local_ = CFMessagePortCreateLocal(port_name_ + "_in", Received, &context);
  if (local_ == nullptr) return false;
  CFRunLoopSourceRef source = CFMessagePortCreateRunLoopSource(local_);
  CFRunLoopAddSource(CFRunLoopGetCurrent(), source);
  // The run loop keeps its own reference to the source.
  CFRelease(source);
  return true;
}

bool EngineHost::ClosePort() {
  if (local_ == nullptr) return false;
  CFMessagePortInvalidate(local_);
  CFRelease(local_);
  local_ = nullptr;
  return true;
}

bool EngineHost::Spawn(const std::string& program, const std::vector<std::string>& args) {
  std::vector<std::string> words{program};
  words.insert(words.end(), args.begin(), args.end());
  // These pointers lead into the strings of `words`, which must not change until the spawn is
  // done.
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  const int error = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // After a failed spawn the pid is unspecified; -1 keeps WaitExit and the destructor from acting
  // on it.
  if (error != 0) pid_ = -1;
  return error == 0;
}

bool EngineHost::Start(const std::string& program, double timeout) {
  return OpenPort() && Spawn(program, {port_name_}) && Connect(timeout);
}

// Looks for the engine's port every millisecond, as the application does.
bool EngineHost::Connect(double timeout) {
  const Clock::time_point deadline = Deadline(timeout);
  while (Clock::now() < deadline) {
    remote_ = CFMessagePortCreateRemote(port_name_);
    if (remote_ != nullptr) return true;
    // A wait of 0 checks once without blocking, so an engine that dies at startup ends the search
    // before the timeout.
    if (WaitExit(0)) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

int32_t EngineHost::Send(std::string_view bytes) {
  if (remote_ == nullptr) return kCFMessagePortIsInvalid;
  return CFMessagePortSendRequest(remote_, 0, bytes.data(), bytes.size(), kSendTimeout, kSendTimeout, nullptr);
}

int32_t EngineHost::SendLine(std::string_view line) {
  std::string message(line);
  message += '\n';
  // The NUL has to be added by hand, as the string's size does not count its terminator: "quit"
  // goes out as 6 bytes.
  message += '\0';
  return Send(message);
}

int32_t EngineHost::SendControl(std::string_view word) {
  std::string message(word);
  message += '\0';
  return Send(message);
}

void EngineHost::Received(CFMessagePortRef, int32_t, const uint8_t* data, size_t length, void* info) {
  static_cast<EngineHost*>(info)->Take(data, length);
  // Ends the current CFRunLoopRun, so that RunUntil tests its condition after each message.
  CFRunLoopStop(CFRunLoopGetCurrent());
}

// As the application reads a message: its text up to the first NUL, one
// line at a time.
void EngineHost::Take(const uint8_t* data, size_t length) {
  // The raw message is kept whole, with its NUL and whatever follows; only the lines stop at the
  // NUL.
  messages_.emplace_back(reinterpret_cast<const char*>(data), length);
  const std::string text(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), length));
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    // A line feed at the end adds no empty line, but one in the middle does: "a\n\nb\n" gives "a",
    // "" and "b".
    lines_.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
}

// Tests the condition before running the loop, so lines already queued are returned at once, even
// with a timeout of 0. Each round sets a one-shot timer for the time left, because a message may
// stop the loop without meeting the condition. Must run on the thread whose run loop holds the
// port's source.
template <class Done>
bool EngineHost::RunUntil(Done done, double timeout) {
  const Clock::time_point deadline = Deadline(timeout);
  while (!done()) {
    const double left = SecondsLeft(deadline);
    if (left <= 0) return false;
    CFRunLoopTimerRef timer = CFRunLoopTimerCreate(left, 0, StopLoop, nullptr);
    CFRunLoopAddTimer(CFRunLoopGetCurrent(), timer);
    CFRunLoopRun();
    CFRunLoopTimerInvalidate(timer);
    CFRelease(timer);
  }
  return true;
}

std::optional<std::string> EngineHost::ReadLine(double timeout) {
  if (!RunUntil([this] { return !lines_.empty(); }, timeout)) return std::nullopt;
  std::string line = std::move(lines_.front());
  lines_.pop_front();
  return line;
}

bool EngineHost::WaitForMessages(size_t count, double timeout) {
  return RunUntil([this, count] { return messages_.size() >= count; }, timeout);
}

// Polls every 2 ms and checks at least once, even with a timeout of 0. A child ended by signal 9
// gives 137.
std::optional<int> WaitForChildExit(pid_t pid, double timeout) {
  const Clock::time_point deadline = Deadline(timeout);
  for (;;) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (Clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

std::optional<int> EngineHost::WaitExit(double timeout) {
  // A child can be reaped only once, so later calls return the stored status.
  if (pid_ <= 0 || exit_status_) return exit_status_;
  exit_status_ = WaitForChildExit(pid_, timeout);
  return exit_status_;
}
