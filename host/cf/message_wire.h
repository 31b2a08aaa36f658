// The message layout on the wire: one packet holds the message id, 32 bits
// little-endian, followed by the data bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace cfhost {

constexpr size_t kMessageHeaderSize = 4;

inline void EncodeMessageId(int32_t msgid, uint8_t* header) {
  const auto bits = static_cast<uint32_t>(msgid);
  for (size_t i = 0; i < kMessageHeaderSize; ++i) header[i] = static_cast<uint8_t>(bits >> (8 * i));
}

inline int32_t DecodeMessageId(const uint8_t* header) {
  uint32_t bits = 0;
  for (size_t i = 0; i < kMessageHeaderSize; ++i) bits |= static_cast<uint32_t>(header[i]) << (8 * i);
  return static_cast<int32_t>(bits);
}

}  // namespace cfhost
