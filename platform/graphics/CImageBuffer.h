// CImageBuffer: a description of pixel memory that somebody else owns, and
// conversions of runs of its pixels to and from 32-bit working colours
// 0xAARRGGBB.
//
// 16- and 32-bit pixels are words in the machine's own byte order with the
// bit positions given below; the one- and three-byte formats are defined
// byte by byte.
#pragma once

#include <array>
#include <cstdint>

class CString;

enum IBPixelFormat : uint32_t {
  kIBFormatNone = 0,
  kIBFormatMono1 = 1,      // 1 bit, 8 pixels a byte, first pixel in bit 7
  kIBFormatAlpha8 = 2,     // alpha byte
  kIBFormatGrey8 = 3,      // grey byte (read only)
  kIBFormatIndexed8 = 4,   // palette index byte
  kIBFormatARGB4444 = 5,   // alpha 15-12, red 11-8, green 7-4, blue 3-0
  kIBFormatXRGB4444 = 6,   // bits 15-12 stored as 0, ignored on reading
  kIBFormatARGB1555 = 7,   // alpha bit 15, red 14-10, green 9-5, blue 4-0
  kIBFormatXRGB1555 = 8,   // bit 15 stored as 0, ignored on reading
  kIBFormatRGB565 = 9,     // red 15-11, green 10-5, blue 4-0
  kIBFormatRGB888 = 10,    // bytes red, green, blue
  kIBFormatARGB8888 = 11,  // 0xAARRGGBB
  kIBFormatXRGB8888 = 12,  // 0x00RRGGBB
  kIBFormatRGBA8888 = 13,  // 0xRRGGBBAA
  kIBFormatRGBX8888 = 14   // 0xRRGGBB00
};

class CImageBuffer {
 public:
  CImageBuffer() = default;
  CImageBuffer(uint32_t width, uint32_t height, IBPixelFormat format, uint32_t rowBytes, void* data,
               uint32_t paletteSize = 0, uint32_t* palette = nullptr);
  CImageBuffer(uint32_t width, uint32_t height, IBPixelFormat format, uint32_t rowBytes, const void* data,
               uint32_t paletteSize = 0, const uint32_t* palette = nullptr);
  virtual ~CImageBuffer() = default;

  // Re-point the description; the memory and palette stay the caller's.
  void SetImage(uint32_t width, uint32_t height, IBPixelFormat format, uint32_t rowBytes, void* data,
                uint32_t paletteSize = 0, uint32_t* palette = nullptr);
  void SetImage(uint32_t width, uint32_t height, IBPixelFormat format, uint32_t rowBytes, const void* data,
                uint32_t paletteSize = 0, const uint32_t* palette = nullptr);

  uint32_t GetWidth() const { return mWidth; }
  uint32_t GetHeight() const { return mHeight; }
  IBPixelFormat GetFormat() const { return mFormat; }
  uint32_t GetRowBytes() const { return mRowBytes; }
  uint32_t GetPixelBytes() const { return mPixelBytes; }
  uint32_t GetPaletteSize() const { return mPaletteSize; }
  uint32_t GetChannelBits() const { return mChannelBits; }
  void* GetData() { return mData; }
  const void* GetData() const { return mData; }
  const uint32_t* GetPalette() const { return mPaletteSize ? mPalette : nullptr; }
  uint32_t GetPixelBits() const { return mFormat == kIBFormatMono1 ? 1 : mPixelBytes * 8; }
  bool HasAlpha(uint32_t bits) const { return bits < mAlphaBits; }

  // data + y * rowBytes + x * pixelBytes, unchecked; the 1-bit format
  // counts one byte per pixel here.
  uint8_t* GetPixelPtr(uint32_t x, uint32_t y);
  const uint8_t* GetPixelPtr(uint32_t x, uint32_t y) const;

  // One pixel; 0 / nothing written outside the buffer or its rows.
  uint32_t GetPixel(uint32_t x, uint32_t y) const;
  void SetPixel(uint32_t x, uint32_t y, uint32_t argb);
  void ClearImage(uint32_t argb);

  // True when count pixels from column x lie inside the width and their
  // bytes inside one row (rows of the buffer's memory never overlap).
  bool RunFits(uint32_t x, uint32_t count) const;

  // Runs of count pixels between memory and working values. A palette
  // index without an entry reads as 0; unknown formats read zeros and
  // write nothing.
  static void GetPixels(const void* source, IBPixelFormat format, uint32_t count, uint32_t* argb,
                        uint32_t paletteSize, const uint32_t* palette);
  static void SetPixels(void* destination, IBPixelFormat format, uint32_t count, const uint32_t* argb,
                        uint32_t paletteSize, const uint32_t* palette);
  // Bytes that a run of count pixels of the format touches.
  static uint32_t RunBytes(IBPixelFormat format, uint32_t count);

  // Writes the buffer to the user's Desktop as "<name> N.png" ("Picture"
  // when the name is empty), the first free N from 1, with the comment in
  // the picture's information text. Failures are silent.
  void SaveScreenshot(const CString& name, const CString& comment) const;

  // Debugging aid. With show, the pixels (rows upside down with flip), and
  // for formats with alpha the alpha as grey beside them, appear in a
  // window "CImageBuffer" until the next click. With save, writes
  // "<address>_<width>x<height>.raw" (ARGB words, rows top to bottom, upside
  // down with flip) in the current folder. Small buffers are enlarged first
  // while sScaleSmall is on.
  void DumpImage(bool show, bool save, bool flip) const;
  static inline bool sScaleSmall = true;

  // Conversion tables: 8 bits to N bits and back (truncating), and 8 bits
  // to a float 0-1. They are constants, so nothing has to fill them first.
  // Start-up code that readies them before converting may still call
  // InitialiseTables: it finds them ready and returns at once.
  static void InitialiseTables();
  static const std::array<uint8_t, 256> mTable8To4;
  static const std::array<uint8_t, 256> mTable8To5;
  static const std::array<uint8_t, 256> mTable8To6;
  static const std::array<uint8_t, 16> mTable4To8;
  static const std::array<uint8_t, 32> mTable5To8;
  static const std::array<uint8_t, 64> mTable6To8;
  static const std::array<float, 256> mTable8ToF;

 private:
  void Describe(uint32_t width, uint32_t height, IBPixelFormat format, uint32_t rowBytes, uint8_t* data,
                uint32_t paletteSize, const uint32_t* palette);

  uint32_t mWidth = 0;
  uint32_t mHeight = 0;
  IBPixelFormat mFormat = kIBFormatNone;
  uint8_t* mData = nullptr;
  const uint32_t* mPalette = nullptr;
  uint32_t mPaletteSize = 0;
  uint32_t mRowBytes = 0;
  uint32_t mPixelBytes = 0;
  uint32_t mAlphaBits = 0;
  uint32_t mChannelBits = 0;
};
