// Bitmaps: construction from a BITMAPINFO, colour tables, and the locks
// that give drawing a QuickDraw port over the pixels.
#include "CHBitmap.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "CHGdiObjects.h"
#include "QDOffscreen.h"

namespace {

constexpr uint32_t kHeaderBytes = sizeof(BITMAPINFOHEADER);
constexpr uint32_t kNativeEndian1Bit = 4;
constexpr uint32_t kNativeEndianDeep = 260;

struct DepthFormat {
  IBPixelFormat format;
  DWORD masks[3];
};

// The format depends on the bit count alone. A depth of 4 passes IsAcceptable but falls to the
// default here, so such a bitmap keeps its pixels and colour table while its image has no format,
// which LockBitmap tests for.
DepthFormat FormatOfDepth(WORD bitCount) {
  switch (bitCount) {
    case 1: return {kIBFormatMono1, {0, 0, 0}};
    case 8: return {kIBFormatIndexed8, {0xFF, 0xFF, 0xFF}};
    case 16: return {kIBFormatXRGB1555, {0x7C00, 0x3E0, 0x1F}};
    case 24: return {kIBFormatRGB888, {0xFF, 0xFF, 0xFF}};
    case 32: return {kIBFormatXRGB8888, {0xFF0000, 0xFF00, 0xFF}};
    default: return {kIBFormatNone, {0, 0, 0}};
  }
}

// The formats QuickDraw draws into in place; the others are drawn through a
// 32-bit copy.
bool IsDeepFormat(IBPixelFormat format) {
  switch (format) {
    case kIBFormatMono1: case kIBFormatARGB1555: case kIBFormatXRGB1555: case kIBFormatARGB8888:
    case kIBFormatXRGB8888: return true;
    default: return false;
  }
}

// The height is widened before its sign is dropped, because the lowest 32-bit value has no
// positive counterpart: -2147483648 becomes 2147483648 here.
uint32_t AbsoluteHeight(const BITMAPINFOHEADER& header) {
  return static_cast<uint32_t>(std::llabs(static_cast<long long>(header.biHeight)));
}

// Entries a table of the depth can use: indices beyond never occur.
uint32_t TableLimit(WORD bitCount) { return bitCount <= 8 ? 1u << bitCount : 0; }

// Four 24-bit pixels at a time widened to colours in a vector register, on
// x86 processors with the byte shuffle (checked once at run time); answers
// how many pixels it did. Each step reads 16 bytes of which it uses 12, so
// it runs while two more pixels follow the four and no read leaves the row.
#if defined(__x86_64__) || defined(__i386__)
bool VectorRowsServe() {
  static const bool served = __builtin_cpu_supports("ssse3") != 0;
  return served;
}

__attribute__((target("ssse3"))) uint32_t ReadWin32OrderRowVector(const uint8_t* pixels, uint32_t count,
                                                                    uint32_t* argb) {
  // An index of -1 makes the shuffle write a zero byte, so each group of blue, green, red gets an
  // empty fourth byte that the OR with opaque then fills with 0xFF.
  const __m128i widen = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  uint32_t i = 0;
  // A row of 6 pixels has 18 bytes, so the 16-byte load fits; a row of 5 has only 15 and is left
  // to the scalar code. With 8 pixels one step runs and the function answers 4.
  for (; i + 6 <= count; i += 4, pixels += 12) {
    const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(argb + i), _mm_or_si128(_mm_shuffle_epi8(four, widen), opaque));
  }
  return i;
}

