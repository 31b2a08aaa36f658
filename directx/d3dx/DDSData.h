// The reader of DirectDraw Surface (DDS) data held in memory: the header
// fields the texture loader uses and where each mip level's bytes lie.
//
// All numbers are little-endian. Only these fields count: the magic "DDS "
// (offset 0), height (12), width (16), mip-map count (28), pixel-format
// flags (80; bit 0x40 marks 32-bit A8R8G8B8 pixels) and the four-character
// code (84; "DXT1" to "DXT5" when the RGB bit is clear). Level data starts
// at offset 128, level 0 first, each level packed without row padding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Direct3DTypes.h"
#include "DirectXResults.h"

namespace Vexilon {

struct DDSLevel {
  uint32_t width;
  uint32_t height;
  size_t offset;  // from the start of the data
  size_t size;
};

struct DDSLayout {
  // The format as this layer numbers it: 21 (A8R8G8B8) for RGB data, else
  // the four-character code read as a big-endian word.
  D3DFORMAT format = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t mipLevelCount = 0;
  // Whether the level data is loaded: DXT1 to DXT5 and A8R8G8B8 only.
  bool hasLevelData = false;
  bool isA8R8G8B8 = false;
  // One entry per mip level when the data is loaded.
  std::vector<DDSLevel> levels;
};

inline constexpr size_t kDDSHeaderSize = 128;
// The largest side a texture may have.
inline constexpr uint32_t kDDSMaxSide = 16384;

// Reads the header. Without the magic: D3DERR_INVALIDCALL. A size that does
// not hold the header, sides of 0 or above kDDSMaxSide, more levels than
// the sides halve to, or (for a loaded format) a size that does not hold
// every level: D3DXERR_INVALIDDATA. A mip-map count of 0 loads no level.
HRESULT ReadDDSLayout(const void* data, size_t size, DDSLayout* layout);

// Copies one level's bytes to the destination, which holds level.size
// bytes; A8R8G8B8 pixels become native ARGB words, DXT blocks stay as they
// are.
void CopyDDSLevel(const void* data, const DDSLayout& layout, const DDSLevel& level, void* destination);

}  // namespace Vexilon
