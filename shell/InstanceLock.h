// One running copy of the program per user: the first copy holds an
// exclusive lock on a file in the user's preferences folder for its whole
// life; a later copy finds the lock taken and ends. The lock goes with the
// process that holds it, so the lock of a copy that died is taken over by
// the next start.
#pragma once

#include <sys/types.h>

#include <filesystem>

namespace shell {

class InstanceLock {
 public:
  // Tries to take the lock, making the file (and its folder) when missing.
  explicit InstanceLock(const std::filesystem::path& file);
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // Whether this process holds the lock.
  bool IsHeld() const { return mHeld; }
  // Whether another running process holds it (false when the file could
  // not be opened at all).
  bool IsHeldElsewhere() const { return mDescriptor >= 0 && !mHeld; }
  // The process that holds it, as it wrote itself into the file; 0 when
  // that cannot be read.
  pid_t Holder() const;

 private:
  std::filesystem::path mFile;
  int mDescriptor = -1;
  bool mHeld = false;
};

}  // namespace shell
