/*
 * Finds a record's number through a map kept for each file extension, or appends the record and
 * adds it to the map. The map serves only while the base path and file size match the remembered
 * ones; otherwise rebuild reads the file again. A failed read or write resets the index.
 */
#include "value_index.h"

#include <map>
#include <string>
#include <unordered_map>

#include "base_file.h"
#include "db_engine.h"
#include "db_records.h"

namespace {
struct FileIndex {
  std::string base;
  // No real size equals -1, so a new or reset index is rebuilt before use.
  long fileSize = -1;
  long records = 0;
  std::unordered_map<std::string, long> firstIndex;
};

std::map<std::string, FileIndex>& indexes() {
  static std::map<std::string, FileIndex> all;
  return all;
}

bool& indexingEnabled() {
  static bool enabled = true;
  return enabled;
}

long sizeOf(std::FILE* file) { return std::fseek(file, 0, SEEK_END) == 0 ? std::ftell(file) : -1; }

bool rebuild(FileIndex& index, std::FILE* file, int size, long fileSize) {
  index = FileIndex{dbEngine().basePath, fileSize, 0, {}};
  if (std::fseek(file, 0, SEEK_SET) != 0) return false;
  std::string record(static_cast<std::size_t>(size), '\0');
  // emplace keeps the first of equal records while the count still advances: A, A, B gives A
  // number 0, B number 2 and three records.
  while (std::fread(record.data(), 1, record.size(), file) == record.size())
    index.firstIndex.emplace(record, index.records++);
  return !std::ferror(file);
}
}  // namespace

long storeValueRecord(std::FILE* file, const char* extension, const void* record, int size) {
  if (basefile::failsAt(basefile::Step::kWrite)) return -1;
  if (!indexingEnabled()) return AppendSearchingFile(file, record, size, 1, nullptr, false);
  if (!file || size <= 0) return -1;
  const long fileSize = sizeOf(file);
  if (fileSize < 0) return -1;
  FileIndex& index = indexes()[extension];
  if ((index.base != dbEngine().basePath || index.fileSize != fileSize) && !rebuild(index, file, size, fileSize)) {
    index = FileIndex{};
    return -1;
  }
  const std::string bytes(static_cast<const char*>(record), static_cast<std::size_t>(size));
  if (const auto found = index.firstIndex.find(bytes); found != index.firstIndex.end()) return found->second;
  const long at = index.records;
  // Writes after the last whole record, not at the file's end: with 10-byte records in a 25-byte
  // file it starts at byte 20, over the partial record.
  if (std::fseek(file, at * size, SEEK_SET) != 0 || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() ||
      std::fflush(file) != 0) {
    index = FileIndex{};
    return -1;
  }
  index.firstIndex.emplace(bytes, at);
  ++index.records;
  index.fileSize = sizeOf(file);
  return at;
}

void setValueIndexing(bool enabled) {
  indexingEnabled() = enabled;
  forgetValueIndexes();
}

void forgetValueIndexes() { indexes().clear(); }
