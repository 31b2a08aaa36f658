// Checksums of installed files for the support report: every file under a
// folder is listed with a 32-bit checksum of its data fork, so that support
// staff can tell damaged or altered files from good ones.
//
// The checksum is Adler-32 with both running sums starting at 0 (the
// published form starts the first sum at 1), so an empty file sums to 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "CFile.h"
#include "CString.h"
#include "Files.h"

// The running state of one checksum; bytes may arrive in any number of
// pieces.
class ReportChecksum {
 public:
  void Update(const std::uint8_t* bytes, std::size_t count);
  std::uint32_t Value() const { return (mSecond << 16) | mFirst; }

 private:
  std::uint32_t mFirst = 0;
  std::uint32_t mSecond = 0;
};

// The one read buffer shared by the checksums of a report: allocated by
// the start, freed by the finish. Files are read through it in blocks of
// its size, so a file of any length costs no more memory.
void StartChecksumReporting();
void FinishChecksumReporting();
inline constexpr std::size_t kChecksumBufferSize = 0x100000;

// The checksum of the file at that path in `sum` (0 first). 0 on success;
// the file's open or read error (notAFileErr, at once, for anything but a
// regular file: a FIFO, a device); memFullErr when reporting has not been
// started.
OSErr ChecksumAdler32ForPath(const std::filesystem::path& path, std::uint32_t* sum);
OSErr ChecksumAdler32ForFSSpec(FSSpec* file, unsigned long* sum);
// The checksum of the file's data fork, or 0 when any step fails.
unsigned long CheckSumForFile(CFile file);

// A checksum as a report shows it: upper-case hexadecimal, at least 8
// digits; "--------" for a file that could not be summed.
CString ChecksumText(std::uint32_t sum);
CString FailedChecksumText();

// The listing of every file under the folder, depth first, entries sorted
// by name. A sub-folder shows its path relative to the top folder (a
// folder path ends with ":"), its entries indented 4 spaces deeper, and a
// closing "----"; the top listing starts and ends with an empty line.
// Links are never followed into folders: a link to a folder is listed as a
// file that cannot be summed. `prefixLength` 0 at the top means the top
// folder's full path length.
CString ListDirectoryChecksums(FSSpec folder, int depth, unsigned long prefixLength);
CString ListDirectoryChecksums(const CFile& folder, int depth, unsigned long prefixLength);
