// Open forks: the table of reference numbers, reading, writing, sizes and
// marks, and the classic calls on the same reference numbers.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <map>
#include <mutex>

#include "file_nodes.h"

using fmhost::ErrorOfErrno;

namespace {

// Ties small reference numbers to open forks through one process-wide table, whose entries hold a
// POSIX descriptor, the access rights and a mark. FSOpenFork resolves the file reference, checks
// the fork name and adds an entry; the later calls look it up by number and work on it under the
// table's lock. Reads, writes, moves and resizes turn mode and offset into an absolute position
// through PositionOf. Resource forks exist only as entries without a descriptor, so they read as
// empty and refuse writing. The classic calls forward to the fork calls with long counts.
constexpr char16_t kResourceForkName[] = u"RESOURCE_FORK";

struct OpenFork {
  int descriptor;  // -1 for a resource fork, which is always empty
  bool readable;
  bool writable;
  // Byte offset from the start of the fork. It is kept here because pread and pwrite neither use
  // nor move the descriptor's own offset.
  SInt64 mark;
};

class ForkTable {
 public:
  // Hands out numbers in rising order and returns 0 when all are taken, so 0 can never name an
  // open fork. After 32767 the search wraps to 1 and skips numbers still in use, because emplace
  // refuses a key that is present.
  FSIORefNum Add(const OpenFork& fork) {
    std::lock_guard lock(mutex_);
    for (int tries = 0; tries < SHRT_MAX; ++tries) {
      next_ = next_ >= SHRT_MAX ? 1 : next_ + 1;
      if (forks_.emplace(next_, fork).second) return next_;
    }
    return 0;
  }

  // Runs `use` on the open fork under the table's lock; rfNumErr when the
  // number is not open.
  template <class Use>
  OSErr With(FSIORefNum refNum, Use use) {
    std::lock_guard lock(mutex_);
    const auto found = forks_.find(refNum);
    return found == forks_.end() ? OSErr{rfNumErr} : use(found->second);
  }

  OSErr Remove(FSIORefNum refNum) {
    std::lock_guard lock(mutex_);
    const auto found = forks_.find(refNum);
    if (found == forks_.end()) return rfNumErr;
    // Copied out first, since erasing the entry invalidates `found`. The number is released even
    // when close reports an error.
    const int descriptor = found->second.descriptor;
    forks_.erase(found);
    return descriptor >= 0 && close(descriptor) != 0 ? ioErr : noErr;
  }

 private:
  std::mutex mutex_;
  std::map<FSIORefNum, OpenFork> forks_;
  FSIORefNum next_ = 0;
};

ForkTable& Forks() {
  static ForkTable* const table = new ForkTable;  // used until the process ends
  return *table;
}

// Asks the system each time instead of caching, so growth or truncation through another descriptor
// is seen. A fork without a descriptor has size 0.
OSErr SizeOf(const OpenFork& fork, SInt64& size) {
  size = 0;
  if (fork.descriptor < 0) return noErr;
  struct stat status {};
  if (fstat(fork.descriptor, &status) != 0) return ErrorOfErrno(errno);
  size = status.st_size;
  return noErr;
}

// The position that a positioning mode and offset name; posErr before the
// start. The cache hint bits above the mode are ignored.
OSErr PositionOf(const OpenFork& fork, UInt16 positionMode, SInt64 offset, SInt64& position) {
  SInt64 base = 0;
  // Only the low two bits choose the base. With the mark at 10 and offset -4, fsFromMark gives 6,
  // while fsAtMark drops the offset and gives 10.
  switch (positionMode & 3) {
    case fsAtMark:
      base = fork.mark;
      offset = 0;
      break;
    case fsFromStart:
      break;
    case fsFromLEOF: {
      const OSErr error = SizeOf(fork, base);
      if (error != noErr) return error;
      break;
    }
    case fsFromMark:
      base = fork.mark;
      break;
  }
  // Compares before adding, so a failed call leaves `position` untouched: base 10 with offset -12
  // is refused, with -10 it gives 0. Positions past the end are let through for the callers to
  // judge.
  if (offset < 0 && base < -offset) return posErr;
  position = base + offset;
  return noErr;
}

bool IsForkName(UniCharCount length, const UniChar* name, std::u16string_view forkName) {
  // The match is exact, case included. A zero length matches the empty name without touching
  // `name`, which may then be null.
  return length == forkName.size() && (length == 0 || std::memcmp(name, forkName.data(), length * 2) == 0);
}

// A descriptor of the file at the path; -1 with the error (permErr when
// access is refused, notAFileErr for a named pipe or a socket, which hold
// no file's bytes). The file is opened without waiting, so a pipe is
// refused at once instead of blocking until a writer comes.
int OpenForkFile(const std::string& path, int flags, OSErr& error) {
  const int descriptor = open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) {
    error = errno == EACCES || errno == EROFS ? OSErr{permErr} : ErrorOfErrno(errno);
    return -1;
  }
  struct stat status {};
  if (fstat(descriptor, &status) != 0) {
    error = ErrorOfErrno(errno);
  } else {
    error = S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode) ? notAFileErr : noErr;
  }
  // Non-blocking mode was wanted only for the open itself; clearing it leaves later reads and
  // writes in ordinary blocking mode.
  if (error == noErr && fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK) != 0) {
    error = ErrorOfErrno(errno);
  }
  if (error == noErr) return descriptor;
  // Reached only after a successful open that failed a later check. The cause is already stored in
  // `error`, so close cannot overwrite it.
  close(descriptor);
  return -1;
}

}  // namespace

