// CHBitmap, the object behind HBITMAP: a device-independent bitmap whose
// pixels live in an image buffer, turned into a QuickDraw offscreen port
// only while it is locked for drawing.
//
// Bitmaps are bottom-up (their first row in memory is the bottom one) when
// the header's height is not negative. Pixels of 16 and 32 bits are words
// in the machine's byte order, which the 1-5-5-5 and 8-8-8-8 image formats
// read as they are (a 32-bit pixel is 0x00RRGGBB); 24-bit rows hold blue,
// green, red bytes, the reverse of the image buffer's three-byte format, so
// reading and writing their colours exchanges red and blue.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "CHObject.h"
#include "CImageBuffer.h"
#include "CMemBuffer.h"
#include "QuickDraw.h"
#include "WinGDI.h"

class CHPalette;

class CHBitmap : public CHObject {
 public:
  // The largest side and pixel count a bitmap may have.
  static constexpr uint32_t kMaxSide = 32767;
  static constexpr uint64_t kMaxPixels = uint64_t{1} << 25;

  // A bitmap of the header's size and depth. With copy, the pixels are the
  // bitmap's own (copied from bits when not null, else zero); without it,
  // the caller's bits, which must outlive the bitmap. The colour table is
  // read after the header: RGBQUADs, or 16-bit indices into the palette
  // when one is given. Rows are padded to the alignment (0: not padded). A
  // header that IsAcceptable refuses makes an empty bitmap (0 x 0, no
  // pixels, no format).
  CHBitmap(const tagBITMAPINFO* info, const void* bits, bool copy, CHPalette* palette, void* section,
           unsigned long offset, unsigned long alignment);
  ~CHBitmap() override;

  // A new bitmap when the header is acceptable and the colour table lies in
  // infoBytes bytes and, with bits, the pixels in bitsBytes; else null.
  // For headers that come from files.
  static CHBitmap* Create(const tagBITMAPINFO* info, size_t infoBytes, const void* bits, size_t bitsBytes, bool copy,
                          CHPalette* palette, void* section, unsigned long offset, unsigned long alignment);
  // Width and height from 1 to kMaxSide (height of either sign), at most
  // kMaxPixels pixels, 1, 4, 8, 16, 24 or 32 bits per pixel.
  static bool IsAcceptable(const BITMAPINFOHEADER& header);
  // The bytes of one row, padded to the alignment; 0 for an unacceptable header.
  static uint64_t RowBytesOf(const BITMAPINFOHEADER& header, unsigned long alignment);
  // Entries of the colour table that follows such a header.
  static uint32_t CountColourTableEntries(const BITMAPINFOHEADER& header);

  uint32_t GetWidth() const { return mImage.GetWidth(); }
  uint32_t GetHeight() const { return mImage.GetHeight(); }
  uint32_t GetDepth() const { return mSection.dsBm.bmBitsPixel; }
  bool IsBottomUp() const { return mSection.dsBmih.biHeight >= 0; }
  uint32_t GetColourCount() const { return mColourCount; }
  CImageBuffer& GetImageBuffer() { return mImage; }
  const CImageBuffer& GetImageBuffer() const { return mImage; }
  void GetInfo(DIBSECTION& section) const { section = mSection; }

  // Entries start.. of the colour table from RGBQUADs, or from 16-bit
  // palette indices when a palette is given; nothing past the table.
  void SetColourTableEntries(uint32_t start, uint32_t count, const void* source, const CHPalette* palette);

  // The colours (0xAARRGGBB) of row y in memory order, and back; writing
  // an indexed row keeps the index of a colour the table lacks.
  void ReadRowColours(uint32_t y, uint32_t* argb) const;
  void WriteRowColours(uint32_t y, const uint32_t* argb);
  // Whether drawing reads the pixels through a 32-bit conversion whose
  // colours ReadColours gives for any run of a row (8 and 24 bits).
  bool ReadsByConversion() const;
  // The colours of `count` pixels of row y in memory order from column x
  // on, as ReadRowColours gives them; nothing past the row's end.
  void ReadColours(uint32_t y, uint32_t x, uint32_t count, uint32_t* argb) const;

  // The port to draw into, or null when none can be made. With flip, a
  // bottom-up bitmap shows its top row first until unlocked. Locks do not
  // nest: a second lock before the unlock replaces the first.
  GWorldPtr LockBitmap(bool readOnly, bool flip);
  void UnlockBitmap();
  // The area, rows [top, bottom) and columns [left, right) as the next
  // lock presents them, that drawing will touch: only its rows are turned
  // over by a flipping lock (drawing elsewhere would land in the wrong
  // row), and a bitmap QuickDraw cannot draw into (8 or 24 bits) converts
  // only the area to and from a 32-bit copy whose port shows nothing else.
  // Every unlock widens the area to the whole bitmap again.
  void LimitNextLockTo(int64_t left, int64_t top, int64_t right, int64_t bottom);
  // A rectangle, in the next lock's coordinates, that drawing leaves alone
  // (the inside of a frame): a bitmap drawn through a 32-bit copy neither
  // converts its pixels nor writes them back. Every unlock forgets it.
  void SkipInNextLock(int64_t left, int64_t top, int64_t right, int64_t bottom);
  // Reverses the row order of a bottom-up bitmap's pixels.
  void FlipImage();
  void DumpImage(bool show, bool save) const;

 private:
  // The colours of `count` pixels from `pixels` on, in this bitmap's format.
  void ReadPixels(const uint8_t* pixels, uint32_t count, uint32_t* argb) const;
  // Stores `count` colours into row y from column x on.
  void WriteColours(uint32_t y, uint32_t x, uint32_t count, const uint32_t* argb);
  void Build(const tagBITMAPINFO& info, const void* bits, bool copy, const CHPalette* palette, unsigned long alignment);
  GWorldPtr PortOverConversion();
  void ReleaseConversion();
  // Exchanges rows i and height - 1 - i wherever either lies in
  // [top, bottom): enough for the rows the lock presents there.
  void FlipRows(uint32_t top, uint32_t bottom);
  // The row in memory that row y of the conversion copy stands for.
  uint32_t ConvertedRow(uint32_t y) const;
  // Calls convert(column, count) for the runs of the locked area's row y
  // (lock coordinates) that lie outside the skipped rectangle.
  template <typename Convert>
  void ForEachConvertedRun(uint32_t y, Convert convert) const;

  DIBSECTION mSection{};
  uint32_t mColourCount = 0;
  CImageBuffer mImage;
  CMemBuffer mPixelStore;
  CMemBuffer mColourTable;
  bool mLockReadOnly = true;
  bool mLockFlip = true;
  // Whether the lock turned the pixels upside down in place (the deep
  // formats); the conversion copy is made upside down instead.
  bool mFlippedInPlace = false;
  uint32_t mLockLeft = 0;
  uint32_t mLockTop = 0;
  uint32_t mLockRight = UINT32_MAX;
  uint32_t mLockBottom = UINT32_MAX;
  uint32_t mSkipLeft = 0, mSkipTop = 0, mSkipRight = 0, mSkipBottom = 0;
  GWorldPtr mPort = nullptr;
  CImageBuffer mConversionImage;
  CMemBuffer mConversionStore;  // kept between locks, grown as needed
  // Opaque copies of colours written into an indexed row.
  std::vector<uint32_t> mOpaqueColours;
};
