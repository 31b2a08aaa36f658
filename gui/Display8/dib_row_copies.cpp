/*
 * Copies, keys and recolours rows of one-byte pixels between two buffers that each have their own
 * stride in bytes. Two row walkers find the row starts and pass each pixel pair to a small lambda,
 * which decides whether and what to write; the checker walker adds a mask that changes along the
 * row. Unkeyed copies skip the lambdas and move whole rows at once. No state outlives a call, and
 * a width or row count of zero or less writes nothing. Pointers are used without a null test, so
 * callers must pass buffers that hold all the rows.
 */
#include <cstddef>
#include <cstring>

#include "dib_copy.h"
#include "dib_pixels.h"

using dibpixels::CheckerMasks;

namespace {

// Calls pixel(destination, source, mask) for each pixel of the rows, with
// the checker mask of the pixel.
template <class PixelStep>
void forEachCheckerPixel(std::uint8_t* destination, const std::uint8_t* source, int width, int rows,
                         int destinationStride, int sourceStride, CheckerMasks masks, PixelStep pixel) {
  for (int row = 0; row < rows; ++row) {
    // The row number is widened before the multiplication, so where std::ptrdiff_t has 64 bits,
    // row 50000 with stride 50000 gives 2500000000 rather than overflowing int. A negative stride
    // walks upwards through memory.
    std::uint8_t* to = destination + std::ptrdiff_t{row} * destinationStride;
    const std::uint8_t* from = source + std::ptrdiff_t{row} * sourceStride;
    std::uint8_t mask = masks.startRow();
    // The mask advances for pixels that the step leaves alone too, so the pattern follows the
    // position in the row and not the number of pixels drawn.
    for (int x = 0; x < width; ++x, mask = CheckerMasks::next(mask)) pixel(to[x], from[x], mask);
  }
}

template <class PixelStep>
void forEachPixel(std::uint8_t* destination, const std::uint8_t* source, int width, int rows, int destinationStride,
                  int sourceStride, PixelStep pixel) {
  for (int row = 0; row < rows; ++row) {
    std::uint8_t* to = destination + std::ptrdiff_t{row} * destinationStride;
    const std::uint8_t* from = source + std::ptrdiff_t{row} * sourceStride;
    for (int x = 0; x < width; ++x) pixel(to[x], from[x]);
  }
}

}  // namespace

void CopyDIBBitsX(std::uint8_t* destination, int destinationOffset, const std::uint8_t* source, int bytesPerRow,
                  int rows, int destinationStride, int sourceStride) {
  // A negative count would turn into a huge std::size_t in the memmove below.
  if (bytesPerRow < 1) return;
  std::uint8_t* to = destination + destinationOffset;
  for (int row = 0; row < rows; ++row) {
    // memmove allows the two sides of one row to overlap; the rows themselves are taken in
    // ascending order.
    std::memmove(to + std::ptrdiff_t{row} * destinationStride, source + std::ptrdiff_t{row} * sourceStride,
                 static_cast<std::size_t>(bytesPerRow));
  }
}

void CopyDIBBits(std::uint8_t* destination, const std::uint8_t* source, int width, int rows, int destinationStride,
                 int sourceStride) {
  CopyDIBBitsX(destination, 0, source, width, rows, destinationStride, sourceStride);
}

void TransCopyDIBBitsX(std::uint8_t* destination, int destinationOffset, const std::uint8_t* source, int width,
                       int rows, int destinationStride, int sourceStride, std::uint32_t key) {
  // Only the low byte of the key counts: 0x1FF and 0xFF both make index 255 transparent.
  const std::uint8_t transparent = key & 0xFF;
  forEachPixel(destination + destinationOffset, source, width, rows, destinationStride, sourceStride,
               [transparent](std::uint8_t& to, std::uint8_t from) {
                 if (from != transparent) to = from;
               });
}

void TransCopyDIBBits(std::uint8_t* destination, const std::uint8_t* source, int width, int rows,
                      int destinationStride, int sourceStride, std::uint32_t key) {
  TransCopyDIBBitsX(destination, 0, source, width, rows, destinationStride, sourceStride, key);
}

void HazeCopyDIBBits(std::uint8_t* destination, const std::uint8_t* source, int width, int rows,
                     int destinationStride, int sourceStride, std::uint32_t key, std::uint8_t hazeIndex, int phase,
                     std::uint8_t firstMask, std::uint8_t secondMask) {
  const std::uint8_t transparent = key & 0xFF;
  forEachCheckerPixel(destination, source, width, rows, destinationStride, sourceStride,
                      CheckerMasks(phase, firstMask, secondMask),
                      [transparent, hazeIndex](std::uint8_t& to, std::uint8_t from, std::uint8_t mask) {
                        // Transparent pixels keep the destination; every other pixel is written,
                        // either as itself or as the haze index.
                        if (from != transparent) to = CheckerMasks::showsSource(mask) ? from : hazeIndex;
                      });
}

void GhostCopyDIBBits(std::uint8_t* destination, const std::uint8_t* source, int width, int rows,
                      int destinationStride, int sourceStride, std::uint32_t key, int phase, std::uint8_t firstMask,
                      std::uint8_t secondMask) {
  const std::uint8_t transparent = key & 0xFF;
  forEachCheckerPixel(destination, source, width, rows, destinationStride, sourceStride,
                      CheckerMasks(phase, firstMask, secondMask),
                      [transparent](std::uint8_t& to, std::uint8_t from, std::uint8_t mask) {
                        // Unlike the haze, pixels that the mask hides keep the destination, so the
                        // old picture shows through the pattern.
                        if (from != transparent && CheckerMasks::showsSource(mask)) to = from;
                      });
}

void ShadowCopyDIBBits(std::uint8_t* destination, const std::uint8_t* source, int width, int rows,
                       int destinationStride, int sourceStride, std::uint32_t key, std::uint8_t shadowIndex) {
  const std::uint8_t transparent = key & 0xFF;
  forEachPixel(destination, source, width, rows, destinationStride, sourceStride,
               [transparent, shadowIndex](std::uint8_t& to, std::uint8_t from) {
                 // The source serves only as a silhouette: its values are compared with the key
                 // but never written.
                 if (from != transparent) to = shadowIndex;
               });
}

void ZeroDIBUsingWidenedMonoMask(std::uint8_t* destination, const std::uint8_t* mask, int width, int rows,
                                 int destinationStride, int maskStride) {
  for (int row = 0; row < rows; ++row) {
    std::uint8_t* to = destination + std::ptrdiff_t{row} * destinationStride;
    const std::uint8_t* bits = mask + std::ptrdiff_t{row} * maskStride;
    for (int x = 0; x < width; ++x) {
      // The leftmost pixel is the highest bit of a byte. For x = 10 this tests byte 1 with 0x80 >>
      // 2 = 0x20. A clear bit zeroes the pixel and a set bit keeps it.
      if ((bits[x / 8] & (0x80 >> (x % 8))) == 0) to[x] = 0;
    }
  }
}
