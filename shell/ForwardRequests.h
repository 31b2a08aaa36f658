// A later start of the program by the same user brings the running copy
// forward: the running copy listens on a message port named after its
// process; the later start, finding the copy's lock taken, sends it one
// request there and ends.
#pragma once

#include <sys/types.h>

#include <string>

#include "CFMessagePort.h"

namespace shell {

// The port on which the copy of the program running as the process hears
// later starts.
std::string ForwardPortName(pid_t process);

// Asks the copy running as the process to come forward; true when the
// request was delivered.
bool AskToComeForward(pid_t process);

// Brings this copy forward: its screen in front of other programs' windows
// and, unless a modal dialog waits for an answer, the game window in front
// of its other windows.
void ComeForward();

// Listens on this process's port, on the current thread's run loop, for as
// long as it lives; each request runs ComeForward.
class ForwardListener {
 public:
  ForwardListener();
  ~ForwardListener();
  ForwardListener(const ForwardListener&) = delete;
  ForwardListener& operator=(const ForwardListener&) = delete;

  bool IsListening() const { return mSource != nullptr; }

 private:
  static void Received(CFMessagePortRef, int32_t message, const uint8_t*, size_t, void*);

  CFMessagePortRef mPort = nullptr;
  CFRunLoopSourceRef mSource = nullptr;
};

}  // namespace shell
