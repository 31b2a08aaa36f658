/*
 * Passes five file and mapping calls on to the C library, changing just those flag values that
 * differ here; results and errno come back untouched.
 */
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include "BSDFunctions.h"

namespace {

constexpr int kMacNonBlocking = 4;

}  // namespace

int HostBSDOpen(const char* path, int flags, int mode) {
  // Flags 6 become 2 with this system's O_NONBLOCK, whose bit is not 4.
  const int nonBlocking = (flags & kMacNonBlocking) != 0 ? O_NONBLOCK : 0;
  return open(path, (flags & ~kMacNonBlocking) | nonBlocking | O_CLOEXEC, mode);
}

int HostBSDClose(int descriptor) { return close(descriptor); }

void* HostBSDMmap(void* address, size_t length, int protection, int flags, int descriptor, int64_t offset) {
  // mmap refuses flags without a sharing type, so 0 must become MAP_PRIVATE.
  return mmap(address, length, protection, flags == 0 ? MAP_PRIVATE : flags, descriptor, static_cast<off_t>(offset));
}

int HostBSDMunmap(void* address, size_t length) { return munmap(address, length); }

int HostBSDMsync(void* address, size_t length, int flags) { return msync(address, length, flags == 0 ? MS_SYNC : flags); }