// The reverse: four colours narrowed to 12 bytes of pixels. Each step
// stores 16 bytes, the last 4 over the next pixels, which the next step
// (or the scalar tail) writes again: it runs while two more pixels follow.
__attribute__((target("ssse3"))) uint32_t WriteWin32OrderRowVector(const uint32_t* argb, uint32_t count,
                                                                     uint8_t* pixels) {
  // Byte 3 of each colour, the alpha, is dropped, and the last four indices put zeros in the 4
  // spare bytes of the store. Those zeros land on pixel 5 and the first byte of pixel 6, so the
  // caller must go on writing from the returned count.
  const __m128i narrow = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
  uint32_t i = 0;
  for (; i + 6 <= count; i += 4, pixels += 12) {
    const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(argb + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels), _mm_shuffle_epi8(four, narrow));
  }
  return i;
}
#else
bool VectorRowsServe() { return false; }
uint32_t ReadWin32OrderRowVector(const uint8_t*, uint32_t, uint32_t*) { return 0; }
uint32_t WriteWin32OrderRowVector(const uint32_t*, uint32_t, uint8_t*) { return 0; }
#endif

// The colours of a row of 24-bit pixels in the Win32 order (blue, green,
// red): what reading them as red, green, blue and exchanging red and blue
// gives, in one pass.
void ReadWin32OrderRow(const uint8_t* pixels, uint32_t count, uint32_t* argb) {
  uint32_t i = VectorRowsServe() ? ReadWin32OrderRowVector(pixels, count, argb) : 0;
  pixels += 3 * i;
  // The word arithmetic depends on the first byte being the lowest. Other byte orders skip it and
  // take every pixel through the bytewise loop below.
  if constexpr (std::endian::native == std::endian::little) {
    // Four pixels from three little-endian words: b0 g0 r0 b1 | g1 r1 b2 g2
    // | r2 b3 g3 r3.
    for (; i + 4 <= count; i += 4, pixels += 12) {
      uint32_t w0, w1, w2;
      std::memcpy(&w0, pixels, 4);
      std::memcpy(&w1, pixels + 4, 4);
      std::memcpy(&w2, pixels + 8, 4);
      argb[i] = 0xFF000000u | (w0 & 0xFFFFFFu);
      // With the bytes 10 20 30 40 50 60 (hex), w0 is 0x40302010 and the low half of w1 is 0x6050.
      // The second pixel takes blue 40 from the top of w0 and green and red from w1, which gives
      // 0xFF605040.
      argb[i + 1] = 0xFF000000u | w0 >> 24 | (w1 & 0xFFFFu) << 8;
      argb[i + 2] = 0xFF000000u | w1 >> 16 | (w2 & 0xFFu) << 16;
      argb[i + 3] = 0xFF000000u | w2 >> 8;
    }
  }
  for (; i < count; ++i, pixels += 3) {
    argb[i] = 0xFF000000u | uint32_t{pixels[2]} << 16 | uint32_t{pixels[1]} << 8 | pixels[0];
  }
}

// Stores colours as 24-bit pixels in the Win32 order (blue, green, red).
void WriteWin32OrderRow(const uint32_t* argb, uint32_t count, uint8_t* pixels) {
  uint32_t i = VectorRowsServe() ? WriteWin32OrderRowVector(argb, count, pixels) : 0;
  pixels += 3 * i;
  for (; i < count; ++i, pixels += 3) {
    const uint32_t c = argb[i];
    pixels[0] = static_cast<uint8_t>(c);
    pixels[1] = static_cast<uint8_t>(c >> 8);
    pixels[2] = static_cast<uint8_t>(c >> 16);
  }
}

}  // namespace

// No sizes are checked here: the caller must know that the colour table and the pixels are as long
// as the header implies, or go through Create. A null info or a refused header skips Build and
// leaves an object with no picture in it.
CHBitmap::CHBitmap(const tagBITMAPINFO* info, const void* bits, bool copy, CHPalette* palette, void* section,
                   unsigned long offset, unsigned long alignment)
    : CHObject(kHandleBitmap, CString()) {
  mSection.dshSection = section;
  mSection.dsOffset = static_cast<DWORD>(offset);
  if (info != nullptr && IsAcceptable(info->bmiHeader)) Build(*info, bits, copy, palette, alignment);
}

// A bitmap destroyed while locked only gives up its port. Storing the 32-bit copy and turning the
// rows back happen in UnlockBitmap alone, so unlock first.
CHBitmap::~CHBitmap() {
  if (mPort != nullptr) DisposeGWorld(mPort);
}

