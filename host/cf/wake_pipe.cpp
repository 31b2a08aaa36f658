/*
 * Signals by putting a byte in a non-blocking pipe, which stays readable until drained, so several
 * signals may end in a single wake-up.
 */
#include "wake_pipe.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace cfhost {

WakePipe::WakePipe() {
  int ends[2];
  if (pipe2(ends, O_NONBLOCK | O_CLOEXEC) == 0) {
    readFd_ = ends[0];
    writeFd_ = ends[1];
  }
}

WakePipe::~WakePipe() {
  if (readFd_ >= 0) close(readFd_);
  if (writeFd_ >= 0) close(writeFd_);
}

void WakePipe::Signal() const {
  const char byte = 1;
  ssize_t written;
  do {
    written = write(writeFd_, &byte, 1);
  } while (written < 0 && errno == EINTR);
}

void WakePipe::Drain() const {
  char bytes[64];
  // Ends because an empty non-blocking pipe makes read return -1 instead of waiting.
  while (read(readFd_, bytes, sizeof bytes) > 0) {
  }
}

}  // namespace cfhost
