/*
 * Creates, copies, measures and fills packed DIBs, whose header, colour table and pixels share one
 * allocator block. Positions inside the block are derived from biBitCount through
 * dibHeaderAndTableSize and dibRowStride, so creation, duplication, the block check and pixel
 * access agree on one layout. Pixel access and dibFillWithColor first go through dibGeometryOf,
 * which refuses headers they cannot handle. Blocks come from memAlloc_rel and go back through
 * dibDelete.
 */
#include "dib.h"

#include <cstring>
#include <limits>

#include "dib_geometry.h"
#include "game_memory.h"

namespace {

// Colour count of a created 16-bit DIB: the 5-5-5 colours.
constexpr std::uint32_t kColorCount16 = 32768;

bool isPixelBitCount(unsigned int bitCount) {
  return bitCount == 8 || bitCount == 16 || bitCount == 24 || bitCount == 32;
}

// The offset of the pixel inside bare pixel memory, or nothing outside it.
std::optional<std::int64_t> pixelOffset(int x, int y, int width, int height, int topDown, int bytesPerPixel) {
  if (x < 0 || y < 0 || x >= width || y >= height || bytesPerPixel <= 0) return std::nullopt;
  // Adding 3 and clearing the low two bits rounds up to a multiple of 4: 5 pixels of 3 bytes take
  // 15 bytes, so the stride is 16.
  const std::int64_t stride = (std::int64_t{width} * bytesPerPixel + 3) & ~std::int64_t{3};
  // In a bottom-up image of height 10, y = 0 is stored last, as row 9.
  const std::int64_t row = topDown != 0 ? y : height - 1 - y;
  return row * stride + std::int64_t{x} * bytesPerPixel;
}

void fillWords(const DibGeometry& geometry, std::uint16_t word) {
  for (int y = 0; y < geometry.height; ++y) {
    std::uint8_t* pixel = geometry.at(0, y);
    // Copying the two bytes writes the word in native order without needing an aligned pointer;
    // row padding keeps its old content.
    for (int x = 0; x < geometry.width; ++x, pixel += 2) std::memcpy(pixel, &word, 2);
  }
}

void fillTriples(const DibGeometry& geometry, std::uint32_t color) {
  // The colour 0xFF8000 gives red 0xFF, green 0x80 and blue 0, stored in that order, the reverse
  // of a bitmap file's.
  const std::uint8_t red = color >> 16 & 0xFF, green = color >> 8 & 0xFF, blue = color & 0xFF;
  for (int y = 0; y < geometry.height; ++y) {
    std::uint8_t* pixel = geometry.at(0, y);
    for (int x = 0; x < geometry.width; ++x, pixel += 3) {
      pixel[0] = red;
      pixel[1] = green;
      pixel[2] = blue;
    }
  }
}

}  // namespace

std::optional<DibGeometry> dibGeometryOf(const BITMAPINFOHEADER* dib) {
  if (dib == nullptr || !isPixelBitCount(dib->biBitCount) || dib->biWidth <= 0 || dib->biHeight <= 0) {
    return std::nullopt;
  }
  const std::uint64_t stride = dibRowStride(dib->biBitCount, dib->biWidth);
  // A wider row would not fit an int, so such a DIB is refused before its stride is handed on.
  if (stride > std::numeric_limits<int>::max()) return std::nullopt;
  // The geometry has one writable pixel pointer for readers and writers alike, so a caller that
  // passed a const DIB must only read through it.
  return DibGeometry{dib->biWidth, dib->biHeight, dib->biBitCount / 8, static_cast<std::ptrdiff_t>(stride),
                     const_cast<std::uint8_t*>(dibPixelBase(dib))};
}

std::uint32_t dibHeaderAndTableSize(unsigned int bitCount) {
  if (bitCount == 1) return kDibHeaderSize1;
  if (bitCount == 4) return kDibHeaderSize4;
  if (bitCount == 8) return kDibHeaderSize8;
  if (bitCount == 24) return kDibHeaderSize24;
  // The 16- and 32-bit counts end here, and so does any unusual count that dibCreateWithColors
  // accepts, such as 12.
  return kDibHeaderSizeOther;
}

