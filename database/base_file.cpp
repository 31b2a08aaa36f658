#include "base_file.h"

#include <unistd.h>

#include <cstring>

namespace basefile {
File open(const char* extension, const char* mode) {
  char path[kMaxPathLength];
  dbFilePath(dbEngine().basePath, extension, path);
  return File(std::fopen(path, mode));
}

bool readAt(std::FILE* file, long offset, void* items, std::size_t size, std::size_t count,
            ByteSwapTemplate itemTemplate) {
  return file && offset >= 0 && std::fseek(file, offset, SEEK_SET) == 0 &&
         CByteSwap::fread(items, size, count, file, itemTemplate) == count;
}

void readText(std::FILE* file, std::uint32_t index, std::size_t size, char* text) {
  std::memset(text, 0, size + 1);
  const long offset = static_cast<long>(index) * static_cast<long>(size);
  if (!readAt(file, offset, text, size, 1, nullptr)) std::memset(text, 0, size + 1);
}

bool sync(std::FILE* file) {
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

bool rename(const char* from, const char* to) { return !failsAt(Step::kRename) && std::rename(from, to) == 0; }

ValueFiles::ValueFiles(const char* mode)
    : events(open(".dbt", mode)),
      sites(open(".dbl", mode)),
      dates(open(".dbd", mode)),
      rounds(open(".dbr", mode)),
      players(open(".dbj", mode)),
      countries(open(".dbc", mode)),
      titles(open(".dbo", mode)),
      keyCodes(open(".dbe", mode)),
      results(open(".dbf", mode)),
      annotators(open(".dba", mode)),
      remarks(open(".dbn", mode)) {}

bool ValueFiles::allOpen() const {
  return events && sites && dates && rounds && players && countries && titles && keyCodes && results && annotators &&
         remarks;
}
}  // namespace basefile