OSErr FSGetDataForkName(HFSUniStr255* dataForkName) {
  if (dataForkName == nullptr) return paramErr;
  // The data fork is the one with the empty name, which FSOpenFork accepts as length 0. The
  // characters are left unset.
  dataForkName->length = 0;
  return noErr;
}

OSErr FSGetResourceForkName(HFSUniStr255* resourceForkName) {
  if (resourceForkName == nullptr) return paramErr;
  // The view leaves out the terminating zero, so the length is 13 units and 26 bytes are copied.
  const std::u16string_view name(kResourceForkName);
  resourceForkName->length = static_cast<UInt16>(name.size());
  std::memcpy(resourceForkName->unicode, name.data(), name.size() * 2);
  return noErr;
}

OSErr FSOpenFork(const FSRef* ref, UniCharCount forkNameLength, const UniChar* forkName, SInt8 permissions,
                 FSIORefNum* forkRefNum) {
  if (forkRefNum == nullptr) return paramErr;
  *forkRefNum = 0;
  const bool resource = IsForkName(forkNameLength, forkName, kResourceForkName);
  if (!resource && !IsForkName(forkNameLength, forkName, u"")) return errFSBadForkName;
  std::string path;
  struct stat status {};
  const OSErr error = fmhost::ExistingPathOfRef(ref, path, status);
  if (error != noErr) return error;
  if (S_ISDIR(status.st_mode)) return notAFileErr;
  // Any permission other than read-only or write-only asks for both. The descriptor stays -1 for a
  // resource fork, which is accepted only with fsRdPerm.
  OpenFork fork{-1, permissions != fsWrPerm, permissions != fsRdPerm, 0};
  if (resource) {
    if (permissions != fsRdPerm) return wrPermErr;
  } else {
    int flags = permissions == fsRdPerm ? O_RDONLY : permissions == fsWrPerm ? O_WRONLY : O_RDWR;
    OSErr error = noErr;
    fork.descriptor = OpenForkFile(path, flags, error);
    // fsCurPerm means whatever access can be had: a refused read-write open is tried again
    // read-only, and clearing `writable` makes later writes return wrPermErr. An explicit
    // read-write request fails instead.
    if (error == permErr && permissions == fsCurPerm) {
      fork.writable = false;
      fork.descriptor = OpenForkFile(path, O_RDONLY, error);
    }
    if (error != noErr) return error;
  }
  *forkRefNum = Forks().Add(fork);
  if (*forkRefNum == 0) {
    // The table took no entry, so nothing else would ever close this descriptor.
    if (fork.descriptor >= 0) close(fork.descriptor);
    return memFullErr;
  }
  return noErr;
}

OSErr FSCloseFork(FSIORefNum forkRefNum) { return Forks().Remove(forkRefNum); }

OSErr FSFlushFork(FSIORefNum forkRefNum) {
  return Forks().With(forkRefNum, [](OpenFork& fork) -> OSErr {
    // Forks that cannot have been written through this number succeed without an fsync.
    return fork.descriptor >= 0 && fork.writable && fsync(fork.descriptor) != 0 ? ErrorOfErrno(errno) : OSErr{noErr};
  });
}

OSErr FSGetForkSize(FSIORefNum forkRefNum, SInt64* forkSize) {
  if (forkSize == nullptr) return paramErr;
  return Forks().With(forkRefNum, [forkSize](OpenFork& fork) -> OSErr { return SizeOf(fork, *forkSize); });
}

OSErr FSSetForkSize(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset) {
  return Forks().With(forkRefNum, [&](OpenFork& fork) -> OSErr {
    if (!fork.writable || fork.descriptor < 0) return wrPermErr;
    SInt64 size = 0;
    // The computed position becomes the new size, so fsFromLEOF with offset -10 cuts the last ten
    // bytes.
    const OSErr error = PositionOf(fork, positionMode, positionOffset, size);
    if (error != noErr) return error;
    if (ftruncate(fork.descriptor, size) != 0) return ErrorOfErrno(errno);
    // Keeps the mark inside a shortened fork: cutting to 40 moves a mark of 70 to 40. Growing
    // leaves it alone.
    fork.mark = std::min(fork.mark, size);
    return noErr;
  });
}

OSErr FSGetForkPosition(FSIORefNum forkRefNum, SInt64* position) {
  if (position == nullptr) return paramErr;
  return Forks().With(forkRefNum, [position](OpenFork& fork) -> OSErr {
    *position = fork.mark;
    return noErr;
  });
}