std::uint64_t dibRowStride(unsigned int bitCount, std::int32_t width) {
  if (width <= 0) return 0;
  // Rounds the row's bits up to whole 32-bit units: 24 bits by 5 pixels is 120, plus 31 is 151,
  // which gives 4 units or 16 bytes. The 64-bit product cannot overflow for a 32-bit width.
  return (std::uint64_t{bitCount} * static_cast<std::uint64_t>(width) + 31) / 32 * 4;
}

// Shifting a 32-bit value by 32 or more is undefined in C++, hence the test before the shift.
std::uint32_t dibColorCount(unsigned int bitCount) { return bitCount < 32 ? std::uint32_t{1} << bitCount : 0; }

std::uint8_t* dibPixelBase(BITMAPINFOHEADER* dib) {
  return reinterpret_cast<std::uint8_t*>(dib) + dibHeaderAndTableSize(dib->biBitCount);
}

const std::uint8_t* dibPixelBase(const BITMAPINFOHEADER* dib) {
  return reinterpret_cast<const std::uint8_t*>(dib) + dibHeaderAndTableSize(dib->biBitCount);
}

RGBQUAD* dibColorTable(BITMAPINFOHEADER* dib) { return reinterpret_cast<RGBQUAD*>(dib + 1); }

BITMAPINFOHEADER* dibCreateWithColors(std::int32_t width, std::int32_t height, int bitCount) {
  if (width < 0 || height < 0 || bitCount < 1 || bitCount > 32) return nullptr;
  const std::uint64_t imageSize = dibRowStride(bitCount, width) * static_cast<std::uint64_t>(height);
  // Even the largest 32-bit width and height at 32 bits keep the product below 2^64, so this
  // comparison sees the true size and not a wrapped one.
  if (imageSize > std::numeric_limits<std::uint32_t>::max()) return nullptr;
  auto* dib = static_cast<BITMAPINFOHEADER*>(memAlloc_rel(dibHeaderAndTableSize(bitCount) + imageSize, 0));
  if (dib == nullptr) return nullptr;
  // The plain shift would give 65536 for 16 bits, but a 5-5-5 pixel has only 32768 colours.
  const std::uint32_t colors = bitCount == 16 ? kColorCount16 : dibColorCount(bitCount);
  dib->biSize = sizeof(BITMAPINFOHEADER);
  dib->biWidth = width;
  dib->biHeight = height;
  dib->biPlanes = 1;
  dib->biBitCount = static_cast<WORD>(bitCount);
  dib->biCompression = BI_RGB;
  dib->biSizeImage = static_cast<DWORD>(imageSize);
  dib->biClrUsed = colors;
  dib->biClrImportant = colors;
  // Has to follow the header fields, because it reads biBitCount to decide whether there is a
  // table to fill.
  dibColorsToIndices(dib);
  return dib;
}

BITMAPINFOHEADER* dibDuplicate(BITMAPINFOHEADER* dib) {
  if (dib == nullptr) return nullptr;
  // The source is changed here, which is why the parameter is not const. A biSizeImage that is
  // already set is used as it stands, so it must match the pixel bytes the source really holds.
  if (dib->biSizeImage == 0 && dib->biHeight > 0) {
    dib->biSizeImage = static_cast<DWORD>(dibRowStride(dib->biBitCount, dib->biWidth) * dib->biHeight);
  }
  const std::size_t size = dibHeaderAndTableSize(dib->biBitCount) + std::size_t{dib->biSizeImage};
  void* copy = memAlloc_rel(size, 0);
  if (copy != nullptr) std::memcpy(copy, dib, size);
  return static_cast<BITMAPINFOHEADER*>(copy);
}

void dibDelete(BITMAPINFOHEADER* dib) {
  if (dib != nullptr) memFree_rel(dib);
}

int dibGetDibDimensions(const BITMAPINFOHEADER* dib, tagSIZE* size) {
  if (dib == nullptr || size == nullptr) return 0;
  size->cx = dib->biWidth;
  size->cy = dib->biHeight;
  return 1;
}

