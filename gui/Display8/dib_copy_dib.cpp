/*
 * Copies rectangles between packed DIBs and fills one DIB with repeats of another. A copy is first
 * planned: planCopy checks both DIBs and the rectangle, and turns coordinates counted from the top
 * into the address of the rectangle's lowest row. The plan then goes to the row copiers, which
 * choose the conversion by the two pixel sizes. Both tilers cut their area into pieces that never
 * cross a tile edge and make a planned copy of each, so every piece is checked again on its own.
 */
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "dib_copy.h"
#include "dib_geometry.h"

namespace {

// One rectangle copy between two DIBs, checked: the lowest row of each
// rectangle in memory, the strides, the pixel sizes and the source's tables.
struct DibCopy {
  std::uint8_t* destination;
  const std::uint8_t* source;
  int destinationPixelSize;
  int sourcePixelSize;
  int width;
  int height;
  int destinationStride;
  int sourceStride;
  const RGBQUAD* colors;
  // Null unless an 8-bit source goes into a 16-bit destination. It then points into the caller's
  // Words555, which must outlive the plan.
  const std::uint16_t* table16;
};

// An 8-bit source's colour entries as 5-5-5 words, for 16-bit destinations;
// kept apart from the plan, which is made for every tile of a tiling, so
// that only the copies that need the table pay for it.
using Words555 = std::array<std::uint16_t, 256>;

// The 64-bit coordinates keep x + width from overflowing for a large int x.
bool fits(std::int64_t x, std::int64_t y, int width, int height, const DibGeometry& dib) {
  return x + width <= dib.width && y + height <= dib.height;
}

// Keeps the upper five bits of each channel: red 255, green 128, blue 8 give 31 << 10 | 16 << 5 |
// 1 = 0x7E01.
std::uint16_t word555(const RGBQUAD& entry) {
  return static_cast<std::uint16_t>((entry.rgbRed >> 3) << 10 | (entry.rgbGreen >> 3) << 5 | entry.rgbBlue >> 3);
}

std::optional<DibCopy> planCopy(BITMAPINFOHEADER* destination, const BITMAPINFOHEADER* source, int destinationX,
                                int destinationY, int sourceX, int sourceY, int width, int height, Words555& words555) {
  const std::optional<DibGeometry> to = dibGeometryOf(destination);
  const std::optional<DibGeometry> from = dibGeometryOf(source);
  if (!to || !from || destinationX < 0 || destinationY < 0 || sourceX < 0 || sourceY < 0 || width < 1 ||
      height < 1 || !fits(destinationX, destinationY, width, height, *to) ||
      !fits(sourceX, sourceY, width, height, *from)) {
    return std::nullopt;
  }
  DibCopy copy{};
  // Rows lie bottom-up in memory, so the copy starts at the rectangle's last row and the positive
  // strides climb towards its first. In a DIB 10 rows high, destinationY 2 and height 3 start at
  // row 4 from the top, which is memory row 5, and end at memory row 7.
  copy.destination = to->at(destinationX, destinationY + height - 1);
  copy.source = from->at(sourceX, sourceY + height - 1);
  copy.destinationPixelSize = to->bytesPerPixel;
  copy.sourcePixelSize = from->bytesPerPixel;
  copy.width = width;
  copy.height = height;
  copy.destinationStride = static_cast<int>(to->stride);
  copy.sourceStride = static_cast<int>(from->stride);
  if (from->bytesPerPixel == 1) copy.colors = reinterpret_cast<const RGBQUAD*>(source + 1);
  if (from->bytesPerPixel == 1 && to->bytesPerPixel == 2) {
    std::transform(copy.colors, copy.colors + 256, words555.begin(), word555);
    copy.table16 = words555.data();
  }
  return copy;
}

}  // namespace

