/*
 * Sums files and lists a folder tree with one checksum line per file. ListDirectoryChecksums
 * recurses into real folders and hands other entries to FileLine, which asks
 * ChecksumAdler32ForPath to read the file block by block into a ReportChecksum. The blocks pass
 * through one shared buffer with no lock, so sums must run one at a time, between
 * StartChecksumReporting and FinishChecksumReporting. Outside that span each sum fails with
 * memFullErr and the listing shows dashes.
 */
#include "DataChecksums.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "CProcessUtilities.h"
#include "RegularFiles.h"
#include "MacTypes.h"

namespace {

// The largest prime below 65536, so a reduced sum fits in 16 bits and Value can pack two of them
// into 32.
constexpr std::uint32_t kModulus = 65521;
// The most bytes the two sums can take before the second one could pass
// 32 bits, starting from values below the modulus.
constexpr std::size_t kMaxUnreducedRun = 5552;
constexpr unsigned long kYieldEverything = 0xF;

// Null outside a report, which is also how ChecksumAdler32ForPath knows that reporting has not
// been started.
std::unique_ptr<std::uint8_t[]> gFileBuffer;

// An open file descriptor, closed on every way out.
class ScopedDescriptor {
 public:
  explicit ScopedDescriptor(int descriptor) : mDescriptor(descriptor) {}
  ~ScopedDescriptor() {
    if (mDescriptor >= 0) close(mDescriptor);
  }
  ScopedDescriptor(const ScopedDescriptor&) = delete;
  ScopedDescriptor& operator=(const ScopedDescriptor&) = delete;
  int Get() const { return mDescriptor; }

 private:
  int mDescriptor;
};

// ENOTDIR means that a parent in the path is not a folder, so the file counts as missing too;
// other errors, such as a refused permission, become ioErr.
OSErr ErrorForErrno(int error) { return error == ENOENT || error == ENOTDIR ? fnfErr : ioErr; }

CString FromPath(const std::filesystem::path& path) { return CString(path.c_str(), -1, kCFStringEncodingUTF8); }

std::filesystem::path PosixPath(const CFile& file) {
  return std::filesystem::path(file.GetFullPath(kCFURLPOSIXPathStyle).GetUTF8());
}

// The folder's entries sorted by name, so that two reports of one tree
// read the same whatever order the file system keeps.
std::vector<std::filesystem::path> SortedEntries(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> entries;
  std::error_code error;
  // The error_code overloads keep a bad folder from throwing: one that cannot be opened lists as
  // empty, and an error midway keeps the entries found so far.
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    entries.push_back(it->path());
  }
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.filename().native() < b.filename().native(); });
  return entries;
}

// A folder in its own right, not a link to one: links are never followed.
bool IsRealFolder(const std::filesystem::path& path) {
  std::error_code error;
  // symlink_status looks at the link itself; with status, a link to a parent folder would make the
  // listing recurse without end.
  return std::filesystem::symlink_status(path, error).type() == std::filesystem::file_type::directory;
}

// A negative count would turn into a huge std::size_t, so it is raised to 0.
CString Spaces(int count) { return CString(std::string(static_cast<std::size_t>(std::max(count, 0)), ' ').c_str()); }

CString FileLine(const std::filesystem::path& path) {
  std::uint32_t sum = 0;
  const CString text = ChecksumAdler32ForPath(path, &sum) == noErr ? ChecksumText(sum) : FailedChecksumText();
  return text + CString("    ") + CFile(FromPath(path), kCFURLPOSIXPathStyle).GetFileName() + CString("\n");
}

}  // namespace

void ReportChecksum::Update(const std::uint8_t* bytes, std::size_t count) {
  std::uint32_t first = mFirst;
  std::uint32_t second = mSecond;
  while (count > 0) {
    // A full 1048576-byte block is taken as 188 runs of 5552 bytes and a last one of 4800.
    std::size_t run = std::min(count, kMaxUnreducedRun);
    count -= run;
    // 5552 is 347 times 16, so the byte loop below has work only in a last, shorter run.
    while (run >= 16) {
      for (int i = 0; i < 16; ++i) {
        first += bytes[i];
        second += first;
      }
      bytes += 16;
      run -= 16;
    }
    while (run-- > 0) {
      first += *bytes++;
      second += first;
    }
    // Reduced once per run instead of once per byte. Bytes 1 and 2 give first 3 and second 1 + 3 =
    // 4, so Value is 0x00040003.
    first %= kModulus;
    second %= kModulus;
  }
  mFirst = first;
  mSecond = second;
}

