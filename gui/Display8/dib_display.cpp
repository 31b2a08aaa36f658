/*
 * Draws packed DIBs into device contexts through StretchDIBits and copies 8-bit pixels between a
 * DIB and a DIB section. The drawing calls turn a source rectangle counted from the top into a row
 * counted from the bottom and meet in drawUnstretched. There a 24-bit DIB has its first and third
 * colour bytes exchanged in place around the call, so its own pixels are changed for that time and
 * nothing else may use them meanwhile. The section copies share one placement step, which checks
 * the fit and finds the start addresses, and differ only in direction.
 */
#include "dib_display.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "WinDrawing.h"
#include "WinGDIObjects.h"
#include "WinResources.h"
#include "dib_copy.h"
#include "dib_geometry.h"

namespace {

// Exchanges the first and third byte of every pixel of a 24-bit DIB's rows
// [first, last) in memory order, for the time of one drawing: the Win32
// order is blue, green, red.
class StWin32PixelOrder {
 public:
  // For a DIB without a geometry or of another bit count the row range stays empty, so the
  // exchange here is skipped and the one in the destructor does nothing.
  StWin32PixelOrder(BITMAPINFOHEADER* dib, std::int64_t first, std::int64_t last) {
    const std::optional<DibGeometry> geometry = dibGeometryOf(dib);
    if (!geometry || dib->biBitCount != 24) return;
    geometry_ = *geometry;
    first_ = static_cast<int>(std::clamp<std::int64_t>(first, 0, geometry_.height));
    // The lower limit is first_, so a range wholly outside the DIB becomes empty and never runs
    // backwards.
    last_ = static_cast<int>(std::clamp<std::int64_t>(last, first_, geometry_.height));
    Exchange();
  }
  // Exchanging twice restores the bytes. This relies on first_, last_ and the DIB's memory staying
  // unchanged for the object's whole life, so the DIB must not be freed before it ends.
  ~StWin32PixelOrder() { Exchange(); }
  StWin32PixelOrder(const StWin32PixelOrder&) = delete;
  StWin32PixelOrder& operator=(const StWin32PixelOrder&) = delete;

 private:
  void Exchange() {
    for (int row = first_; row < last_; ++row) {
      std::uint8_t* pixel = geometry_.pixels + row * geometry_.stride;
      for (int x = 0; x < geometry_.width; ++x, pixel += 3) std::swap(pixel[0], pixel[2]);
    }
  }
  DibGeometry geometry_{};
  int first_ = 0;
  int last_ = 0;
};

// The source row from the bottom that StretchDIBits takes for a rectangle
// counted from the top.
std::int64_t rowFromBottom(const BITMAPINFOHEADER* dib, int sourceY, int height) {
  // With a DIB 100 rows high, sourceY 10 and height 20 give 70: rows 70 to 89 from the bottom are
  // rows 10 to 29 from the top. The result is negative when the rectangle reaches below the DIB.
  return std::int64_t{dib->biHeight} - (std::int64_t{sourceY} + height);
}

int drawUnstretched(HDC dc, int x, int y, int width, int height, int sourceX, std::int64_t bottomRow, UINT colorUse,
                    BITMAPINFOHEADER* dib, DWORD rop) {
  // The row is worked out in 64 bits but StretchDIBits takes an int, so a row that would not
  // survive the narrowing draws nothing.
  if (dib == nullptr || bottomRow < INT32_MIN || bottomRow > INT32_MAX) return 0;
  // Must be a named object: it lives until the function returns, so the bytes are put back only
  // after StretchDIBits has read them. Only the rows being drawn are exchanged.
  const StWin32PixelOrder order(dib, bottomRow, bottomRow + height);
  // The destination and source sizes are the same, which is what keeps the drawing unstretched.
  return StretchDIBits(dc, x, y, width, height, sourceX, static_cast<int>(bottomRow), width, height, dibPixelBase(dib),
                       reinterpret_cast<const BITMAPINFO*>(dib), colorUse, rop);
}

int displayClamped(HDC dc, int x, int y, int width, int height, int sourceX, int sourceY, UINT colorUse,
                   BITMAPINFOHEADER* dib) {
  if (dib == nullptr) return 0;
  // A rectangle reaching below the DIB is read from the bottom row up instead: with 100 rows,
  // sourceY 90 and height 20 give -10, which becomes 0.
  return drawUnstretched(dc, x, y, width, height, sourceX, std::max<std::int64_t>(rowFromBottom(dib, sourceY, height), 0),
                         colorUse, dib, SRCCOPY);
}

// DIB_PAL_COLORS exactly when 2 to the bit count, in 32 bits, is at most 256.
UINT paletteColorUse(const BITMAPINFOHEADER* dib) {
  return dibColorCount(dib->biBitCount) <= 256 ? DIB_PAL_COLORS : DIB_RGB_COLORS;
}

// The pixels of an 8-bit DIB section and where its row from the bottom
// lies, or nothing.
struct SectionPixels {
  // For a top-down section of 3 rows with a stride of 8 this is pixels + 16 and upward is -8; for
  // a bottom-up one it is pixels and 8.
  std::uint8_t* bottomRow;
  std::ptrdiff_t upward;  // from one row to the one above it
  int width;
  int height;
};

std::optional<SectionPixels> sectionPixelsOf(HBITMAP bitmap) {
  DIBSECTION section{};
  // GetObject fills a whole DIBSECTION only for a DIB section; for an ordinary bitmap it answers
  // the smaller size of a BITMAP, so comparing the size rejects those.
  if (bitmap == nullptr || GetObjectA(bitmap, sizeof section, &section) != static_cast<int>(sizeof section)) {
    return std::nullopt;
  }
  const BITMAPINFOHEADER& header = section.dsBmih;
  if (section.dsBm.bmBits == nullptr || header.biBitCount != 8 || header.biWidth <= 0) return std::nullopt;
  // The row count comes from bmHeight, since the sign of biHeight serves below to tell the row
  // order.
  const int height = section.dsBm.bmHeight;
  const auto stride = static_cast<std::ptrdiff_t>(dibRowStride(8, header.biWidth));
  auto* pixels = static_cast<std::uint8_t*>(section.dsBm.bmBits);
  // A top-down section holds its bottom row last.
  if (header.biHeight < 0) return SectionPixels{pixels + (height - 1) * stride, -stride, header.biWidth, height};
  return SectionPixels{pixels, stride, header.biWidth, height};
}

// Where the DIB's bottom row meets the section when its top-left pixel
// lies at (x, y); nothing unless the DIB lies wholly inside the section.
struct SectionPlacement {
  DibGeometry dib;
  std::uint8_t* sectionRow;
  std::ptrdiff_t sectionUpward;
};

std::optional<SectionPlacement> placeInSection(int x, int y, BITMAPINFOHEADER* dib, HBITMAP bitmap) {
  const std::optional<DibGeometry> geometry = dibGeometryOf(dib);
  const std::optional<SectionPixels> section = sectionPixelsOf(bitmap);
  if (!geometry || !section || geometry->bytesPerPixel != 1 || x < 0 || y < 0) return std::nullopt;
  if (std::int64_t{x} + geometry->width > section->width || std::int64_t{y} + geometry->height > section->height) {
    return std::nullopt;
  }
  // Never negative after the check above. In a section 200 rows high, a DIB of 50 rows at y 30 has
  // its bottom row at row 120 from the section's bottom.
  const std::int64_t sectionRow = std::int64_t{section->height} - (std::int64_t{geometry->height} + y);
  return SectionPlacement{*geometry, section->bottomRow + sectionRow * section->upward + x, section->upward};
}

}  // namespace