// Checks the byte counts before anything is built and answers null when they do not fit. The
// length test comes before IsAcceptable because that already reads the header.
CHBitmap* CHBitmap::Create(const tagBITMAPINFO* info, size_t infoBytes, const void* bits, size_t bitsBytes, bool copy,
                           CHPalette* palette, void* section, unsigned long offset, unsigned long alignment) {
  if (info == nullptr || infoBytes < kHeaderBytes || !IsAcceptable(info->bmiHeader)) return nullptr;
  const BITMAPINFOHEADER& header = info->bmiHeader;
  // With a palette the table holds 16-bit palette indices instead of 4-byte colours. A full 8-bit
  // table then needs 40 + 512 = 552 bytes of info, against 40 + 1024 = 1064 without one.
  const uint64_t entryBytes = palette != nullptr ? 2 : 4;
  const uint64_t tableEntries = std::min(CountColourTableEntries(header), TableLimit(header.biBitCount));
  if (header.biBitCount <= 8 && kHeaderBytes + tableEntries * entryBytes > infoBytes) return nullptr;
  const uint64_t pixelBytes = RowBytesOf(header, alignment) * AbsoluteHeight(header);
  // Null bits pass only together with copy, where the bitmap owns its store. Otherwise the pixels
  // must be there in full: 3 by 2 pixels of 24 bits at alignment 4 take 9 bytes a row, padded to
  // 12, so 24 bytes.
  if ((bits != nullptr || !copy) && (bits == nullptr || pixelBytes > bitsBytes)) return nullptr;
  return new CHBitmap(info, bits, copy, palette, section, offset, alignment);
}

// The height may be negative, which marks rows stored from the top down, so its absolute value is
// tested. The width must be positive; Build casts both to unsigned and relies on this check.
bool CHBitmap::IsAcceptable(const BITMAPINFOHEADER& header) {
  const long long width = header.biWidth;
  const long long height = std::llabs(static_cast<long long>(header.biHeight));
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return false;
  if (static_cast<uint64_t>(width * height) > kMaxPixels) return false;
  switch (header.biBitCount) {
    case 1: case 4: case 8: case 16: case 24: case 32: return true;
    default: return false;
  }
}

// Rounds the bits up to whole bytes, then up to a multiple of the alignment; 0 means no padding. A
// 1-bit row of 35 pixels has 5 bytes, which become 8 at alignment 4 and 6 at alignment 2.
uint64_t CHBitmap::RowBytesOf(const BITMAPINFOHEADER& header, unsigned long alignment) {
  if (!IsAcceptable(header)) return 0;
  const uint64_t bytes = (uint64_t{header.biBitCount} * static_cast<uint64_t>(header.biWidth) + 7) / 8;
  if (alignment == 0) return bytes;
  return (bytes + alignment - 1) / alignment * alignment;
}

// For 4 and 8 bits a nonzero biClrUsed is returned as the header gives it, however large, so
// callers must clip it, as Create and Build do with TableLimit. For 16 and 32 bits the 3 counts
// the channel masks after the header, not colours.
uint32_t CHBitmap::CountColourTableEntries(const BITMAPINFOHEADER& header) {
  switch (header.biBitCount) {
    case 1: return 2;
    case 4: return header.biClrUsed != 0 ? header.biClrUsed : 16;
    case 8: return header.biClrUsed != 0 ? header.biClrUsed : 256;
    case 16:
    case 32: return header.biCompression == BI_BITFIELDS ? 3 : 0;
    default: return 0;
  }
}

