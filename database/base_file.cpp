/*
 * Opens, reads and durably writes files, taking the paths of the open base from the engine's
 * basePath. Reads go through readAt, where a failed seek and a short read count alike as failure.
 * A durable write runs through writing, flushing, fsync and closing, and must succeed in all of
 * them. The fault hook is one setting shared by the whole program. writeDurably forces only a
 * file's content to the disk, so a caller that creates a file must call syncFolder afterwards.
 */
#include "base_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <utility>

#include "RegularFiles.h"

namespace basefile {
File open(const char* extension, const char* mode) {
  char path[kMaxPathLength];
  dbFilePath(dbEngine().basePath, extension, path);
  return File(openRegularFileStream(path, mode));
}

// Reading fewer than count items is a failure, though items may then already be partly filled.
bool readAt(std::FILE* file, long offset, void* items, std::size_t size, std::size_t count,
            ByteSwapTemplate itemTemplate) {
  return file && offset >= 0 && std::fseek(file, offset, SEEK_SET) == 0 &&
         CByteSwap::fread(items, size, count, file, itemTemplate) == count;
}

bool readText(std::FILE* file, std::uint32_t index, std::size_t size, char* text) {
  // One byte more than the record is cleared, so text that fills all size bytes still ends in a
  // zero.
  std::memset(text, 0, size + 1);
  const long offset = static_cast<long>(index) * static_cast<long>(size);
  if (readAt(file, offset, text, size, 1, nullptr)) return true;
  // A short read may have left part of a record behind; clearing again makes a failure give an
  // empty string.
  std::memset(text, 0, size + 1);
  return false;
}

bool sync(std::FILE* file) {
  // The order matters: fflush hands the stream's buffer to the system, and only then can fsync
  // force those bytes to the disk.
  return !failsAt(Step::kFlush) && std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
}

namespace {
FaultHook& faultHook() {
  static FaultHook hook = nullptr;
  return hook;
}
}  // namespace

void setFaultHook(FaultHook hook) { faultHook() = hook; }

bool failsAt(Step step) { return faultHook() && faultHook()(step); }

bool rename(const char* from, const char* to) {
  return !failsAt(Step::kRename) && replaceRegularFile(from, to) == FileSave::kSaved;
}

bool writeDurably(const std::string& path, const std::string& text) {
  if (failsAt(Step::kWrite)) return false;
  std::FILE* file = openRegularFileStream(path.c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size() && sync(file);
  // fclose stands first so that it runs even when writing failed; the other way round, a failed
  // write would leave the stream open.
  return std::fclose(file) == 0 && written;
}

bool appendDurably(const std::string& path, const std::string& lines) {
  if (failsAt(Step::kWrite)) return false;
  std::FILE* file = openRegularFileStream(path.c_str(), "ab");
  if (!file) return false;
  // fputs stops at the first zero byte, so lines must be plain text without one.
  const bool written = std::fputs(lines.c_str(), file) >= 0 && sync(file);
  return std::fclose(file) == 0 && written;
}

bool syncFolder(const std::string& path) {
  if (failsAt(Step::kFlush)) return false;
  const std::size_t slash = path.find_last_of('/');
  // "Base.djn" gives ".", "/Base.djn" gives "/" and "/games/Base.djn" gives "/games".
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const int handle = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (handle < 0) return false;
  const bool synced = ::fsync(handle) == 0;
  return ::close(handle) == 0 && synced;
}

std::string pathOf(const char* extension) {
  char path[kMaxPathLength];
  dbFilePath(dbEngine().basePath, extension, path);
  return path;
}

namespace {
// Each value file with its extension.
constexpr std::pair<File ValueFiles::*, const char*> kValueFiles[] = {
    {&ValueFiles::events, ".dbt"},     {&ValueFiles::sites, ".dbl"},      {&ValueFiles::dates, ".dbd"},
    {&ValueFiles::rounds, ".dbr"},     {&ValueFiles::players, ".dbj"},    {&ValueFiles::countries, ".dbc"},
    {&ValueFiles::titles, ".dbo"},     {&ValueFiles::keyCodes, ".dbe"},   {&ValueFiles::results, ".dbf"},
    {&ValueFiles::annotators, ".dba"}, {&ValueFiles::remarks, ".dbn"}};
}  // namespace

ValueFiles::ValueFiles(const char* mode) {
  // A file that does not open leaves its member null and the others are still tried; callers find
  // out through allOpen or firstUnopened.
  for (const auto& [file, extension] : kValueFiles) this->*file = open(extension, mode);
}

const char* ValueFiles::firstUnopened() const {
  for (const auto& [file, extension] : kValueFiles)
    if (!(this->*file)) return extension;
  return nullptr;
}
}  // namespace basefile
