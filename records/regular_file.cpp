// Opening regular files for reading without waiting.
#include "regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

RegularFileOpen openRegularFileForReading(const char* path, int& descriptor) {
  descriptor = -1;
  if (!path || !*path) return RegularFileOpen::kCannotOpen;
  // O_CLOEXEC keeps the descriptor from passing to programs this process starts.
  const int opened = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (opened < 0) return RegularFileOpen::kCannotOpen;
  struct stat status {};
  if (::fstat(opened, &status) != 0) {
    ::close(opened);
    return RegularFileOpen::kCannotOpen;
  }
  // The type is asked of the open descriptor, not of the path, so the answer holds for the very
  // file that will be read.
  if (!S_ISREG(status.st_mode)) {
    ::close(opened);
    return RegularFileOpen::kNotARegularFile;
  }
  const int flags = ::fcntl(opened, F_GETFL);
  // Takes out O_NONBLOCK alone and writes the other flags back as they were.
  if (flags < 0 || ::fcntl(opened, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(opened);
    return RegularFileOpen::kCannotOpen;
  }
  descriptor = opened;
  return RegularFileOpen::kOpened;
}