OSErr FSSetForkPosition(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset) {
  return Forks().With(forkRefNum, [&](OpenFork& fork) -> OSErr {
    SInt64 position = 0;
    SInt64 size = 0;
    OSErr error = PositionOf(fork, positionMode, positionOffset, position);
    if (error == noErr) error = SizeOf(fork, size);
    if (error != noErr) return error;
    // A target past the end stops at the end and reports eofErr: 150 in a fork of 100 bytes sets
    // the mark to 100. Errors found earlier leave the mark unchanged.
    fork.mark = std::min(position, size);
    return position > size ? OSErr{eofErr} : OSErr{noErr};
  });
}

OSErr FSReadFork(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset, ByteCount requestCount,
                 void* buffer, ByteCount* actualCount) {
  if (actualCount != nullptr) *actualCount = 0;
  if (buffer == nullptr && requestCount > 0) return paramErr;
  return Forks().With(forkRefNum, [&](OpenFork& fork) -> OSErr {
    if (!fork.readable) return permErr;
    SInt64 position = 0;
    const OSErr error = PositionOf(fork, positionMode, positionOffset, position);
    if (error != noErr) return error;
    ByteCount done = 0;
    // Repeats because pread may return less than asked. A resource fork skips the loop, so a
    // nonzero request ends in eofErr with no bytes.
    while (done < requestCount && fork.descriptor >= 0) {
      const ssize_t read = pread(fork.descriptor, static_cast<char*>(buffer) + done, requestCount - done,
                                 static_cast<off_t>(position + done));
      if (read < 0 && errno == EINTR) continue;
      if (read < 0) return ErrorOfErrno(errno);
      if (read == 0) break;
      done += static_cast<ByteCount>(read);
    }
    // A short read still counts: asking for 20 bytes at 90 of 100 delivers 10, moves the mark to
    // 100 and returns eofErr. A read error returns earlier, leaving the mark as it was and the
    // count at 0.
    fork.mark = position + static_cast<SInt64>(done);
    if (actualCount != nullptr) *actualCount = done;
    return done < requestCount ? OSErr{eofErr} : OSErr{noErr};
  });
}

OSErr FSWriteFork(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset, ByteCount requestCount,
                  const void* buffer, ByteCount* actualCount) {
  if (actualCount != nullptr) *actualCount = 0;
  if (buffer == nullptr && requestCount > 0) return paramErr;
  return Forks().With(forkRefNum, [&](OpenFork& fork) -> OSErr {
    if (!fork.writable || fork.descriptor < 0) return wrPermErr;
    SInt64 position = 0;
    const OSErr error = PositionOf(fork, positionMode, positionOffset, position);
    if (error != noErr) return error;
    ByteCount done = 0;
    OSErr result = noErr;
    while (done < requestCount) {
      const ssize_t written = pwrite(fork.descriptor, static_cast<const char*>(buffer) + done, requestCount - done,
                                     static_cast<off_t>(position + done));
      if (written < 0 && errno == EINTR) continue;
      // A write of no bytes is treated as an error, since repeating it might never finish.
      if (written <= 0) {
        result = written < 0 ? ErrorOfErrno(errno) : OSErr{ioErr};
        break;
      }
      done += static_cast<ByteCount>(written);
    }
    // Unlike a read error, a failed write still moves the mark and reports the bytes already
    // stored, so the caller can tell how far it came.
    fork.mark = position + static_cast<SInt64>(done);
    if (actualCount != nullptr) *actualCount = done;
    return result;
  });
}

// `count` carries the request in and the bytes transferred out; it becomes 0 when the number is
// not open.
OSErr FSRead(FSIORefNum refNum, long* count, void* buffPtr) {
  if (count == nullptr || *count < 0) return paramErr;
  ByteCount actual = 0;
  const OSErr error = FSReadFork(refNum, fsAtMark, 0, static_cast<ByteCount>(*count), buffPtr, &actual);
  *count = static_cast<long>(actual);
  return error;
}

OSErr FSWrite(FSIORefNum refNum, long* count, const void* buffPtr) {
  if (count == nullptr || *count < 0) return paramErr;
  ByteCount actual = 0;
  const OSErr error = FSWriteFork(refNum, fsAtMark, 0, static_cast<ByteCount>(*count), buffPtr, &actual);
  *count = static_cast<long>(actual);
  return error;
}

OSErr SetFPos(FSIORefNum refNum, short posMode, long posOff) {
  return FSSetForkPosition(refNum, static_cast<UInt16>(posMode), posOff);
}

OSErr GetFPos(FSIORefNum refNum, long* filePos) {
  SInt64 position = 0;
  const OSErr error = FSGetForkPosition(refNum, &position);
  // Written on failure too, as 0, and a null `filePos` is allowed.
  if (filePos != nullptr) *filePos = static_cast<long>(position);
  return error;
}

OSErr GetEOF(FSIORefNum refNum, long* logEOF) {
  SInt64 size = 0;
  const OSErr error = FSGetForkSize(refNum, &size);
  if (logEOF != nullptr) *logEOF = static_cast<long>(size);
  return error;
}

// The size counts from the start, so a negative one ends in posErr.
OSErr SetEOF(FSIORefNum refNum, long logEOF) { return FSSetForkSize(refNum, fsFromStart, logEOF); }