void dibCopyPalette(BITMAPINFOHEADER* destination, const BITMAPINFOHEADER* source) {
  // Only 8-bit DIBs hold all 1,024 table bytes; the tables of 1- and 4-bit
  // DIBs are shorter.
  if (destination == nullptr || source == nullptr || destination->biBitCount != 8 || source->biBitCount != 8) return;
  // The bytes are copied unread, so the destination takes over whichever form the source's table
  // has, colours or palette-relative indices.
  std::memcpy(destination + 1, source + 1, 256 * sizeof(RGBQUAD));
}

bool dibFitsBlock(const BITMAPINFOHEADER* dib, std::size_t blockSize) {
  // The block size is tested first, so no header field is read from a block too short to hold a
  // header.
  if (dib == nullptr || blockSize < sizeof(BITMAPINFOHEADER) || dib->biSize != sizeof(BITMAPINFOHEADER) ||
      dib->biWidth <= 0 || dib->biHeight <= 0) {
    return false;
  }
  const unsigned int bits = dib->biBitCount;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
  const std::uint64_t pixels = dibRowStride(bits, dib->biWidth) * static_cast<std::uint64_t>(dib->biHeight);
  // Bytes left over behind the last row are accepted; only a block that is too short fails.
  return dibHeaderAndTableSize(bits) + pixels <= blockSize;
}

void dibColorsToIndices(BITMAPINFOHEADER* dib) {
  if (dib == nullptr || dib->biBitCount != 8) return;
  auto* indices = reinterpret_cast<std::uint8_t*>(dib + 1);
  // Index 5 lands as a native 16-bit word at bytes 10 and 11; the second 512 bytes of the table
  // are not touched.
  for (std::uint16_t index = 0; index < 256; ++index) std::memcpy(indices + 2 * index, &index, 2);
}

std::uint8_t* dibGetPixelAddress(BITMAPINFOHEADER* dib, int x, int y) {
  const std::optional<DibGeometry> geometry = dibGeometryOf(dib);
  if (!geometry || x < 0 || y < 0 || x >= geometry->width || y >= geometry->height) return nullptr;
  return geometry->at(x, y);
}

std::uint8_t* dibGetPixelAddressBits(std::uint8_t* pixels, int x, int y, int width, int height, int topDown,
                                     int bytesPerPixel) {
  const std::optional<std::int64_t> offset = pixelOffset(x, y, width, height, topDown, bytesPerPixel);
  return pixels != nullptr && offset ? pixels + *offset : nullptr;
}

std::int64_t dibGetPixelOffsetTopDownWide(int x, int y, int width, int height, int topDown, int bytesPerPixel) {
  // 0 is also the offset of the first stored pixel, so a caller that must tell the two apart has
  // to check the coordinates itself.
  return pixelOffset(x, y, width, height, topDown, bytesPerPixel).value_or(0);
}

void dibFillWithColor(BITMAPINFOHEADER* dib, std::uint32_t color) {
  const std::optional<DibGeometry> geometry = dibGeometryOf(dib);
  if (!geometry) return;
  switch (dib->biBitCount) {
    case 8: FillDibWithColor(dib, geometry->pixels, color); break;
    case 16: fillWords(*geometry, static_cast<std::uint16_t>(color)); break;
    case 24: fillTriples(*geometry, color); break;
    // A 32-bit DIB passes the geometry check but ends here and stays unchanged.
    default: break;
  }
}

void FillDibWithColor(BITMAPINFOHEADER* dib, std::uint8_t* pixels, std::uint32_t color) {
  if (dib == nullptr || pixels == nullptr || dib->biWidth <= 0 || dib->biHeight <= 0) return;
  // The stride is that of 8-bit rows whatever the header's bit count, so the caller must pass an
  // 8-bit DIB. The pixels come in separately and need not lie behind this header.
  const std::uint64_t stride = dibRowStride(8, dib->biWidth);
  for (std::int32_t row = 0; row < dib->biHeight; ++row) {
    std::memset(pixels + row * stride, color & 0xFF, static_cast<std::size_t>(dib->biWidth));
  }
}
