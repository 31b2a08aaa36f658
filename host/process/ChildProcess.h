// Programs started as children of this process and watched to their end:
// started with an argument vector (never through a shell), ended only by
// their owner, and reaped so that none lingers as a zombie.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CFRunLoop.h"

namespace processhost {

class ChildProcess {
 public:
  // Starts the program file `arguments[0]` (a path; PATH is not searched)
  // with the arguments (the first is the program's own name), standard
  // input and output on /dev/null, standard error inherited. Null when it
  // could not be started (no such file, not executable, no resources).
  static std::unique_ptr<ChildProcess> Start(const std::vector<std::string>& arguments);

  // Kills a child still running and reaps it.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  int ProcessId() const { return pid_; }

  // Whether the child has ended, reaping it when it has; does not wait.
  bool HasEnded();
  // Waits up to `seconds` for the child to end (reaping it); whether it has.
  bool WaitForEnd(double seconds);
  // Ends the child with SIGKILL and reaps it; nothing once it has ended.
  void Kill();
  // Once ended: the status it exited with, or 128 + the signal that ended it.
  std::optional<int> ExitStatus() const { return exitStatus_; }

  // A run-loop source that calls `callout(info)` once, on the thread of the
  // run loop it is added to, when the child ends, and then turns invalid.
  // The caller reaps the child (HasEnded). Null when it cannot be made.
  using EndCallBack = void (*)(void* info);
  CFRunLoopSourceRef CreateEndSource(EndCallBack callout, void* info) const;

 private:
  ChildProcess(int pid, int pidFd) : pid_(pid), pidFd_(pidFd) {}
  bool Reap(int waitOptions);

  const int pid_;
  const int pidFd_;  // readable once the child has ended
  std::optional<int> exitStatus_;
};

}  // namespace processhost