// Fills the section record, the pixel store, the colour table and the image in that order. The
// header must already have passed IsAcceptable.
void CHBitmap::Build(const tagBITMAPINFO& info, const void* bits, bool copy, const CHPalette* palette,
                     unsigned long alignment) {
  const BITMAPINFOHEADER& header = info.bmiHeader;
  const uint32_t width = static_cast<uint32_t>(header.biWidth);
  const uint32_t height = AbsoluteHeight(header);
  const uint32_t rowBytes = static_cast<uint32_t>(RowBytesOf(header, alignment));
  const DepthFormat depth = FormatOfDepth(header.biBitCount);
  // Only indexed depths use a table, and never more entries than indices.
  mColourCount = header.biBitCount <= 8 ? std::min(CountColourTableEntries(header), TableLimit(header.biBitCount)) : 0;

  mSection.dsBm = BITMAP{0, static_cast<LONG>(width), static_cast<LONG>(height), static_cast<LONG>(rowBytes),
                         header.biPlanes, header.biBitCount, nullptr};
  mSection.dsBmih = header;
  std::memcpy(mSection.dsBitfields, depth.masks, sizeof depth.masks);

  // Without copy the bitmap works directly on the caller's memory, so those bytes must be writable
  // and outlive the bitmap.
  void* pixels = const_cast<void*>(bits);
  if (copy) {
    const unsigned long size = static_cast<unsigned long>(rowBytes) * height;
    if (!mPixelStore.SetBufferSize(size, true)) {
      // The whole record is cleared, with the section handle and offset the constructor stored, so
      // that no size is reported for pixels that were not obtained.
      mSection = DIBSECTION{};
      mColourCount = 0;
      return;
    }
    pixels = mPixelStore.GetBufferData();
    if (bits != nullptr) std::memcpy(pixels, bits, size);
  }
  mSection.dsBm.bmBits = pixels;

  // If the table cannot be allocated the count drops to 0, since the code below and WriteColours
  // take a nonzero count to mean that a table exists.
  if (mColourCount != 0 && !mColourTable.SetBufferSize(mColourCount * 4ul, true)) mColourCount = 0;
  if (mColourCount != 0) SetColourTableEntries(0, mColourCount, info.bmiColors, palette);
  mImage.SetImage(width, height, depth.format, rowBytes, pixels, mColourCount,
                  mColourCount != 0 ? static_cast<uint32_t*>(mColourTable.GetBufferData()) : nullptr);
}

// The source is read from its own beginning while the table is written from start. Palette indices
// are turned into colours at once, so later changes to the palette do not reach the table.
void CHBitmap::SetColourTableEntries(uint32_t start, uint32_t count, const void* source, const CHPalette* palette) {
  if (mColourCount == 0 || source == nullptr || start >= mColourCount) return;
  auto* table = static_cast<uint32_t*>(mColourTable.GetBufferData());
  const auto* bytes = static_cast<const uint8_t*>(source);
  // The count is clipped by subtraction so that it cannot wrap: start 250 and a count of
  // 0xFFFFFFFF in a table of 256 end at 256. The test of start above keeps the subtraction from
  // going below zero.
  const uint32_t end = start + std::min(count, mColourCount - start);
  for (uint32_t entry = start, i = 0; entry < end; ++entry, ++i) {
    if (palette != nullptr) {
      uint16_t index;
      std::memcpy(&index, bytes + 2 * i, 2);
      table[entry] = palette->GetPaletteEntry(index);
    } else {
      const uint8_t* quad = bytes + 4 * i;  // blue, green, red, reserved
      // The reserved byte is ignored and the alpha forced to 0xFF, so the quad 10 20 30 00 (hex)
      // becomes 0xFF302010. WriteColours depends on this when it looks for matching entries.
      table[entry] = 0xFF000000u | uint32_t{quad[2]} << 16 | uint32_t{quad[1]} << 8 | quad[0];
    }
  }
}

// The buffer must have room for a full row of GetWidth() colours. A row past the end leaves it
// untouched.
void CHBitmap::ReadRowColours(uint32_t y, uint32_t* argb) const {
  if (mImage.GetData() == nullptr || y >= GetHeight()) return;
  ReadPixels(mImage.GetPixelPtr(0, y), GetWidth(), argb);
}

bool CHBitmap::ReadsByConversion() const {
  return mImage.GetData() != nullptr &&
         (mImage.GetFormat() == kIBFormatRGB888 || mImage.GetFormat() == kIBFormatIndexed8);
}

