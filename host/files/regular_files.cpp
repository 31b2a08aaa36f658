#include "RegularFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

namespace {

// The open flags of a stdio mode; false for a mode stdio does not know.
bool FlagsOfMode(const char* mode, int& flags) {
  if (mode == nullptr) return false;
  const bool update = std::strchr(mode, '+') != nullptr;
  switch (mode[0]) {
    case 'r': flags = update ? O_RDWR : O_RDONLY; return true;
    case 'w': flags = (update ? O_RDWR : O_WRONLY) | O_CREAT; return true;
    case 'a': flags = (update ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND; return true;
    default: return false;
  }
}

// Opens without waiting and takes only a regular file within the bound;
// the descriptor then blocks as usual.
RegularFileOpen OpenWithoutWaiting(const char* path, int flags, std::uint64_t sizeLimit, int& descriptor,
                                   std::uint64_t* size) {
  descriptor = -1;
  if (path == nullptr || *path == '\0') {
    errno = ENOENT;
    return RegularFileOpen::kCannotOpen;
  }
  // A FIFO opened for writing alone without a reader fails at once (ENXIO)
  // instead of waiting, and a folder opened for writing fails (EISDIR):
  // both refused like the others that are no regular file.
  const int opened = ::open(path, flags | O_NONBLOCK | O_CLOEXEC, 0666);
  if (opened < 0) {
    return errno == ENXIO || errno == EISDIR ? RegularFileOpen::kNotARegularFile : RegularFileOpen::kCannotOpen;
  }
  struct stat status {};
  RegularFileOpen result = RegularFileOpen::kOpened;
  if (::fstat(opened, &status) != 0) {
    result = RegularFileOpen::kCannotOpen;
  } else if (!S_ISREG(status.st_mode)) {
    result = RegularFileOpen::kNotARegularFile;
  } else if (static_cast<std::uint64_t>(status.st_size) > sizeLimit) {
    result = RegularFileOpen::kTooLarge;
  } else {
    const int fileFlags = ::fcntl(opened, F_GETFL);
    if (fileFlags < 0 || ::fcntl(opened, F_SETFL, fileFlags & ~O_NONBLOCK) != 0) result = RegularFileOpen::kCannotOpen;
  }
  if (result != RegularFileOpen::kOpened) {
    const int error = errno;
    ::close(opened);
    errno = error;
    return result;
  }
  if (size != nullptr) *size = static_cast<std::uint64_t>(status.st_size);
  descriptor = opened;
  return result;
}

bool WriteAll(int descriptor, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(descriptor, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// Opens a new, uniquely named file beside path; -1 when none can be made.
int CreateTemporaryBeside(const std::string& path, mode_t mode, std::string& temporary) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    const int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (descriptor >= 0 || errno != EEXIST) return descriptor;
  }
  return -1;
}

}  // namespace

const char* describeRegularFileOpen(RegularFileOpen result) {
  switch (result) {
    case RegularFileOpen::kOpened: return "was opened";
    case RegularFileOpen::kCannotOpen: return "cannot be opened";
    case RegularFileOpen::kNotARegularFile: return "is not a regular file (a folder, a FIFO, a socket or a device)";
    case RegularFileOpen::kTooLarge: return "is larger than such a file can be";
    case RegularFileOpen::kCannotRead: return "cannot be read";
  }
  return "cannot be opened";
}

RegularFileOpen openRegularFile(const char* path, int flags, std::uint64_t sizeLimit, int& descriptor,
                                std::uint64_t* size) {
  return OpenWithoutWaiting(path, flags & ~O_TRUNC, sizeLimit, descriptor, size);
}

RegularFileOpen openRegularFileForReading(const char* path, int& descriptor, std::uint64_t sizeLimit) {
  return OpenWithoutWaiting(path, O_RDONLY, sizeLimit, descriptor, nullptr);
}

std::FILE* openRegularFileStream(const char* path, const char* mode, std::uint64_t sizeLimit,
                                 RegularFileOpen* result) {
  RegularFileOpen opened = RegularFileOpen::kCannotOpen;
  std::FILE* stream = nullptr;
  int flags = 0;
  int descriptor = -1;
  if (!FlagsOfMode(mode, flags)) {
    errno = EINVAL;
  } else if ((opened = OpenWithoutWaiting(path, flags, sizeLimit, descriptor, nullptr)) == RegularFileOpen::kOpened) {
    // "w" empties the file only now that it is known to be a regular one.
    const bool emptied = mode[0] != 'w' || ::ftruncate(descriptor, 0) == 0;
    stream = emptied ? ::fdopen(descriptor, mode) : nullptr;
    if (stream == nullptr) {
      const int error = errno;
      ::close(descriptor);
      errno = error;
      opened = RegularFileOpen::kCannotOpen;
    }
  }
  if (result != nullptr) *result = opened;
  return stream;
}

RegularFileOpen readRegularFile(const char* path, std::uint64_t sizeLimit, std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  int descriptor = -1;
  std::uint64_t size = 0;
  const RegularFileOpen opened = OpenWithoutWaiting(path, O_RDONLY, sizeLimit, descriptor, &size);
  if (opened != RegularFileOpen::kOpened) return opened;
  RegularFileOpen result = RegularFileOpen::kOpened;
  try {
    bytes.resize(static_cast<std::size_t>(size));
  } catch (const std::bad_alloc&) {
    result = RegularFileOpen::kTooLarge;
  }
  // The file may shrink or grow while it is read: what it holds up to the
  // size found at the open is taken.
  std::size_t got = 0;
  while (result == RegularFileOpen::kOpened && got < bytes.size()) {
    const ssize_t count = ::read(descriptor, bytes.data() + got, bytes.size() - got);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) result = RegularFileOpen::kCannotRead;
    if (count <= 0) break;
    got += static_cast<std::size_t>(count);
  }
  ::close(descriptor);
  if (result != RegularFileOpen::kOpened) {
    bytes.clear();
    return result;
  }
  bytes.resize(got);
  return result;
}

