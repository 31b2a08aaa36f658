// CImageBuffer::DumpImage: a raw dump of a buffer for debugging.
#include <cstdio>
#include <vector>

#include "CImageBuffer.h"
#include "CImageFilter.h"
#include "StSaveQD.h"

namespace {

// Rows of ARGB words in the machine's byte order, top to bottom.
void SaveRaw(const void* owner, uint32_t width, uint32_t height, const std::vector<uint32_t>& canvas) {
  char name[64];
  std::snprintf(name, sizeof name, "%p_%lux%lu.raw", owner, static_cast<unsigned long>(width),
                static_cast<unsigned long>(height));
  std::FILE* file = std::fopen(name, "wb");
  if (!file) return;
  std::fwrite(canvas.data(), sizeof(uint32_t), canvas.size(), file);
  std::fclose(file);
}

}  // namespace

void CImageBuffer::DumpImage(bool show, bool save, bool flip) const {
  if (mWidth == 0 || mHeight == 0 || !RunFits(0, mWidth)) return;
  StSaveQDPort keepPort;
  if (sScaleSmall && mWidth <= 127 && mHeight <= 127) {
    uint32_t width = mWidth;
    uint32_t height = mHeight;
    do {
      width *= 2;
      height *= 2;
    } while (width < 128 && height < 128);
    std::vector<uint32_t> pixels(size_t{width} * height);
    CImageBuffer enlarged(width, height, kIBFormatARGB8888, width * 4, pixels.data());
    CImageFilter filter;
    filter.ApplyFilter(kIFScaleLinear, *this, CGRectMake(0, 0, static_cast<float>(mWidth), static_cast<float>(mHeight)),
                       enlarged, CGRectMake(0, 0, static_cast<float>(width), static_cast<float>(height)));
    enlarged.DumpImage(show, save, flip);
    return;
  }
  // Showing the canvas in a window of its own waits for the window layer;
  // the saved dump is the whole of this aid for now.
  if (!save) return;
  std::vector<uint32_t> canvas(size_t{mWidth} * mHeight);
  for (uint32_t y = 0; y < mHeight; ++y) {
    uint32_t row = flip ? mHeight - 1 - y : y;
    GetPixels(GetPixelPtr(0, y), mFormat, mWidth, &canvas[size_t{row} * mWidth], mPaletteSize, mPalette);
  }
  SaveRaw(this, mWidth, mHeight, canvas);
}
