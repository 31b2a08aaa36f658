// The process-wide log sink: the system console and a log file named after
// the application; and the hex dump text it shares with the data dump.
#pragma once

#include "CString.h"

class CDebugLog {
 public:
  // One line per 16 bytes: unless bare, the marker and a space (when the
  // marker is not 0) and the offset in eight hex digits; the bytes in hex
  // columns (grouped by four, the last line padded); unless bare, the bytes
  // that are printable ASCII as themselves and the others as "."; a line
  // feed. An empty block gives an empty text.
  static CString GetHexDump(unsigned long length, const void* data, char marker, bool bare);
  static CString GetHexLine(const unsigned char* data, unsigned long offset, char marker, unsigned long count,
                            unsigned long padding, bool bare);
};