bool mayReplaceWithFile(const char* path) {
  struct stat status {};
  return ::stat(path, &status) != 0 || S_ISREG(status.st_mode);
}

FileSave replaceRegularFile(const char* from, const char* to) {
  if (!mayReplaceWithFile(to)) return FileSave::kNotARegularFile;
  return ::rename(from, to) == 0 ? FileSave::kSaved : FileSave::kFailed;
}

FileSave saveFileAtomically(const char* path, const void* bytes, std::size_t size) {
  if (path == nullptr || *path == '\0') {
    errno = ENOENT;
    return FileSave::kFailed;
  }
  // Refused before a temporary file is made beside it.
  if (!mayReplaceWithFile(path)) return FileSave::kNotARegularFile;
  struct stat existing {};
  const bool replacing = ::stat(path, &existing) == 0;
  const mode_t mode = replacing ? (existing.st_mode & 07777) : 0666;
  std::string temporary;
  const int descriptor = CreateTemporaryBeside(path, mode, temporary);
  if (descriptor < 0) return FileSave::kFailed;
  bool written = WriteAll(descriptor, static_cast<const std::uint8_t*>(bytes), size);
  // The mode at creation is cut by the umask; an old file's is kept whole.
  if (written && replacing) written = ::fchmod(descriptor, mode) == 0;
  if (written) written = ::fsync(descriptor) == 0;
  int error = written ? 0 : errno;
  if (::close(descriptor) != 0 && written) {
    written = false;
    error = errno;
  }
  FileSave result = written ? replaceRegularFile(temporary.c_str(), path) : FileSave::kFailed;
  if (result == FileSave::kFailed && error == 0) error = errno;
  if (result != FileSave::kSaved) ::unlink(temporary.c_str());
  errno = error;
  return result;
}
