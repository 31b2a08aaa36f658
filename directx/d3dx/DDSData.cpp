/*
 * Turns the header of DDS data held in memory into a table of mip levels, each with its sides,
 * offset and size, and copies single levels out. ReadDDSLayout does all the checking; CopyDDSLevel
 * does none and relies on the offsets, so it must get the same data the layout was read from.
 */
#include "DDSData.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace Vexilon {

namespace {

constexpr uint32_t kDDSFlagRGB = 0x40;
constexpr uint32_t kFormatA8R8G8B8 = 21;

uint32_t Little32(const unsigned char* bytes) {
  return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

// Gives a four-character code its letters in reading order: "DXT1" becomes 0x44585431.
uint32_t Big32(const unsigned char* bytes) {
  return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | uint32_t(bytes[3]);
}

// Bytes of a 4x4 block of the DXT code, 0 for any other code.
size_t DXTBlockBytes(D3DFORMAT code) {
  if (code == Big32(reinterpret_cast<const unsigned char*>("DXT1"))) return 8;
  for (const char* name : {"DXT2", "DXT3", "DXT4", "DXT5"}) {
    if (code == Big32(reinterpret_cast<const unsigned char*>(name))) return 16;
  }
  return 0;
}

// A DXT side counts at least one block, so a 2 x 2 level of DXT1 still takes 8 bytes.
size_t LevelBytes(const DDSLayout& layout, uint32_t width, uint32_t height) {
  if (layout.isA8R8G8B8) return size_t(width) * height * 4;
  const size_t across = std::max<uint32_t>(1, width / 4), down = std::max<uint32_t>(1, height / 4);
  return across * down * DXTBlockBytes(layout.format);
}

// The levels of a chain from the sides down to 1 x 1.
uint32_t LongestChain(uint32_t width, uint32_t height) { return std::bit_width(std::max(width, height)); }

}  // namespace

HRESULT ReadDDSLayout(const void* data, size_t size, DDSLayout* layout) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  if (bytes == nullptr || layout == nullptr || size < 4 || std::memcmp(bytes, "DDS ", 4) != 0) {
    return D3DERR_INVALIDCALL;
  }
  if (size < kDDSHeaderSize) return D3DXERR_INVALIDDATA;
  // Filled as a local and moved out at the end, so a failure leaves the caller's layout untouched.
  DDSLayout read;
  read.height = Little32(bytes + 12);
  read.width = Little32(bytes + 16);
  read.mipLevelCount = Little32(bytes + 28);
  // The level count is bounded by the larger side: 256 x 64 allows bit_width(256) = 9 levels.
  if (read.width == 0 || read.height == 0 || read.width > kDDSMaxSide || read.height > kDDSMaxSide ||
      read.mipLevelCount > LongestChain(read.width, read.height)) {
    return D3DXERR_INVALIDDATA;
  }
  read.isA8R8G8B8 = (Little32(bytes + 80) & kDDSFlagRGB) != 0;
  read.format = read.isA8R8G8B8 ? kFormatA8R8G8B8 : Big32(bytes + 84);
  // An unknown code is not an error: the call succeeds with an empty level list, whatever
  // mipLevelCount says.
  read.hasLevelData = read.isA8R8G8B8 || DXTBlockBytes(read.format) != 0;
  if (read.hasLevelData) {
    size_t offset = kDDSHeaderSize;
    uint32_t width = read.width, height = read.height;
    for (uint32_t level = 0; level < read.mipLevelCount; ++level) {
      const size_t levelSize = LevelBytes(read, width, height);
      // The subtraction cannot wrap, because offset starts at 128, which size was checked to hold,
      // and grows only past this test. A 4 x 4 DXT1 chain of 3 levels lies at 128, 136 and 144 and
      // needs 152 bytes.
      if (levelSize > size - offset) return D3DXERR_INVALIDDATA;
      read.levels.push_back({width, height, offset, levelSize});
      offset += levelSize;
      // A side stops at 1 while the other goes on halving: 8 x 2, 4 x 1, 2 x 1, 1 x 1.
      width = std::max<uint32_t>(1, width / 2);
      height = std::max<uint32_t>(1, height / 2);
    }
  }
  *layout = std::move(read);
  return D3D_OK;
}

void CopyDDSLevel(const void* data, const DDSLayout& layout, const DDSLevel& level, void* destination) {
  const auto* source = static_cast<const unsigned char*>(data) + level.offset;
  if (!layout.isA8R8G8B8) {
    std::memcpy(destination, source, level.size);
    return;
  }
  auto* words = static_cast<unsigned char*>(destination);
  for (size_t i = 0; i + 4 <= level.size; i += 4) {
    // Assembling the value from bytes and storing it with memcpy works for either byte order and
    // needs no aligned destination.
    const uint32_t pixel = Little32(source + i);
    std::memcpy(words + i, &pixel, 4);
  }
}

}  // namespace Vexilon
