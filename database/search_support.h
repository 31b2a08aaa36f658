// What the searches of a base share: the game count and the game headers
// read in base order, the fixed-size text records of a value file, and the
// comparisons of the query operators.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base_file.h"
#include "db_records.h"

namespace searchsupport {
// The game count of the open base's main file, no more than the headers
// its header file holds; 0 when either cannot be read.
long gameCount(std::FILE* headers);

// The game headers in base order, read through a buffer.
class HeaderReader {
 public:
  explicit HeaderReader(std::FILE* headers);
  // The next header; false at the end of the file.
  bool next(sGameHeader& header);

 private:
  std::FILE* mFile;
  std::vector<sGameHeader> mBuffer;
  std::size_t mAt = 0;
};

// A whole file of the open base in memory; empty when it cannot be read.
std::vector<unsigned char> readWholeFile(const char* extension);

// The records of a file of fixed-size texts; a record that fills its width
// is taken at exactly that width. A record number beyond the file is the
// empty text.
class TextRecords {
 public:
  TextRecords(const char* extension, std::size_t recordSize);
  std::size_t count() const { return mCount; }
  std::string text(std::size_t record) const;

 private:
  std::vector<unsigned char> mBytes;
  std::size_t mSize;
  std::size_t mCount;
};

// The leading decimal integer of a text (an optional sign and digits;
// anything else reads 0).
long leadingNumber(const char* text);
// Case-insensitive comparison of ASCII letters; <0, 0, >0.
int compareFolded(const char* a, const char* b);
// The text operators against a stored text.
bool textMatches(int op, const char* stored, const char* value);
// The number operators with the stored value on the left.
bool numberMatches(int op, long stored, long value);
}  // namespace searchsupport
