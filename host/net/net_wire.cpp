/*
 * Writes and reads length-prefixed text and big-endian numbers in flat byte records. Each read
 * claims its bytes through Take, which alone moves the offset.
 */
#include "net_wire.h"

#include <algorithm>
#include <string>

namespace nethost {

void WireWriter::PascalField(std::string_view text, size_t capacity) {
  // The length has to fit one byte, hence the 255. With capacity 31, "Alice" becomes 5, its five
  // bytes and 26 zeros: always 32 bytes.
  const size_t length = std::min({text.size(), capacity, size_t{255}});
  U8(static_cast<uint8_t>(length));
  out_.insert(out_.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length));
  out_.resize(out_.size() + capacity - length, 0);
}

bool WireReader::Take(size_t count, const uint8_t*& at) {
  // Subtracting keeps a huge count from overflowing the sum; offset_ never exceeds the size. A
  // refused read consumes nothing.
  if (!ok_ || bytes_.size() - offset_ < count) {
    ok_ = false;
    return false;
  }
  at = bytes_.data() + offset_;
  offset_ += count;
  return true;
}

bool WireReader::U8(uint8_t& value) {
  const uint8_t* at;
  if (!Take(1, at)) return false;
  value = *at;
  return true;
}

bool WireReader::U32(uint32_t& value) {
  const uint8_t* at;
  if (!Take(4, at)) return false;
  value = LoadBE32(at);
  return true;
}

bool WireReader::U64(uint64_t& value) {
  const uint8_t* at;
  if (!Take(8, at)) return false;
  value = LoadBE64(at);
  return true;
}

bool WireReader::Bytes(size_t count, std::span<const uint8_t>& bytes) {
  const uint8_t* at;
  if (!Take(count, at)) return false;
  bytes = {at, count};
  return true;
}

bool WireReader::PascalField(size_t capacity, std::string& text) {
  const uint8_t* at;
  if (!Take(1 + capacity, at)) return false;
  if (at[0] > capacity) {
    ok_ = false;
    return false;
  }
  text.assign(reinterpret_cast<const char*>(at + 1), at[0]);
  return true;
}

}  // namespace nethost