// Does nothing unless ReadsByConversion holds. The run is clipped at the right edge: 20 pixels
// from x 90 in a row of 96 give 6, and the rest of the buffer keeps its old contents.
void CHBitmap::ReadColours(uint32_t y, uint32_t x, uint32_t count, uint32_t* argb) const {
  if (!ReadsByConversion() || y >= GetHeight() || x >= GetWidth()) return;
  ReadPixels(mImage.GetPixelPtr(x, y), std::min(count, GetWidth() - x), argb);
}

void CHBitmap::ReadPixels(const uint8_t* pixels, uint32_t count, uint32_t* argb) const {
  if (mImage.GetFormat() == kIBFormatRGB888) {
    ReadWin32OrderRow(pixels, count, argb);
  } else {
    CImageBuffer::GetPixels(pixels, mImage.GetFormat(), count, argb, mImage.GetPaletteSize(), mImage.GetPalette());
  }
}

void CHBitmap::WriteRowColours(uint32_t y, const uint32_t* argb) {
  if (mImage.GetData() == nullptr || y >= GetHeight()) return;
  WriteColours(y, 0, GetWidth(), argb);
}

// Neither the position nor the count is checked here. WriteRowColours passes a row it has tested,
// and UnlockBitmap passes runs already cut to the locked area.
void CHBitmap::WriteColours(uint32_t y, uint32_t x, uint32_t count, const uint32_t* argb) {
  uint8_t* pixels = mImage.GetPixelPtr(x, y);
  if (mImage.GetFormat() == kIBFormatRGB888) {
    WriteWin32OrderRow(argb, count, pixels);
    return;
  }
  if (mColourCount != 0) {
    // Colour tables hold opaque colours; pixels copied from 32-bit DIBs
    // carry no alpha, and must still find their entries.
    mOpaqueColours.assign(argb, argb + count);
    for (uint32_t& colour : mOpaqueColours) colour |= 0xFF000000u;
    argb = mOpaqueColours.data();
  }
  CImageBuffer::SetPixels(pixels, mImage.GetFormat(), count, argb, mImage.GetPaletteSize(), mImage.GetPalette());
}

void CHBitmap::FlipImage() { FlipRows(0, UINT32_MAX); }

// Swaps rows in mirrored pairs, and a pair moves when either of its rows is in the range. With
// height 10 and the range 2 to 4, rows 2 and 7 and rows 3 and 6 change places. A second call with
// the same range restores the order, and the middle row of an odd height stays put.
void CHBitmap::FlipRows(uint32_t top, uint32_t bottom) {
  const uint32_t height = GetHeight();
  const uint32_t rowBytes = mImage.GetRowBytes();
  if (!IsBottomUp() || height < 2 || mImage.GetData() == nullptr) return;
  const auto wanted = [top, bottom](uint32_t row) { return row >= top && row < bottom; };
  std::vector<uint8_t> scratch(rowBytes);
  for (uint32_t i = 0; i < height / 2; ++i) {
    if (!wanted(i) && !wanted(height - 1 - i)) continue;
    uint8_t* upper = mImage.GetPixelPtr(0, i);
    uint8_t* lower = mImage.GetPixelPtr(0, height - 1 - i);
    std::memcpy(scratch.data(), upper, rowBytes);
    std::memcpy(upper, lower, rowBytes);
    std::memcpy(lower, scratch.data(), rowBytes);
  }
}