int dibDisplay(HDC dc, int x, int y, int width, int height, int sourceX, int sourceY, BITMAPINFOHEADER* dib) {
  // Checked here as well because paletteColorUse reads the header before displayClamped is
  // reached.
  if (dib == nullptr) return 0;
  return displayClamped(dc, x, y, width, height, sourceX, sourceY, paletteColorUse(dib), dib);
}

int dibDisplayRGB(HDC dc, int x, int y, int width, int height, int sourceX, int sourceY, BITMAPINFOHEADER* dib) {
  return displayClamped(dc, x, y, width, height, sourceX, sourceY, DIB_RGB_COLORS, dib);
}

int dibDisplayResource(HDC dc, int x, int y, int width, int height, int sourceX, int sourceY, HGLOBAL resource) {
  // A failed lock gives null, which displayClamped answers with 0.
  auto* dib = static_cast<BITMAPINFOHEADER*>(LockResource(resource));
  return displayClamped(dc, x, y, width, height, sourceX, sourceY, DIB_PAL_COLORS, dib);
}

int dibRasterOp(HDC dc, int x, int y, int width, int height, int sourceX, int sourceY, UINT colorUse,
                BITMAPINFOHEADER* dib, DWORD rop) {
  if (dib == nullptr) return 0;
  return drawUnstretched(dc, x, y, width, height, sourceX, rowFromBottom(dib, sourceY, height), colorUse, dib, rop);
}

int dibTileBackground(HWND, HDC dc, BITMAPINFOHEADER* tile, const RECT* rect) {
  if (dc == nullptr || tile == nullptr || rect == nullptr) return 0;
  const int tileWidth = tile->biWidth, tileHeight = tile->biHeight;
  if (tileWidth <= 0 || tileHeight <= 0) return 1;
  // Starts at the grid line at or before the rectangle's left edge: left 100 with a tile 64 wide
  // starts at 64. The 64-bit counter cannot overflow when right is near the largest int.
  for (std::int64_t x = std::int64_t{tileWidth} * (rect->left / tileWidth); x < rect->right; x += tileWidth) {
    for (std::int64_t y = std::int64_t{tileHeight} * (rect->top / tileHeight); y < rect->bottom; y += tileHeight) {
      dibDisplay(dc, static_cast<int>(x), static_cast<int>(y), tileWidth, tileHeight, 0, 0, tile);
    }
  }
  return 1;
}

int dibCopyToDibSection(int x, int y, BITMAPINFOHEADER* dib, HBITMAP section) {
  const std::optional<SectionPlacement> place = placeInSection(x, y, dib, section);
  if (!place) return 0;
  // At one byte a pixel the width is also the bytes per row. Both sides start at their bottom row
  // and step upward, so a top-down section simply passes a negative stride.
  CopyDIBBits(place->sectionRow, place->dib.pixels, place->dib.width, place->dib.height,
              static_cast<int>(place->sectionUpward), static_cast<int>(place->dib.stride));
  return 1;
}

int dibCopyDIBSectionToDIB(int x, int y, BITMAPINFOHEADER* dib, HBITMAP section) {
  const std::optional<SectionPlacement> place = placeInSection(x, y, dib, section);
  if (!place) return 0;
  // The same placement with the sides exchanged: the section is read and the DIB's pixels are
  // overwritten, while its header and colour table stay as they were.
  CopyDIBBits(place->dib.pixels, place->sectionRow, place->dib.width, place->dib.height,
              static_cast<int>(place->dib.stride), static_cast<int>(place->sectionUpward));
  return 1;
}
