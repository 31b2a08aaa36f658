// The layout of the decoder fuzzers' inputs: an unpacked size (4 bytes,
// little-endian, kept below a bound so that no input asks for gigabytes)
// followed by the stored bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fuzzedsizes {

inline constexpr std::uint32_t kLargestUnpacked = 1u << 20;

// The unpacked size the input names; false when it is too short to name one.
inline bool Split(const std::uint8_t*& data, std::size_t& size, std::uint32_t& unpacked) {
  if (size < 4) return false;
  unpacked = (data[0] | (data[1] << 8) | (data[2] << 16) | (std::uint32_t{data[3]} << 24)) % kLargestUnpacked;
  data += 4;
  size -= 4;
  return true;
}

}  // namespace fuzzedsizes
