/*
 * Supplies the fixed data of a new base and turns records in memory into bytes in its files.
 * AppendSearchingFile brings a record into file order in a scratch buffer, then either writes it
 * at the end or looks for an equal one first. The comparison is made on file-order bytes, so
 * records match only when all their bytes agree, padding included.
 */
#include "db_records.h"

#include <cstring>

const char kResultTexts[4][kResultSize] = {{'\xBD', '-', '\xBD'}, "1-0", "0-1", "*"};

sPosition standardStartPosition() {
  static constexpr std::uint8_t kBackRank[8] = {dbpiece::kRook, dbpiece::kKnight, dbpiece::kBishop, dbpiece::kQueen,
                                                dbpiece::kKing, dbpiece::kBishop, dbpiece::kKnight, dbpiece::kRook};
  sPosition position{};
  for (int file = 0; file < 8; ++file) {
    position.squares[file] = kBackRank[file] + dbpiece::kWhite;
    position.squares[8 + file] = dbpiece::kPawn + dbpiece::kWhite;
    position.squares[48 + file] = dbpiece::kPawn;
    position.squares[56 + file] = kBackRank[file];
  }
  position.whiteToMove = 1;
  position.enPassant = dbpiece::kNoEnPassant;
  position.whiteQueenSide = position.whiteKingSide = position.blackQueenSide = position.blackKingSide = 1;
  return position;
}

namespace {
// Draw and none swap places (index 0 is code 3, index 3 is code 0) while the two wins keep their
// number. The mapping is its own inverse, so both tables are alike.
constexpr std::uint32_t kIndexToCode[4] = {3, 1, 2, 0};
constexpr std::uint32_t kCodeToIndex[4] = {3, 1, 2, 0};

bool isSeparator(char c) { return c == '\\' || c == '/'; }

constexpr int kMaxRecordBytes = 1024;
}  // namespace

std::uint32_t resultIndexToCode(std::uint32_t index) { return index < 4 ? kIndexToCode[index] : 0; }
std::uint32_t resultCodeToIndex(std::uint32_t code) { return code < 4 ? kCodeToIndex[code] : 3; }

void SetFileDB(char* path, const char* extension, int replace) {
  // A separator clears the dot found so far, so a dot in a folder name does not count: "a.b/c"
  // with ".dbh" becomes "a.b/c.dbh".
  char* dot = nullptr;
  for (char* at = path; *at; ++at) {
    if (*at == '.') dot = at;
    else if (isSeparator(*at)) dot = nullptr;
  }
  if (!dot) {
    std::strcat(path, extension);
  } else if (replace) {
    std::strcpy(dot, extension);
  }
}

namespace {
// The record in file order, in a zeroed buffer.
void fileOrderRecord(unsigned char* buffer, const void* record, int size, int count, ByteSwapTemplate itemTemplate) {
  // The caller has already limited size to kMaxRecordBytes. Swapping this copy leaves the caller's
  // record unchanged.
  std::memset(buffer, 0, kMaxRecordBytes);
  std::memcpy(buffer, record, static_cast<std::size_t>(size));
  if (itemTemplate) CByteSwap::ApplyTemplate(buffer, itemTemplate, count, 0);
}

long endOffset(std::FILE* file) {
  if (std::fseek(file, 0, SEEK_END) != 0) return -1;
  return std::ftell(file);
}

bool writeAt(std::FILE* file, long offset, const unsigned char* bytes, int size) {
  return std::fseek(file, offset, SEEK_SET) == 0 &&
         std::fwrite(bytes, 1, static_cast<std::size_t>(size), file) == static_cast<std::size_t>(size) &&
         std::fflush(file) == 0;
}

// The index of the first record equal to the new one, or of the slot after
// the last whole record (where a partial trailing record is overwritten).
long findOrAppend(std::FILE* file, const unsigned char* wanted, int size) {
  if (std::fseek(file, 0, SEEK_SET) != 0) return -1;
  unsigned char stored[kMaxRecordBytes];
  long index = 0;
  while (std::fread(stored, 1, static_cast<std::size_t>(size), file) == static_cast<std::size_t>(size)) {
    if (std::memcmp(stored, wanted, static_cast<std::size_t>(size)) == 0) return index;
    ++index;
  }
  // A read error also ends the loop; without this test the new record would overwrite one in the
  // middle of the file.
  if (std::ferror(file)) return -1;
  return writeAt(file, index * size, wanted, size) ? index : -1;
}
}  // namespace

long AppendSearchingFile(std::FILE* file, const void* record, int size, int count, ByteSwapTemplate itemTemplate,
                         bool append) {
  if (!file || size < 0 || size > kMaxRecordBytes || count < 0) return -1;
  // With nothing to store, append mode still gives a usable offset, the present end of the file,
  // and writes nothing.
  if (count == 0 || size == 0) return append ? endOffset(file) : -1;
  unsigned char buffer[kMaxRecordBytes];
  fileOrderRecord(buffer, record, size, count, itemTemplate);
  if (!append) return findOrAppend(file, buffer, size);
  const long offset = endOffset(file);
  return offset >= 0 && writeAt(file, offset, buffer, size) ? offset : -1;
}
