// The pipe through which other threads wake a run loop from its poll(2).
#pragma once

namespace cfhost {

class WakePipe {
 public:
  WakePipe();  // both ends non-blocking and close-on-exec
  ~WakePipe();
  WakePipe(const WakePipe&) = delete;
  WakePipe& operator=(const WakePipe&) = delete;

  // False when the pipe could not be made.
  bool IsOpen() const { return readFd_ >= 0; }
  // The end a run loop polls for input.
  int ReadFd() const { return readFd_; }
  // Makes the read end readable; callable from any thread. A full pipe is
  // already readable, so a write that would block is simply dropped.
  void Signal() const;
  // Empties the pipe after a wake-up.
  void Drain() const;

 private:
  int readFd_ = -1;
  int writeFd_ = -1;
};

}  // namespace cfhost
