// The hex dump text of the debug log and the data dump.
#include <cstdio>
#include <string>

#include "CDebugLog.h"

namespace {

constexpr unsigned long kColumns = 16;

bool Printable(unsigned char byte) { return byte >= 0x20 && byte <= 0x7E; }

}  // namespace

// Builds one row: offset and marker, hex columns, then the text column. A bare row has the hex
// columns alone. Padding counts the missing bytes of a short row, so data is read below count
// only.
CString CDebugLog::GetHexLine(const unsigned char* data, unsigned long offset, char marker, unsigned long count,
                              unsigned long padding, bool bare) {
  std::string line;
  char field[32];
  if (!bare) {
    if (marker != 0) {
      line += marker;
      line += ' ';
    }
    std::snprintf(field, sizeof field, "%.8lX ", offset);
    line += field;
  }
  // A last row of 4 bytes comes with 12 of padding, so its text column starts where that of a full
  // row does.
  const unsigned long columns = count + padding;
  for (unsigned long column = 0; column < columns; ++column) {
    if (column % 4 == 0) line += ' ';
    if (column < count) {
      std::snprintf(field, sizeof field, "%.2X ", data[column]);
      line += field;
    } else {
      // Three spaces match the width of "%.2X ".
      line += "   ";
    }
  }
  if (!bare) {
    line += ' ';
    for (unsigned long column = 0; column < columns; ++column) {
      line += column < count ? (Printable(data[column]) ? static_cast<char>(data[column]) : '.') : ' ';
    }
  }
  line += '\n';
  return CString(line.data(), static_cast<long>(line.size()), kCFStringEncodingASCII);
}

// A length of 20 gives rows at offsets 0 and 16 with 16 and 4 bytes; a length of 0 gives an empty
// string.
CString CDebugLog::GetHexDump(unsigned long length, const void* data, char marker, bool bare) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  CString dump("");
  for (unsigned long offset = 0; offset < length; offset += kColumns) {
    const unsigned long count = length - offset < kColumns ? length - offset : kColumns;
    dump += GetHexLine(bytes + offset, offset, marker, count, kColumns - count, bare);
  }
  return dump;
}
