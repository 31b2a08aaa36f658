/*
 * Reads the open base's files for the searches and applies the query operators. gameCount bounds
 * the number of games, HeaderReader streams their headers in batches, and TextRecords holds a
 * value file in memory and cuts records out of it. textMatches and numberMatches then compare a
 * stored value with the query's, and answer false to an unknown operator.
 */
#include "search_support.h"

#include <algorithm>
#include <cstring>

#include "db_engine.h"

namespace searchsupport {
namespace {
constexpr std::size_t kHeaderBatch = 512;

long fileRecords(std::FILE* file, std::size_t size) {
  // Leaves the file at its end, so callers seek before they read. The division drops an incomplete
  // last record.
  if (!file || std::fseek(file, 0, SEEK_END) != 0) return 0;
  const long bytes = std::ftell(file);
  return bytes < 0 ? 0 : bytes / static_cast<long>(size);
}

char foldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool startsWithFolded(const char* stored, const char* value) {
  // A stored text that ends early differs at its NUL, which stops the loop before it reads
  // further. An empty value matches any text.
  for (; *value; ++stored, ++value)
    if (foldAscii(*stored) != foldAscii(*value)) return false;
  return true;
}
}  // namespace

long gameCount(std::FILE* headers) {
  std::FILE* main = dbEngine().HFile;
  sDBHeader header{};
  if (!main || std::fseek(main, 0, SEEK_SET) != 0 ||
      CByteSwap::fread(&header, sizeof header, 1, main, sDBHeader_ByteSwapFunc) != 1)
    return 0;
  const long count = std::min<long>(header.gameCount, fileRecords(headers, sizeof(sGameHeader)));
  if (headers) std::fseek(headers, 0, SEEK_SET);
  return count;
}

HeaderReader::HeaderReader(std::FILE* headers) : mFile(headers) {
  if (mFile) std::fseek(mFile, 0, SEEK_SET);
}

bool HeaderReader::next(sGameHeader& header) {
  if (mAt == mBuffer.size()) {
    if (!mFile) return false;
    mBuffer.resize(kHeaderBatch);
    // The buffer shrinks to the records really read. After a short last batch the next call reads
    // nothing and returns false.
    mBuffer.resize(CByteSwap::fread(mBuffer.data(), sizeof(sGameHeader), kHeaderBatch, mFile, sGameHeader_ByteSwapFunc));
    mAt = 0;
    if (mBuffer.empty()) return false;
  }
  header = mBuffer[mAt++];
  return true;
}

std::vector<unsigned char> readWholeFile(const char* extension) {
  basefile::File file = basefile::open(extension, "rb");
  std::vector<unsigned char> bytes;
  const long size = fileRecords(file.get(), 1);
  if (size <= 0 || std::fseek(file.get(), 0, SEEK_SET) != 0) return bytes;
  bytes.resize(static_cast<std::size_t>(size));
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file.get()));
  return bytes;
}

// The count is taken from mBytes, which must stay declared before it; recordSize must not be 0.
TextRecords::TextRecords(const char* extension, std::size_t recordSize)
    : mBytes(readWholeFile(extension)), mSize(recordSize), mCount(mBytes.size() / recordSize) {}

std::string TextRecords::text(std::size_t record) const {
  if (record >= mCount) return {};
  const char* at = reinterpret_cast<const char*>(mBytes.data() + record * mSize);
  return std::string(at, strnlen(at, mSize));
}

long leadingNumber(const char* text) {
  const char* at = text;
  const bool negative = *at == '-';
  if (*at == '-' || *at == '+') ++at;
  long value = 0;
  for (; *at >= '0' && *at <= '9'; ++at) {
    // Tested before the multiplication, so value never passes 1000000000009, well inside a 64-bit
    // long.
    if (value > 100000000000L) break;  // far beyond any stored number
    value = value * 10 + (*at - '0');
  }
  return negative ? -value : value;
}

int compareFolded(const char* a, const char* b) {
  for (;; ++a, ++b) {
    // Bytes compare as unsigned, so those above 127 sort after ASCII. A text that is a prefix of
    // the other comes first: "ab" against "abc" gives -1.
    const unsigned char x = static_cast<unsigned char>(foldAscii(*a)), y = static_cast<unsigned char>(foldAscii(*b));
    if (x != y || !x) return x < y ? -1 : x > y ? 1 : 0;
  }
}

bool textMatches(int op, const char* stored, const char* value) {
  switch (op) {
    case 1: return compareFolded(stored, value) == 0;
    case 2: return compareFolded(stored, value) != 0;
    case 3: return startsWithFolded(stored, value);
    case 4: return !startsWithFolded(stored, value);
    // strstr compares letters exactly, while operators 1 to 4 fold ASCII case.
    case 5: return std::strstr(stored, value) != nullptr;
    case 6: return std::strstr(stored, value) == nullptr;
    default: return false;
  }
}

bool numberMatches(int op, long stored, long value) {
  switch (op) {
    case 1: return stored == value;
    case 2: return stored != value;
    case 3: return stored < value;
    case 4: return stored >= value;
    case 5: return stored <= value;
    case 6: return stored > value;
    default: return false;
  }
}
}  // namespace searchsupport