// Pair each call with one UnlockBitmap, even when the answer is null, because the rows may already
// be flipped and the limits stay set until then. readOnly only stops the 32-bit copy from being
// stored back; drawing in place changes the pixels regardless.
GWorldPtr CHBitmap::LockBitmap(bool readOnly, bool flip) {
  mLockReadOnly = readOnly;
  mLockFlip = flip;
  mFlippedInPlace = flip && IsDeepFormat(mImage.GetFormat());
  // Only the limited rows and their mirror rows are turned, while an in-place port spans the whole
  // bitmap. Drawing must therefore keep to the rows given to LimitNextLockTo.
  if (mFlippedInPlace) FlipRows(mLockTop, mLockBottom);
  if (mPort != nullptr) DisposeGWorld(mPort);
  mPort = nullptr;
  // Nothing draws into 4-bit pixels, which the image buffers do not hold.
  if (mImage.GetData() == nullptr || mImage.GetFormat() == kIBFormatNone) return nullptr;
  const Rect bounds{0, 0, static_cast<int16_t>(GetHeight()), static_cast<int16_t>(GetWidth())};
  const auto rowBytes = static_cast<int32_t>(mImage.GetRowBytes());
  switch (mImage.GetFormat()) {
    case kIBFormatMono1:
      NewGWorldFromPtr(&mPort, k1MonochromePixelFormat, &bounds, nullptr, nullptr, kNativeEndian1Bit, mImage.GetData(),
                       rowBytes);
      break;
    case kIBFormatARGB1555:
    case kIBFormatXRGB1555:
      NewGWorldFromPtr(&mPort, k16BE555PixelFormat, &bounds, nullptr, nullptr, kNativeEndianDeep, mImage.GetData(),
                       rowBytes);
      break;
    case kIBFormatARGB8888:
    case kIBFormatXRGB8888:
      NewGWorldFromPtr(&mPort, k32ARGBPixelFormat, &bounds, nullptr, nullptr, kNativeEndianDeep, mImage.GetData(),
                       rowBytes);
      break;
    default: mPort = PortOverConversion(); break;
  }
  return mPort;
}

// A 32-bit copy of the pixels, for the formats QuickDraw cannot draw into.
GWorldPtr CHBitmap::PortOverConversion() {
  // Only the area drawing touches: the port's bounds are the area's, so
  // drawing elsewhere is cut off.
  const uint32_t left = mLockLeft, top = mLockTop;
  // Without a limit the right and bottom are UINT32_MAX and fall back to the bitmap's size.
  // LimitNextLockTo keeps left and top within the size and not past right and bottom, so the
  // subtractions cannot wrap.
  const uint32_t columns = std::min(mLockRight, GetWidth()) - left, rows = std::min(mLockBottom, GetHeight()) - top;
  // The store only grows: a bitmap drawn again and again (a canvas) gets no
  // new block to fill for every call.
  if (rows == 0 || columns == 0 ||
      !mConversionStore.GrowBufferToSize(static_cast<unsigned long>(columns) * 4 * rows, false)) {
    return nullptr;
  }
  mConversionImage.SetImage(columns, rows, kIBFormatARGB8888, columns * 4, mConversionStore.GetBufferData());
  for (uint32_t y = 0; y < rows; ++y) {
    // Runs left out by SkipInNextLock are not filled, so the copy holds no meaningful colours
    // there.
    ForEachConvertedRun(top + y, [&](uint32_t x, uint32_t count) {
      ReadPixels(mImage.GetPixelPtr(x, ConvertedRow(top + y)), count,
                 reinterpret_cast<uint32_t*>(mConversionImage.GetPixelPtr(x - left, y)));
    });
  }
  // The bounds are in the bitmap's own coordinates, so callers draw at the same positions as in a
  // full port although the copy begins at left and top.
  const Rect bounds{static_cast<int16_t>(top), static_cast<int16_t>(left), static_cast<int16_t>(top + rows),
                    static_cast<int16_t>(left + columns)};
  GWorldPtr port = nullptr;
  NewGWorldFromPtr(&port, k32ARGBPixelFormat, &bounds, nullptr, nullptr, kNativeEndianDeep,
                   mConversionImage.GetData(), static_cast<int32_t>(columns * 4));
  return port;
}

