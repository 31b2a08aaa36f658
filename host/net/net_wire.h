// Big-endian (network order) loads and stores of the kit's wire records,
// byte by byte, so that they are right on any host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace nethost {

inline uint16_t LoadBE16(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] << 8 | bytes[1]); }

inline uint32_t LoadBE32(const uint8_t* bytes) {
  return static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
         static_cast<uint32_t>(bytes[2]) << 8 | static_cast<uint32_t>(bytes[3]);
}

inline uint64_t LoadBE64(const uint8_t* bytes) {
  return static_cast<uint64_t>(LoadBE32(bytes)) << 32 | LoadBE32(bytes + 4);
}

inline void StoreBE16(uint8_t* bytes, uint16_t value) {
  bytes[0] = static_cast<uint8_t>(value >> 8);
  bytes[1] = static_cast<uint8_t>(value);
}

inline void StoreBE32(uint8_t* bytes, uint32_t value) {
  bytes[0] = static_cast<uint8_t>(value >> 24);
  bytes[1] = static_cast<uint8_t>(value >> 16);
  bytes[2] = static_cast<uint8_t>(value >> 8);
  bytes[3] = static_cast<uint8_t>(value);
}

inline void StoreBE64(uint8_t* bytes, uint64_t value) {
  StoreBE32(bytes, static_cast<uint32_t>(value >> 32));
  StoreBE32(bytes + 4, static_cast<uint32_t>(value));
}

// Appends fields to a growing record.
class WireWriter {
 public:
  explicit WireWriter(std::vector<uint8_t>& out) : out_(out) {}
  void U8(uint8_t value) { out_.push_back(value); }
  void U32(uint32_t value) { StoreBE32(Grow(4), value); }
  void U64(uint64_t value) { StoreBE64(Grow(8), value); }
  void Bytes(std::span<const uint8_t> bytes) { out_.insert(out_.end(), bytes.begin(), bytes.end()); }
  // A length-prefixed string in a field of 1 + capacity bytes, cut to
  // capacity bytes and zero-filled behind the text.
  void PascalField(std::string_view text, size_t capacity);

 private:
  uint8_t* Grow(size_t count) {
    out_.resize(out_.size() + count);
    return out_.data() + out_.size() - count;
  }
  std::vector<uint8_t>& out_;
};

// Reads fields from a received record; every read checks that the bytes are
// there, and a failed read leaves the reader failed for good.
class WireReader {
 public:
  explicit WireReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  bool U8(uint8_t& value);
  bool U32(uint32_t& value);
  bool U64(uint64_t& value);
  // `count` bytes, viewed in place.
  bool Bytes(size_t count, std::span<const uint8_t>& bytes);
  // A length-prefixed string in a field of 1 + capacity bytes; fails when
  // the length byte exceeds the capacity.
  bool PascalField(size_t capacity, std::string& text);
  size_t Remaining() const { return ok_ ? bytes_.size() - offset_ : 0; }
  bool AtEnd() const { return ok_ && offset_ == bytes_.size(); }

 private:
  bool Take(size_t count, const uint8_t*& at);
  std::span<const uint8_t> bytes_;
  size_t offset_ = 0;
  bool ok_ = true;
};

}  // namespace nethost
