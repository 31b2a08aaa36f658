// The picture format's opcodes and its big-endian reading and writing, for
// the recorder and the player.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "MacTypes.h"

namespace qd {

enum PictureOpcode : uint16_t {
  kOpNop = 0x0000,
  kOpClip = 0x0001,
  kOpVersion = 0x0011,
  kOpDefHilite = 0x001E,
  kOpBitsRect = 0x0090,
  kOpBitsRgn = 0x0091,
  kOpPackBitsRect = 0x0098,
  kOpPackBitsRgn = 0x0099,
  kOpDirectBitsRect = 0x009A,
  kOpDirectBitsRgn = 0x009B,
  kOpShortComment = 0x00A0,
  kOpLongComment = 0x00A1,
  kOpEndPicture = 0x00FF,
  kOpHeader = 0x0C00,
};

constexpr uint16_t kVersion2 = 0x02FF;
constexpr uint16_t kPixMapFlag = 0x8000;  // in rowBytes: a pixel map, not a 1-bit bit map
constexpr uint16_t kRowBytesMask = 0x3FFF;
constexpr int16_t kRGBDirect = 16;        // pixelType of direct pixels
constexpr int32_t kFixed72 = 72 << 16;    // 72 dots per inch
constexpr size_t kPictureHeaderSize = 10;  // size and frame

class BigEndianWriter {
 public:
  void U8(uint8_t value) { bytes_.push_back(value); }
  void U16(uint16_t value) {
    U8(static_cast<uint8_t>(value >> 8));
    U8(static_cast<uint8_t>(value));
  }
  void U32(uint32_t value) {
    U16(static_cast<uint16_t>(value >> 16));
    U16(static_cast<uint16_t>(value));
  }
  void RectOf(const Rect& rect) {
    for (int16_t side : {rect.top, rect.left, rect.bottom, rect.right}) U16(static_cast<uint16_t>(side));
  }
  void Bytes(const std::vector<uint8_t>& data) { bytes_.insert(bytes_.end(), data.begin(), data.end()); }
  // Opcodes start on even offsets.
  void Align() {
    if (bytes_.size() % 2 != 0) U8(0);
  }
  std::vector<uint8_t>& bytes() { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

// Reads within the bytes; every read past the end fails and keeps failing.
class BigEndianReader {
 public:
  BigEndianReader(const uint8_t* bytes, size_t size, size_t at = 0) : bytes_(bytes), size_(size), at_(at) {}
  bool ok() const { return ok_; }
  size_t position() const { return at_; }
  bool Has(size_t count) const { return ok_ && count <= size_ - at_; }
  const uint8_t* Take(size_t count) {
    if (!Has(count)) {
      ok_ = false;
      return nullptr;
    }
    const uint8_t* at = bytes_ + at_;
    at_ += count;
    return at;
  }
  void Skip(size_t count) { Take(count); }
  uint8_t U8() {
    const uint8_t* at = Take(1);
    return at != nullptr ? at[0] : 0;
  }
  uint16_t U16() {
    const uint8_t* at = Take(2);
    return at != nullptr ? static_cast<uint16_t>(at[0] << 8 | at[1]) : 0;
  }
  uint32_t U32() { return uint32_t{U16()} << 16 | U16(); }
  Rect RectOf() {
    Rect rect;
    rect.top = static_cast<int16_t>(U16());
    rect.left = static_cast<int16_t>(U16());
    rect.bottom = static_cast<int16_t>(U16());
    rect.right = static_cast<int16_t>(U16());
    return rect;
  }
  void Align() {
    if (at_ % 2 != 0) Skip(1);
  }

 private:
  const uint8_t* bytes_;
  size_t size_;
  size_t at_;
  bool ok_ = true;
};

}  // namespace qd
