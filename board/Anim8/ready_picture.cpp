/*
 * Turns a cell of a 24-bit DIB into reordered pixels and run lists in one pass, which later block
 * copies reuse. FromCell checks the bitmap and the cell, and Convert relies on those checks when
 * it reads. The arrays Convert fills depend on each other: a row's entry in rowRuns_ finds its
 * runs, and a run's columns find its bytes in pixels_. CopyBlock only reads them, and leaves the
 * destination as it was under key pixels.
 */
#include "ready_picture.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "dib.h"

namespace {

// The transparent key of 24-bit pictures, magenta: the same bytes in either
// order.
bool IsKey(const std::uint8_t* pixel) { return pixel[0] == 0xFF && pixel[1] == 0x00 && pixel[2] == 0xFF; }

}  // namespace

std::unique_ptr<ReadyPicture> ReadyPicture::FromCell(const BITMAPINFOHEADER* bitmap, int cellX, int cellY, int width,
                                                     int height) {
  if (bitmap == nullptr || bitmap->biBitCount != 24 || bitmap->biWidth <= 0 || bitmap->biHeight <= 0 || cellX < 0 ||
      cellY < 0 || width <= 0 || height <= 0 || cellX + width > bitmap->biWidth ||
      cellY + height > bitmap->biHeight) {
    return nullptr;
  }
  try {
    return Convert(bitmap, cellX, cellY, width, height);
  } catch (const std::bad_alloc&) {
    return nullptr;  // the picture is copied from its bitmap as it is
  }
}

std::unique_ptr<ReadyPicture> ReadyPicture::Convert(const BITMAPINFOHEADER* bitmap, int cellX, int cellY, int width,
                                                    int height) {
  std::unique_ptr<ReadyPicture> ready(new ReadyPicture(width, height));
  const std::size_t rowBytes = 3 * static_cast<std::size_t>(width);
  ready->pixels_.resize(rowBytes * static_cast<std::size_t>(height));
  ready->rowRuns_.reserve(static_cast<std::size_t>(height) + 1);
  const std::uint8_t* base = dibPixelBase(bitmap);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* from =
        base + dibGetPixelOffsetTopDownWide(cellX, cellY + y, bitmap->biWidth, bitmap->biHeight, 0, 3);
    std::uint8_t* to = ready->pixels_.data() + rowBytes * static_cast<std::size_t>(y);
    ready->rowRuns_.push_back(static_cast<std::uint32_t>(ready->runs_.size()));
    // The column where the open run began, or -1 between runs. With K for key and o for opaque,
    // the row K o o K o gives {1, 3} at the second K and {4, 5} after the loop.
    int runStart = -1;
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* pixel = from + 3 * x;
      if (IsKey(pixel)) {
        if (runStart >= 0) ready->runs_.push_back(Run{runStart, x});
        runStart = -1;
        continue;
      }
      to[3 * x] = pixel[2];
      to[3 * x + 1] = pixel[1];
      to[3 * x + 2] = pixel[0];
      if (runStart < 0) runStart = x;
    }
    if (runStart >= 0) ready->runs_.push_back(Run{runStart, width});
  }
  // The extra entry lets CopyBlock read rowRuns_[y + 1] for the bottom row too. A row of key
  // pixels alone has two equal entries.
  ready->rowRuns_.push_back(static_cast<std::uint32_t>(ready->runs_.size()));
  return ready;
}

void ReadyPicture::CopyBlock(int sourceX, int sourceY, int width, int height, std::uint8_t* topRow,
                             std::ptrdiff_t stride) const {
  const int right = sourceX + width;
  const std::size_t rowBytes = 3 * static_cast<std::size_t>(width_);
  for (int i = 0; i < height; ++i) {
    const int y = sourceY + i;
    std::uint8_t* destination = topRow + stride * i;
    const std::uint8_t* row = pixels_.data() + rowBytes * static_cast<std::size_t>(y);
    const Run* last = runs_.data() + rowRuns_[y + 1];
    // Runs are stored left to right, so the first one starting at or past the block's right edge
    // ends the row.
    for (const Run* run = runs_.data() + rowRuns_[y]; run != last && run->left < right; ++run) {
      // Clips the run to the block: with sourceX 4 and width 3, run {2, 10} becomes 4 to 7, 9
      // bytes at offset 0. A run wholly left of the block gives from >= to.
      const int from = std::max(run->left, sourceX);
      const int to = std::min(run->right, right);
      if (from < to) {
        std::memcpy(destination + 3 * (from - sourceX), row + 3 * from, 3 * static_cast<std::size_t>(to - from));
      }
    }
  }
}
