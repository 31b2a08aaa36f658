// The little-endian bitmap info at the front of a replacement image or an
// archive's bitmap: what its header says about the sizes that follow, and
// its conversion to the machine's byte order. Every size is checked against
// the bytes at hand and the largest image the game draws.
#pragma once

#include <cstddef>
#include <cstdint>

namespace shell {

// The image limits: a side of at most 32767 pixels and at most 2^25 pixels.
inline constexpr std::int64_t kLargestBitmapSide = 32767;
inline constexpr std::int64_t kLargestBitmapPixels = std::int64_t{1} << 25;
// The largest replacement image: a header, a full colour table and the
// largest 32-bit image.
inline constexpr std::uint64_t kLargestBitmapBytes = 40 + 256 * 4 + kLargestBitmapPixels * 4;

struct BitmapInfoSizes {
  std::uint32_t header = 0;  // the info header's own size
  std::uint32_t table = 0;   // bytes of colour table or colour masks after it
  std::uint64_t pixels = 0;  // bytes of pixels (compressed: as the header says)
  std::uint16_t bitCount = 0;
  std::uint32_t compression = 0;
};

// Reads the sizes of the bitmap info of `size` bytes: false when the header
// is short, names a depth or compression the game cannot draw, lies beyond
// the image limits, or says the table or the pixels go past the bytes.
bool MeasureBitmapInfo(const std::uint8_t* data, std::size_t size, BitmapInfoSizes& sizes);

// Converts the bitmap info in place (the header's fields, and the colour
// masks of a bitfields bitmap) to the machine's order: false, nothing
// changed, when MeasureBitmapInfo refuses it.
bool BitmapInfoToHost(std::uint8_t* data, std::size_t size);

// For a bitmap info whose header is already in the machine's order but
// whose colour masks are little-endian: converts the three masks of a 16-
// or 32-bit bitmap (whatever its compression says). The bytes of header
// and table or masks; 0, nothing changed, when the sizes do not fit.
long BitmapMasksToHost(std::uint8_t* data, std::size_t size);

}  // namespace shell
