/*
 * Walks a DIB's pixel rows in place, stepping by the padded stride but changing only the biWidth
 * pixels of each. Exchanging bytes is its own inverse, so a second call on the same DIB would undo
 * the first; convert once after loading.
 */
#include "bitmap_byte_order.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>

#include "dib.h"

namespace {

void exchangeRedAndBlue(std::uint8_t* row, std::int32_t width) {
  for (std::int32_t x = 0; x < width; ++x, row += 3) std::swap(row[0], row[2]);
}

// Little-endian words of the size turned into the machine's order.
void wordsToNative(std::uint8_t* row, std::int32_t width, int size) {
  if constexpr (std::endian::native == std::endian::big) {
    for (std::int32_t x = 0; x < width; ++x, row += size) std::reverse(row, row + size);
  } else {
    (void)row, (void)width, (void)size;
  }
}

}  // namespace

void SwapBitmapBigHeaderLittleData(BITMAPINFOHEADER* dib) {
  if (dib == nullptr || dib->biWidth <= 0) return;
  const unsigned int bitCount = dib->biBitCount;
  if (bitCount != 16 && bitCount != 24 && bitCount != 32) return;
  const std::uint64_t stride = dibRowStride(bitCount, dib->biWidth);
  // A negative height, the mark of a top-down bitmap, still gives its row count; widening to 64
  // bits first keeps the smallest 32-bit height from overflowing.
  const std::int64_t rows = std::llabs(std::int64_t{dib->biHeight});
  std::uint8_t* pixels = dibPixelBase(dib);
  for (std::int64_t row = 0; row < rows; ++row) {
    std::uint8_t* bytes = pixels + row * stride;
    if (bitCount == 24) {
      exchangeRedAndBlue(bytes, dib->biWidth);
    } else {
      wordsToNative(bytes, dib->biWidth, static_cast<int>(bitCount / 8));
    }
  }
}
