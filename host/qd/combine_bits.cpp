// Combining source and destination pixels word by word, for masks and
// sprites.
#include <algorithm>
#include <vector>

#include "QDHost.h"
#include "qd_pixels.h"
#include "qd_port.h"

namespace {

constexpr uint32_t kOpaque = 0xFF000000u;
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kColourBits = 0x00FFFFFFu;

uint32_t Combine(uint32_t source, uint32_t destination, qdhost::PixelCombination combination, uint32_t mask) {
  switch (combination) {
    case qdhost::PixelCombination::kAndNotSource: return (destination & ~source) | kOpaque;
    case qdhost::PixelCombination::kAnd: return (destination & source) | kOpaque;
    case qdhost::PixelCombination::kOr: return destination | source | kOpaque;
    case qdhost::PixelCombination::kMask: return (source & kColourBits) == (mask & kColourBits) ? kBlack : kWhite;
  }
  return destination;
}

// The destination area that may be drawn: the rectangle cut to the
// destination's bounds and, for the current port's pixels, its port
// rectangle and clip.
void DrawableArea(const PixMap& destination, const Rect& rect, OpaqueRgnHandle& area) {
  OpaqueGrafPtr* port = qd::CurrentPort();
  if (port != nullptr && &port->pixMap == &destination) {
    qd::DrawableArea(*port, rect, area);
    return;
  }
  const Rect limit{std::max(rect.top, destination.bounds.top), std::max(rect.left, destination.bounds.left),
                   std::min(rect.bottom, destination.bounds.bottom), std::min(rect.right, destination.bounds.right)};
  if (!EmptyRect(&limit)) RectRgn(&area, &limit);
}

}  // namespace

void qdhost::CombineBits(const PixMap* source, const PixMap* destination, const Rect* sourceRect,
                         Point destinationTopLeft, PixelCombination combination, uint32_t maskColour) {
  if (source == nullptr || destination == nullptr || sourceRect == nullptr) return;
  if (source->baseAddr == nullptr || destination->baseAddr == nullptr || EmptyRect(sourceRect)) return;
  // The source rectangle cut to the source bounds, and where it lands.
  const Rect from{std::max(sourceRect->top, source->bounds.top), std::max(sourceRect->left, source->bounds.left),
                  std::min(sourceRect->bottom, source->bounds.bottom), std::min(sourceRect->right, source->bounds.right)};
  if (EmptyRect(&from)) return;
  const int dh = destinationTopLeft.h - sourceRect->left, dv = destinationTopLeft.v - sourceRect->top;
  const int top = from.top + dv, left = from.left + dh, bottom = from.bottom + dv, right = from.right + dh;
  // Cut to QuickDraw's coordinate range on every side: a rectangle landing
  // wholly past it is empty, not wrapped round to the other end.
  const auto coordinate = [](int value) { return static_cast<int16_t>(std::clamp(value, -32767, 32767)); };
  const Rect to{coordinate(top), coordinate(left), coordinate(bottom), coordinate(right)};
  if (EmptyRect(&to)) return;
  OpaqueRgnHandle area;
  DrawableArea(*destination, to, area);
  // Source and destination may be the same pixels: the source is read
  // whole before anything is written.
  const int32_t blockWidth = from.right - from.left;
  std::vector<uint32_t> block(static_cast<size_t>(blockWidth) * static_cast<size_t>(from.bottom - from.top));
  for (int16_t v = from.top; v < from.bottom; ++v) {
    qd::ReadRun(*source, from.left, v, blockWidth, &block[static_cast<size_t>(v - from.top) * blockWidth]);
  }
  std::vector<uint32_t> run;
  for (const Rect& band : area.rects) {
    const int32_t width = band.right - band.left;
    run.resize(static_cast<size_t>(width));
    for (int16_t v = band.top; v < band.bottom; ++v) {
      qd::ReadRun(*destination, band.left, v, width, run.data());
      const uint32_t* pixels =
          &block[static_cast<size_t>(v - dv - from.top) * blockWidth + static_cast<size_t>(band.left - dh - from.left)];
      for (int32_t i = 0; i < width; ++i) run[i] = Combine(pixels[i], run[i], combination, maskColour);
      qd::WriteRun(*destination, band.left, v, width, run.data());
    }
  }
}
