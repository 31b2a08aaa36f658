// Random bitmap files given to the reader behind dibReadFile: each gives
// null or a well-formed DIB, whose every pixel and table byte is then read,
// so that the sanitizers see any block that is too short.
#include <cstdint>
#include <cstdlib>

#include "dib.h"
#include "dib_file_reader.h"

namespace {

bool wellFormed(const BITMAPINFOHEADER& dib) {
  const unsigned int bits = dib.biBitCount;
  return dib.biSize == 40 && dib.biWidth > 0 && dib.biWidth <= 32767 && dib.biHeight > 0 &&
         dib.biHeight <= 32767 && (bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32) &&
         dib.biSizeImage == dibRowStride(bits, dib.biWidth) * dib.biHeight;
}

}  // namespace

// Where the pixel sums go, so that the reads stay.
volatile unsigned int pixelSum;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  BitmapFileBytes file(data, size);
  BITMAPINFOHEADER* dib = dibReadBitmap(file);
  if (dib == nullptr) return 0;
  if (!wellFormed(*dib)) std::abort();
  const auto* block = reinterpret_cast<const std::uint8_t*>(dib);
  const std::size_t blockSize = dibHeaderAndTableSize(dib->biBitCount) + std::size_t{dib->biSizeImage};
  unsigned int sum = 0;
  for (std::size_t i = 0; i < blockSize; ++i) sum += block[i];
  pixelSum = sum;
  // The top-right pixel, the last one in memory, lies inside the block
  // (pixels smaller than a byte have no address of their own).
  if (dib->biBitCount >= 8) {
    const std::uint8_t* last = dibGetPixelAddress(dib, dib->biWidth - 1, 0);
    if (last == nullptr || last + dib->biBitCount / 8 > block + blockSize) std::abort();
  }
  dibDelete(dib);
  return 0;
}
