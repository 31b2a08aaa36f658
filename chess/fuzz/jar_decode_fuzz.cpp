// Fuzz target: one coded block of the jar codec, as an archive volume holds it.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "jar_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > kJarCodedMax) return 0;
  static uint8_t block[kJarBlockSize];
  std::memcpy(JacCodedBuffer(), data, size);
  JacDecode(static_cast<int>(size), block);
  return 0;
}
