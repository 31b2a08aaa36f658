#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>

#include "ChildProcess.h"
#include "run_loop_internal.h"

extern char** environ;

namespace processhost {
namespace {

class SpawnActions {
 public:
  SpawnActions() {
    posix_spawn_file_actions_init(&actions_);
    posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions_, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  }
  ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
  const posix_spawn_file_actions_t* get() const { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

// The exit status of a reaped child: its own, or 128 + the ending signal.
int StatusOf(int waitStatus) {
  return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus);
}

// A process descriptor turns readable as the child ends, which can be a moment
// before its parent is able to collect it (a tracer, such as strace, is told of
// the end first). Waits, without collecting, until the end can be collected,
// so that a caller told of the end finds the exit status; a child collected
// already ends the wait at once.
void WaitUntilCollectable(int pidFd) {
  siginfo_t info{};
  while (waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(pidFd), &info, WEXITED | WNOWAIT) < 0 &&
         errno == EINTR) {
  }
}

// Ready once the child behind the process descriptor has ended; fires once.
class ChildEndSource final : public CFRunLoopSource {
 public:
  ChildEndSource(int fd, ChildProcess::EndCallBack callout, void* info) : fd_(fd), callout_(callout), info_(info) {}
  ~ChildEndSource() override { close(fd_); }

  bool IsValid() const override { return !fired_; }
  void AppendPollFds(std::vector<pollfd>& fds) override {
    if (!fired_) fds.push_back(pollfd{fd_, POLLIN, 0});
  }
  void Dispatch(std::span<const pollfd> fds) override {
    if (fired_ || fds.empty() || fds[0].revents == 0) return;
    fired_ = true;  // the loop lets go of the source at its next turn
    WaitUntilCollectable(fd_);
    callout_(info_);
  }

 private:
  const int fd_;
  const ChildProcess::EndCallBack callout_;
  void* const info_;
  std::atomic<bool> fired_{false};
};

}  // namespace

std::unique_ptr<ChildProcess> ChildProcess::Start(const std::vector<std::string>& arguments) {
  if (arguments.empty() || arguments[0].empty()) return nullptr;
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const SpawnActions actions;
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], actions.get(), nullptr, argv.data(), environ) != 0) return nullptr;
  const int pidFd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (pidFd < 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return nullptr;
  }
  return std::unique_ptr<ChildProcess>(new ChildProcess(pid, pidFd));
}

ChildProcess::~ChildProcess() {
  Kill();
  close(pidFd_);
}

bool ChildProcess::Reap(int waitOptions) {
  if (exitStatus_) return true;
  int status = 0;
  pid_t reaped;
  while ((reaped = waitpid(pid_, &status, waitOptions)) < 0 && errno == EINTR) {
  }
  if (reaped != pid_) return false;
  exitStatus_ = StatusOf(status);
  return true;
}

bool ChildProcess::HasEnded() { return Reap(WNOHANG); }

bool ChildProcess::WaitForEnd(double seconds) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  while (!HasEnded()) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd ended{pidFd_, POLLIN, 0};
    if (poll(&ended, 1, static_cast<int>(left)) < 0 && errno != EINTR) return false;
  }
  return true;
}

void ChildProcess::Kill() {
  if (HasEnded()) return;
  // Not yet reaped, so the process id is still this child's.
  kill(pid_, SIGKILL);
  Reap(0);
}

CFRunLoopSourceRef ChildProcess::CreateEndSource(EndCallBack callout, void* info) const {
  if (callout == nullptr) return nullptr;
  const int fd = fcntl(pidFd_, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return nullptr;
  return new ChildEndSource(fd, callout, info);
}

}  // namespace processhost
