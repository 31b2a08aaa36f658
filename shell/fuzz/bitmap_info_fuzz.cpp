// Any bytes as a replacement bitmap or a bitmap info with a converted
// header: converted, or refused, never beyond the bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "BitmapInfoBytes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> copy(data, data + size);
  shell::BitmapInfoToHost(copy.data(), copy.size());
  shell::BitmapMasksToHost(copy.data(), copy.size());
  return 0;
}
