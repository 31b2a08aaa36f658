// Any bytes as the application's 'CURS' and 'crsr' cursor resources.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "QDCursors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);  // a block of exactly that size
  Cursor cursor;
  displayhost::ReadCursorResource(bytes.data(), bytes.size(), cursor);
  CCrsr colour;
  displayhost::ReadColourCursorResource(bytes.data(), bytes.size(), colour);
  return 0;
}
