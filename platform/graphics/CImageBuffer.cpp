// CImageBuffer: description, single pixels and clearing.
#include "CImageBuffer.h"

#include <algorithm>

#include "CMemBuffer.h"

namespace {

struct FormatTraits {
  uint32_t pixelBytes;
  uint32_t alphaBits;
  uint32_t channelBits;
};

// Indexed by IBPixelFormat. The grey format records 0 bytes a pixel (it is
// read only in runs); the 4-bit format without alpha still records 4 alpha
// bits, and 565 records no channel bits: what callers have always seen.
constexpr FormatTraits kTraits[] = {
    {0, 0, 0},  // none
    {1, 0, 1},  // mono 1
    {1, 8, 8},  // alpha 8
    {0, 0, 0},  // grey 8
    {1, 0, 8},  // indexed 8
    {2, 4, 4},  // ARGB 4444
    {2, 4, 4},  // XRGB 4444
    {2, 1, 5},  // ARGB 1555
    {2, 0, 5},  // XRGB 1555
    {2, 0, 0},  // RGB 565
    {3, 0, 8},  // RGB 888
    {4, 8, 8},  // ARGB 8888
    {4, 0, 8},  // XRGB 8888
    {4, 8, 8},  // RGBA 8888
    {4, 0, 8},  // RGBX 8888
};

FormatTraits TraitsOf(IBPixelFormat format) {
  return format < std::size(kTraits) ? kTraits[format] : FormatTraits{0, 0, 0};
}

}  // namespace

CImageBuffer::CImageBuffer(uint32_t width, uint32_t height, IBPixelFormat format, uint32_t rowBytes, void* data,
                           uint32_t paletteSize, uint32_t* palette) {
  SetImage(width, height, format, rowBytes, data, paletteSize, palette);
}

CImageBuffer::CImageBuffer(uint32_t width, uint32_t height, IBPixelFormat format, uint32_t rowBytes,
                           const void* data, uint32_t paletteSize, const uint32_t* palette) {
  SetImage(width, height, format, rowBytes, data, paletteSize, palette);
}

void CImageBuffer::SetImage(uint32_t width, uint32_t height, IBPixelFormat format, uint32_t rowBytes, void* data,
                            uint32_t paletteSize, uint32_t* palette) {
  Describe(width, height, format, rowBytes, static_cast<uint8_t*>(data), paletteSize, palette);
}

void CImageBuffer::SetImage(uint32_t width, uint32_t height, IBPixelFormat format, uint32_t rowBytes,
                            const void* data, uint32_t paletteSize, const uint32_t* palette) {
  // The read-only forms describe memory that the caller promises not to
  // have written through this buffer.
  Describe(width, height, format, rowBytes, static_cast<uint8_t*>(const_cast<void*>(data)), paletteSize, palette);
}

void CImageBuffer::Describe(uint32_t width, uint32_t height, IBPixelFormat format, uint32_t rowBytes,
                            uint8_t* data, uint32_t paletteSize, const uint32_t* palette) {
  mWidth = width;
  mHeight = height;
  mFormat = format;
  mRowBytes = rowBytes;
  mData = data;
  mPaletteSize = palette ? paletteSize : 0;
  mPalette = palette;
  FormatTraits traits = TraitsOf(format);
  mPixelBytes = traits.pixelBytes;
  mAlphaBits = traits.alphaBits;
  mChannelBits = traits.channelBits;
}

uint8_t* CImageBuffer::GetPixelPtr(uint32_t x, uint32_t y) {
  return mData + static_cast<size_t>(y) * mRowBytes + static_cast<size_t>(x) * mPixelBytes;
}

const uint8_t* CImageBuffer::GetPixelPtr(uint32_t x, uint32_t y) const {
  return mData + static_cast<size_t>(y) * mRowBytes + static_cast<size_t>(x) * mPixelBytes;
}

bool CImageBuffer::RunFits(uint32_t x, uint32_t count) const {
  if (!mData || x > mWidth || count > mWidth - x) return false;
  uint64_t end = static_cast<uint64_t>(x) * mPixelBytes + RunBytes(mFormat, count);
  return end <= mRowBytes;
}

uint32_t CImageBuffer::GetPixel(uint32_t x, uint32_t y) const {
  if (y >= mHeight || mPixelBytes == 0 || !RunFits(x, 1)) return 0;
  uint32_t argb = 0;
  GetPixels(GetPixelPtr(x, y), mFormat, 1, &argb, mPaletteSize, mPalette);
  return argb;
}

void CImageBuffer::SetPixel(uint32_t x, uint32_t y, uint32_t argb) {
  if (y >= mHeight || mPixelBytes == 0 || !RunFits(x, 1)) return;
  SetPixels(GetPixelPtr(x, y), mFormat, 1, &argb, mPaletteSize, mPalette);
}

void CImageBuffer::ClearImage(uint32_t argb) {
  if (!RunFits(0, mWidth) || mWidth == 0) return;
  CMemBuffer rowMemory(0, 0);
  if (!rowMemory.SetBufferSize(static_cast<unsigned long>(mWidth) * sizeof(uint32_t), false)) {
    // Without room for a row, one pixel at a time.
    for (uint32_t y = 0; y < mHeight; ++y) {
      for (uint32_t x = 0; x < mWidth; ++x) SetPixel(x, y, argb);
    }
    return;
  }
  auto* row = static_cast<uint32_t*>(rowMemory.GetBufferData());
  std::fill(row, row + mWidth, argb);
  for (uint32_t y = 0; y < mHeight; ++y) SetPixels(GetPixelPtr(0, y), mFormat, mWidth, row, mPaletteSize, mPalette);
}
