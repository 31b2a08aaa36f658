/*
 * Takes a non-blocking exclusive flock on a file and writes the process id into it for later
 * copies to read. The descriptor stays open for the object's life, since the lock lasts only as
 * long as it does.
 */
#include "InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace shell {

InstanceLock::InstanceLock(const std::filesystem::path& file) : mFile(file) {
  std::error_code error;
  std::filesystem::create_directories(file.parent_path(), error);
  mDescriptor = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (mDescriptor < 0) return;
  int result = 0;
  // Only an interrupted call is repeated; a lock held elsewhere fails at once.
  do {
    result = flock(mDescriptor, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  mHeld = result == 0;
  if (!mHeld) return;
  // Written only after the lock is won, so a losing copy cannot overwrite the holder's id.
  const std::string pid = std::to_string(getpid()) + "\n";
  if (ftruncate(mDescriptor, 0) == 0) {
    [[maybe_unused]] const ssize_t written = pwrite(mDescriptor, pid.data(), pid.size(), 0);
  }
}

InstanceLock::~InstanceLock() {
  if (mDescriptor >= 0) close(mDescriptor);  // closing lets the lock go
}

pid_t InstanceLock::Holder() const {
  if (mDescriptor < 0) return 0;
  char text[32] = {};
  const ssize_t count = pread(mDescriptor, text, sizeof text - 1, 0);
  if (count <= 0) return 0;
  return static_cast<pid_t>(std::strtol(text, nullptr, 10));
}

}  // namespace shell
