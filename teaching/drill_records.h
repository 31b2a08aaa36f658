// The best drill times, "Drills.rec": 40 entries of 36 bytes, one for each
// drill kind (0 to 7) and piece choice (1 queen to 5 any piece), entry
// kind x 5 + choice - 1. An entry holds the holder's name (32 bytes,
// NUL-terminated, empty when there is no best time) and the time in seconds
// as a little-endian 32-bit word (0 when there is none). The file is always
// written whole through a temporary file renamed over it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr std::size_t kDrillRecordNameSize = 32;
inline constexpr std::size_t kDrillRecordEntrySize = 36;
inline constexpr int kDrillRecordEntries = 40;
inline constexpr std::size_t kDrillRecordFileSize = kDrillRecordEntrySize * kDrillRecordEntries;
static_assert(kDrillRecordFileSize == 1440, "the best-times file is 1,440 bytes");

struct DrillRecordEntry {
  std::string name;  // at most 31 bytes
  std::uint32_t seconds = 0;
  bool empty() const { return name.empty() || seconds == 0; }
};

class DrillRecords {
 public:
  // The table of a file's bytes: entries past what the bytes hold stay
  // empty; a name without its NUL ends at the field's end.
  static DrillRecords fromBytes(const std::uint8_t* bytes, std::size_t size);
  std::vector<std::uint8_t> toBytes() const;

  // The entry of a kind and piece choice (a choice above 5 is any piece);
  // null outside kinds 0-7 and choices 1 and up.
  DrillRecordEntry* entry(int kind, int choice);
  const DrillRecordEntry* entry(int kind, int choice) const;

  // Applies a finished drill: a first time, or one below the best, makes
  // the user the holder (name cut to 31 bytes). True when it did.
  bool applyResult(int kind, int choice, const std::string& name, std::uint32_t seconds);

 private:
  std::array<DrillRecordEntry, kDrillRecordEntries> entries_{};
};

// The table of the file: empty entries for a missing file and past what a
// short file holds; false with a reason when the file exists but cannot be
// read, or is no regular file (a FIFO or a device is refused at once).
bool loadDrillRecords(const std::string& path, DrillRecords& records, std::string& error);
// Writes the table whole: a temporary file in the same folder, renamed over
// the old one. False with the reason on any failure (the old file is kept);
// what is no regular file is never replaced.
bool saveDrillRecords(const std::string& path, const DrillRecords& records, std::string& error);

// One row of the best-times dialog for a kind: the piece choice, whether the
// row is shown (the pin drill has no knight row, the avert-mate drill only
// the any-piece row), the holder and the time as "m:ss", both "*****" for an
// empty entry.
struct DrillResultRow {
  int choice = 0;
  bool shown = true;
  std::string name;
  std::string time;
};
std::array<DrillResultRow, 5> drillResultRows(const DrillRecords& records, int kind);