// The copy is written back and the rows are turned again before the limits are reset, because both
// steps must use the same area as the lock did. At most one of them applies: formats flipped in
// place are not drawn through a copy.
void CHBitmap::UnlockBitmap() {
  if (!mLockReadOnly && mConversionImage.GetData() != nullptr) {
    for (uint32_t y = 0; y < mConversionImage.GetHeight(); ++y) {
      ForEachConvertedRun(mLockTop + y, [&](uint32_t x, uint32_t count) {
        WriteColours(ConvertedRow(mLockTop + y), x, count,
                     reinterpret_cast<const uint32_t*>(mConversionImage.GetPixelPtr(x - mLockLeft, y)));
      });
    }
  }
  if (mFlippedInPlace) FlipRows(mLockTop, mLockBottom);
  mFlippedInPlace = false;
  if (mPort != nullptr) DisposeGWorld(mPort);
  mPort = nullptr;
  mLockReadOnly = false;
  // The limits and the skipped rectangle hold for one lock only; the next covers the whole bitmap
  // unless they are set again.
  mLockLeft = mLockTop = 0;
  mLockRight = mLockBottom = UINT32_MAX;
  mSkipLeft = mSkipTop = mSkipRight = mSkipBottom = 0;
  ReleaseConversion();
}

// Call this before LockBitmap. Sides are clamped to the bitmap: with width 96, -10 to 200 becomes
// 0 to 96, and 50 to 20 becomes the empty 50 to 50, for which a conversion lock gives no port.
void CHBitmap::LimitNextLockTo(int64_t left, int64_t top, int64_t right, int64_t bottom) {
  const int64_t width = GetWidth(), height = GetHeight();
  mLockLeft = static_cast<uint32_t>(std::clamp<int64_t>(left, 0, width));
  mLockRight = static_cast<uint32_t>(std::clamp<int64_t>(right, mLockLeft, width));
  mLockTop = static_cast<uint32_t>(std::clamp<int64_t>(top, 0, height));
  mLockBottom = static_cast<uint32_t>(std::clamp<int64_t>(bottom, mLockTop, height));
}

// Names a rectangle that a conversion lock neither reads nor writes back, so anything drawn there
// is lost and the bitmap keeps its pixels. In-place ports ignore it. An empty rectangle returns
// early and leaves an earlier one in force.
void CHBitmap::SkipInNextLock(int64_t left, int64_t top, int64_t right, int64_t bottom) {
  if (right <= left || bottom <= top) return;
  const int64_t width = GetWidth(), height = GetHeight();
  mSkipLeft = static_cast<uint32_t>(std::clamp<int64_t>(left, 0, width));
  mSkipRight = static_cast<uint32_t>(std::clamp<int64_t>(right, mSkipLeft, width));
  mSkipTop = static_cast<uint32_t>(std::clamp<int64_t>(top, 0, height));
  mSkipBottom = static_cast<uint32_t>(std::clamp<int64_t>(bottom, mSkipTop, height));
}

// Calls convert with the start and length of each part of row y that is locked and not skipped.
// Locked columns 10 to 40 with 20 to 30 skipped give (10, 10) and (30, 10). Reading and writing
// back share this walk, so pixels that were never read are never stored. With no skip set,
// mSkipBottom is 0 and each row is one run.
template <typename Convert>
void CHBitmap::ForEachConvertedRun(uint32_t y, Convert convert) const {
  const uint32_t left = mLockLeft, right = std::min(mLockRight, GetWidth());
  if (y < mSkipTop || y >= mSkipBottom || mSkipRight <= left || mSkipLeft >= right) {
    if (right > left) convert(left, right - left);
    return;
  }
  if (mSkipLeft > left) convert(left, mSkipLeft - left);
  if (right > mSkipRight) convert(mSkipRight, right - mSkipRight);
}

// Maps a row as drawn to the row as stored: in a bottom-up bitmap of height 10 locked with flip,
// row 2 is stored row 7. The conversion thus turns the picture without moving any stored rows.
uint32_t CHBitmap::ConvertedRow(uint32_t y) const {
  return mLockFlip && IsBottomUp() ? GetHeight() - 1 - y : y;
}

// Empties only the image; the store keeps its block for the next lock. The null data also tells
// UnlockBitmap that there is nothing to write back.
void CHBitmap::ReleaseConversion() {
  mConversionImage.SetImage(0, 0, kIBFormatNone, 0, static_cast<void*>(nullptr));
}

void CHBitmap::DumpImage(bool show, bool save) const { mImage.DumpImage(show, save, IsBottomUp()); }
