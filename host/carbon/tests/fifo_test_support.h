// A named pipe (FIFO) where a reader expects a file, and a guard that frees
// a reader stuck opening or reading it, so that a reader that would wait
// for a writer forever fails its test instead of hanging it; and a device
// where a reader or a writer expects a file, one that no test can harm.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace fifotest {

inline bool MakeFifo(const std::string& path) { return mkfifo(path.c_str(), 0600) == 0; }

// A link at path to a character device that reads and writes like
// /dev/null: a device node of its own beside the link (path + ".node") when
// this process may make one, else /dev/null itself, which a process that
// may not make devices (not root) cannot replace or change either. So a
// test of code that must leave devices alone never puts the machine's own
// devices at risk, even when that code is wrong. False when neither can be
// had safely.
inline bool MakeDeviceLink(const std::string& path) {
  const std::string node = path + ".node";
  std::string target;
  if (mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
    const int opened = open(node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (opened >= 0) {
      close(opened);
      target = node;
    } else {
      unlink(node.c_str());  // a file system that keeps no devices
    }
  }
  if (target.empty() && geteuid() != 0) target = "/dev/null";
  return !target.empty() && symlink(target.c_str(), path.c_str()) == 0;
}

// While it lives, a reader of the FIFO that is still waiting after the
// deadline is freed: a writer opens the pipe and closes it at once, which
// the reader sees as an empty file. WasStuck() tells whether that was
// needed.
class StuckReaderGuard {
 public:
  explicit StuckReaderGuard(std::string path, std::chrono::seconds deadline = std::chrono::seconds(20))
      : path_(std::move(path)), watcher_([this, deadline] { Watch(deadline); }) {}
  ~StuckReaderGuard() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    changed_.notify_all();
    watcher_.join();
  }
  StuckReaderGuard(const StuckReaderGuard&) = delete;
  StuckReaderGuard& operator=(const StuckReaderGuard&) = delete;

  bool WasStuck() {
    std::lock_guard lock(mutex_);
    return stuck_;
  }

 private:
  void Watch(std::chrono::seconds deadline) {
    std::unique_lock lock(mutex_);
    if (changed_.wait_for(lock, deadline, [this] { return done_; })) return;
    stuck_ = true;
    // Keeps freeing readers until the test is done: one may open the pipe
    // again after the first is freed.
    while (!done_) {
      const int writer = open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (writer >= 0) close(writer);
      changed_.wait_for(lock, std::chrono::milliseconds(100), [this] { return done_; });
    }
  }

  std::string path_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool done_ = false;
  bool stuck_ = false;
  std::thread watcher_;
};

}  // namespace fifotest