void dibCopyDIB(BITMAPINFOHEADER* destination, const BITMAPINFOHEADER* source, int destinationX, int destinationY,
                int sourceX, int sourceY, int width, int height) {
  // Left unfilled unless the plan needs it; declared here so that copy->table16 stays valid during
  // the copy.
  Words555 words555;
  const std::optional<DibCopy> copy =
      planCopy(destination, source, destinationX, destinationY, sourceX, sourceY, width, height, words555);
  if (!copy) return;
  // The offset is 0 because the planned address already includes destinationX.
  dibCopyBitsWide(copy->destination, 0, copy->destinationPixelSize, copy->source, copy->width, copy->height,
                  copy->destinationStride, copy->sourceStride, copy->sourcePixelSize, copy->table16, copy->colors);
}

void dibTransCopyDIB(BITMAPINFOHEADER* destination, const BITMAPINFOHEADER* source, int destinationX,
                     int destinationY, int sourceX, int sourceY, int width, int height, std::uint32_t key) {
  Words555 words555;
  const std::optional<DibCopy> copy =
      planCopy(destination, source, destinationX, destinationY, sourceX, sourceY, width, height, words555);
  if (!copy) return;
  dibTransCopyBitsWide(copy->destination, 0, copy->destinationPixelSize, copy->source, copy->width, copy->height,
                       copy->destinationStride, copy->sourceStride, copy->sourcePixelSize, key, copy->table16,
                       copy->colors);
}

void dibTileRectDib(BITMAPINFOHEADER* destination, const BITMAPINFOHEADER* tile) {
  const std::optional<DibGeometry> to = dibGeometryOf(destination);
  const std::optional<DibGeometry> piece = dibGeometryOf(tile);
  if (!to || !piece) return;
  // A DIB with a geometry has a positive width and height, so both loops advance and end.
  for (int y = 0; y < to->height; y += piece->height) {
    const int height = std::min(piece->height, to->height - y);
    for (int x = 0; x < to->width; x += piece->width) {
      dibCopyDIB(destination, tile, x, y, 0, 0, std::min(piece->width, to->width - x), height);
    }
  }
}

int dibPaintControlBackgroundOffset(const BITMAPINFOHEADER* tile, BITMAPINFOHEADER* destination, const RECT* rect,
                                    int offsetX, int offsetY) {
  if (tile == nullptr || destination == nullptr || rect == nullptr || tile->biWidth < 1 || tile->biHeight < 1 ||
      rect->left < 0 || rect->top < 0) {
    return 0;
  }
  const std::int64_t tileWidth = tile->biWidth;
  const std::int64_t tileHeight = tile->biHeight;
  // The remainder of a negative offset is negative in C++, so the tile size is added and the
  // remainder taken again: offset -3 with a tile 8 wide gives -3, then 5.
  const std::int64_t shiftX = (offsetX % tileWidth + tileWidth) % tileWidth;
  const std::int64_t shiftY = (offsetY % tileHeight + tileHeight) % tileHeight;
  // An empty or inverted rectangle gives a size of 0 or less; the loops then do not run and the
  // answer is still 1.
  const std::int64_t width = std::min<std::int64_t>(std::int64_t{rect->right} - rect->left, destination->biWidth);
  const std::int64_t height = std::min<std::int64_t>(std::int64_t{rect->bottom} - rect->top, destination->biHeight);
  std::int64_t sourceY = (rect->top + shiftY) % tileHeight;
  for (std::int64_t y = 0; y < height;) {
    const std::int64_t rowHeight = std::min(height - y, tileHeight - sourceY);
    std::int64_t sourceX = (rect->left + shiftX) % tileWidth;
    for (std::int64_t x = 0; x < width;) {
      // Each piece ends at the tile's edge or the area's, whichever comes first. A width of 20
      // with a tile 8 wide and sourceX 5 gives pieces of 3, 8, 8 and 1; after the first, sourceX
      // is 0.
      const std::int64_t pieceWidth = std::min(width - x, tileWidth - sourceX);
      dibCopyDIB(destination, tile, static_cast<int>(x), static_cast<int>(y), static_cast<int>(sourceX),
                 static_cast<int>(sourceY), static_cast<int>(pieceWidth), static_cast<int>(rowHeight));
      sourceX = (sourceX + pieceWidth) % tileWidth;
      x += pieceWidth;
    }
    sourceY = (sourceY + rowHeight) % tileHeight;
    y += rowHeight;
  }
  return 1;
}
