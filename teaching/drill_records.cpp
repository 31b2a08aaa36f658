/*
 * Converts the table of best drill times between memory and its fixed-size file, judges new
 * results against it and lays it out as dialog rows. Loading hands the raw bytes to fromBytes and
 * saving writes what toBytes returns, so the two conversions must keep the same layout. Lookups by
 * kind and choice, for results and rows alike, go through one index calculation, which also
 * decides what is out of range.
 */
#include "drill_records.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>

#include "RegularFiles.h"
#include "drill_builder.h"

namespace {

constexpr int kChoicesPerKind = 5;

// Built byte by byte, so the result does not depend on the host's byte order: 2C 01 00 00 gives
// 0x12C, 300 seconds. Each byte is widened before its shift, since shifting a promoted int by 24
// could run into the sign bit.
std::uint32_t readLittleEndian32(const std::uint8_t* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

void writeLittleEndian32(std::uint8_t* bytes, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Answers -1 outside the table, which both entry methods turn into null. Choices above 5 share the
// last slot of their kind: kind 2, choice 7 gives 2 x 5 + 5 - 1 = 14.
int entryIndex(int kind, int choice) {
  if (kind < 0 || kind >= drill::kKindCount || choice < 1) return -1;
  return kind * kChoicesPerKind + std::min(choice, kChoicesPerKind) - 1;
}

std::string minutesAndSeconds(std::uint32_t seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%u:%02u", seconds / 60, seconds % 60);
  return text;
}

}  // namespace

DrillRecords DrillRecords::fromBytes(const std::uint8_t* bytes, std::size_t size) {
  DrillRecords records;
  for (int i = 0; i < kDrillRecordEntries; ++i) {
    const std::size_t offset = i * kDrillRecordEntrySize;
    // Only whole entries are taken: with 100 bytes, entries 0 and 1 are read and entry 2, which
    // would end at 108, stays empty.
    if (offset + kDrillRecordEntrySize > size) break;
    const char* name = reinterpret_cast<const char*>(bytes + offset);
    records.entries_[i].name.assign(name, strnlen(name, kDrillRecordNameSize - 1));
    records.entries_[i].seconds = readLittleEndian32(bytes + offset + kDrillRecordNameSize);
  }
  return records;
}

std::vector<std::uint8_t> DrillRecords::toBytes() const {
  std::vector<std::uint8_t> bytes(kDrillRecordFileSize, 0);
  for (int i = 0; i < kDrillRecordEntries; ++i) {
    std::uint8_t* entry = bytes.data() + i * kDrillRecordEntrySize;
    const std::string& name = entries_[i].name;
    // The buffer starts zeroed, so copying at most 31 bytes leaves the terminating NUL in place.
    std::memcpy(entry, name.data(), std::min(name.size(), kDrillRecordNameSize - 1));
    writeLittleEndian32(entry + kDrillRecordNameSize, entries_[i].seconds);
  }
  return bytes;
}

DrillRecordEntry* DrillRecords::entry(int kind, int choice) {
  const int index = entryIndex(kind, choice);
  return index < 0 ? nullptr : &entries_[index];
}

const DrillRecordEntry* DrillRecords::entry(int kind, int choice) const {
  const int index = entryIndex(kind, choice);
  return index < 0 ? nullptr : &entries_[index];
}

bool DrillRecords::applyResult(int kind, int choice, const std::string& name, std::uint32_t seconds) {
  DrillRecordEntry* best = entry(kind, choice);
  // A tie keeps the earlier holder. Stored seconds of 0 mean no time yet, so they must not be
  // compared as a best.
  if (!best || (best->seconds != 0 && best->seconds <= seconds)) return false;
  best->name = name.substr(0, kDrillRecordNameSize - 1);
  best->seconds = seconds;
  return true;
}

bool loadDrillRecords(const std::string& path, DrillRecords& records, std::string& error) {
  // Cleared first, so that a failed load leaves an empty table and not the caller's old one.
  records = DrillRecords();
  int descriptor = -1;
  // Opened without waiting: a FIFO or a device in the file's place is
  // refused at once instead of read for ever.
  const RegularFileOpen opened = openRegularFileForReading(path.c_str(), descriptor);
  if (opened == RegularFileOpen::kCannotOpen) {
    if (errno == ENOENT) return true;
    error = path + ": " + std::strerror(errno);
    return false;
  }
  if (opened != RegularFileOpen::kOpened) {
    error = path + " " + describeRegularFileOpen(opened);
    return false;
  }
  std::vector<std::uint8_t> bytes(kDrillRecordFileSize);
  std::size_t got = 0;
  // A read may deliver less than asked, so the loop goes on until the buffer is full or the file
  // ends.
  while (got < bytes.size()) {
    const ssize_t count = ::read(descriptor, bytes.data() + got, bytes.size() - got);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) {
      ::close(descriptor);
      error = path + ": the file cannot be read";
      return false;
    }
    if (count == 0) break;
    got += static_cast<std::size_t>(count);
  }
  ::close(descriptor);
  records = DrillRecords::fromBytes(bytes.data(), got);
  return true;
}

bool saveDrillRecords(const std::string& path, const DrillRecords& records, std::string& error) {
  const std::vector<std::uint8_t> bytes = records.toBytes();
  switch (saveFileAtomically(path.c_str(), bytes.data(), bytes.size())) {
    case FileSave::kSaved: return true;
    case FileSave::kNotARegularFile:
      error = path + " " + describeRegularFileOpen(RegularFileOpen::kNotARegularFile);
      break;
    case FileSave::kFailed: error = path + ": " + std::strerror(errno); break;
  }
  return false;
}

std::array<DrillResultRow, 5> drillResultRows(const DrillRecords& records, int kind) {
  std::array<DrillResultRow, 5> rows;
  for (int row = 0; row < kChoicesPerKind; ++row) {
    DrillResultRow& shown = rows[row];
    shown.choice = row + 1;
    // A hidden row is still filled in below, so the array index always stays choice - 1.
    shown.shown = !(kind == drill::kPin && shown.choice == 4) && !(kind == drill::kAvertMate && shown.choice != 5);
    const DrillRecordEntry* entry = records.entry(kind, shown.choice);
    const bool empty = !entry || entry->empty();
    shown.name = empty ? "*****" : entry->name;
    shown.time = empty ? "*****" : minutesAndSeconds(entry->seconds);
  }
  return rows;
}
