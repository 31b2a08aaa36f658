// Opening the files a reader is given (a user's files, the data folder's
// files) so that a path naming something else cannot stall or mislead it,
// and saving whole files so that a failure never loses the old contents.
//
// A file is opened without waiting (a FIFO would wait for a writer, for
// ever), and only a regular file is taken: a FIFO, a socket, a device or a
// folder is refused at once, and so is a file larger than the reader's
// bound, before any of it is read. A link is followed to what it names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <vector>

enum class RegularFileOpen {
  kOpened,
  kCannotOpen,       // missing, no access, ... (errno says which)
  kNotARegularFile,  // a folder, a FIFO, a socket or a device
  kTooLarge,         // larger than the reader's bound
  kCannotRead,       // opened, but a read failed (readRegularFile only)
};

inline constexpr std::uint64_t kNoSizeLimit = std::numeric_limits<std::uint64_t>::max();

// What the result means, as the end of a sentence that starts with the
// file's name ("... is not a regular file").
const char* describeRegularFileOpen(RegularFileOpen result);

// Opens path with the open(2) flags (O_RDONLY, O_RDWR, with O_CREAT and
// O_APPEND as wanted; never O_TRUNC); on kOpened, descriptor is the open
// file's (the caller closes it), whose reads and writes block as usual, and
// size (when given) its length.
RegularFileOpen openRegularFile(const char* path, int flags, std::uint64_t sizeLimit, int& descriptor,
                                std::uint64_t* size = nullptr);
RegularFileOpen openRegularFileForReading(const char* path, int& descriptor, std::uint64_t sizeLimit = kNoSizeLimit);
// A stdio stream over the file for mode "r", "r+", "w", "w+", "a" or "a+"
// (with or without "b"), null when it is refused or cannot be opened (the
// reason in result, when given). "w" and "a" create a missing file; "w"
// empties a regular one, and none of them touches what is not one.
std::FILE* openRegularFileStream(const char* path, const char* mode, std::uint64_t sizeLimit = kNoSizeLimit,
                                 RegularFileOpen* result = nullptr);
// The whole file, read into one buffer of its size.
RegularFileOpen readRegularFile(const char* path, std::uint64_t sizeLimit, std::vector<std::uint8_t>& bytes);

enum class FileSave {
  kSaved,
  kNotARegularFile,  // the target is a folder, a FIFO, a socket or a device: left alone
  kFailed,           // errno says why; the target is as it was
};

// True when a file may be put in path's place: path names nothing, or a
// regular file (or a link to one).
bool mayReplaceWithFile(const char* path);
// Puts the file `from` (one just written) in the place of `to` in one step
// (rename). A `to` that exists must be a regular file, or a link to one;
// anything else is refused and nothing is renamed.
FileSave replaceRegularFile(const char* from, const char* to);
// Writes the bytes to a new file beside path, forces them to the disk and
// puts the file in path's place (replaceRegularFile), so that a failed save
// leaves the old file as it was. The new file keeps the old one's access
// mode; a new one gets 0666 less the umask.
FileSave saveFileAtomically(const char* path, const void* bytes, std::size_t size);