void StartChecksumReporting() { gFileBuffer = std::make_unique<std::uint8_t[]>(kChecksumBufferSize); }

void FinishChecksumReporting() { gFileBuffer.reset(); }

OSErr ChecksumAdler32ForPath(const std::filesystem::path& path, std::uint32_t* sum) {
  *sum = 0;
  if (!gFileBuffer) return memFullErr;
  // Opened without waiting, and only a regular file: a FIFO would wait for
  // a writer and a device (/dev/zero through a link) never end.
  int descriptor = -1;
  const RegularFileOpen opened = openRegularFileForReading(path.c_str(), descriptor);
  if (opened == RegularFileOpen::kNotARegularFile) return notAFileErr;
  ScopedDescriptor file(descriptor);
  // Nothing between the open and this line makes a system call, so errno is still the open's.
  if (file.Get() < 0) return ErrorForErrno(errno);
  ReportChecksum checksum;
  for (;;) {
    const ssize_t count = read(file.Get(), gFileBuffer.get(), kChecksumBufferSize);
    if (count == 0) break;
    if (count < 0) {
      // A signal can interrupt a read before data arrives; the read is repeated, since nothing was
      // consumed.
      if (errno == EINTR) continue;
      return ioErr;
    }
    checksum.Update(gFileBuffer.get(), static_cast<std::size_t>(count));
  }
  *sum = checksum.Value();
  return noErr;
}

OSErr ChecksumAdler32ForFSSpec(FSSpec* file, unsigned long* sum) {
  *sum = 0;
  if (file == nullptr) return paramErr;
  // unsigned long may be 64 bits wide, so the sum goes through a 32-bit variable instead of a cast
  // pointer.
  std::uint32_t value = 0;
  const OSErr error = ChecksumAdler32ForPath(PosixPath(CFile(*file)), &value);
  *sum = value;
  return error;
}

unsigned long CheckSumForFile(CFile file) {
  std::uint32_t sum = 0;
  // An empty file also sums to 0, so a caller cannot tell it from a failure here.
  return ChecksumAdler32ForPath(PosixPath(file), &sum) == noErr ? sum : 0;
}

CString ChecksumText(std::uint32_t sum) {
  CString text;
  text.Format("%08X", static_cast<unsigned int>(sum));
  return text;
}

CString FailedChecksumText() { return CString("--------"); }

CString ListDirectoryChecksums(FSSpec folder, int depth, unsigned long prefixLength) {
  return ListDirectoryChecksums(CFile(folder), depth, prefixLength);
}

CString ListDirectoryChecksums(const CFile& folder, int depth, unsigned long prefixLength) {
  const CString fullPath = folder.GetFullPath(kCFURLHFSPathStyle);
  // The top call measures its own path and passes the length down, so deeper paths are cut at the
  // same place: under "Disk:Game:" (10 characters), "Disk:Game:Maps:" shows as "Maps:".
  if (prefixLength == 0) prefixLength = fullPath.GetLength();
  CString listing;
  if (depth != 0) {
    listing = fullPath;
    listing.TrimLeftCount(prefixLength);
  }
  listing += CString("\n");
  const std::filesystem::path folderPath = PosixPath(folder);
  for (const std::filesystem::path& entry : SortedEntries(folderPath)) {
    listing += Spaces(4 * depth);
    if (IsRealFolder(entry)) {
      listing += ListDirectoryChecksums(CFile(FromPath(entry), kCFURLPOSIXPathStyle), depth + 1, prefixLength);
    } else {
      listing += FileLine(entry);
    }
    CProcessUtilities::Yield(kYieldEverything);
  }
  // The parent has already indented this folder's heading by 4 * (depth - 1); the closing dashes
  // get the same indent, so at depth 2 both start after 4 spaces.
  if (depth >= 2) listing += Spaces(4 * (depth - 1));
  if (depth != 0) listing += CString("----");
  listing += CString("\n");
  return listing;
}
