// CopyBits over the pixel maps of live ports and callers' pixel maps.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "QDHost.h"
#include "QDTransfer.h"
#include "picture_recorder.h"
#include "qd_pixels.h"
#include "qd_port.h"

namespace {

// Where destination pixels take their source pixels from: one axis of the
// mapping of the destination rectangle onto the source rectangle.
struct AxisMap {
  int32_t destinationStart;
  int32_t destinationSize;
  int32_t sourceStart;
  int32_t sourceSize;
  int32_t SourceOf(int32_t destination) const {
    return sourceStart +
           static_cast<int32_t>(int64_t{destination - destinationStart} * sourceSize / destinationSize);
  }
};

bool Inside(int32_t value, int16_t low, int16_t high) { return value >= low && value < high; }

bool ModeDraws(int16_t mode) { return mode == srcCopy || mode == ditherCopy || mode == transparent; }

// The rows of the source rectangle (cut to the source bounds) as working
// colours, taken before anything is written, so that a copy within one
// pixel map reads the pixels as they were.
class SourceBlock {
 public:
  SourceBlock(const BitMap& source, const Rect& rect)
      : area_{std::max(rect.top, source.bounds.top), std::max(rect.left, source.bounds.left),
              std::min(rect.bottom, source.bounds.bottom), std::min(rect.right, source.bounds.right)} {
    if (EmptyRect(&area_)) return;
    width_ = area_.right - area_.left;
    pixels_.resize(static_cast<size_t>(width_) * static_cast<size_t>(area_.bottom - area_.top));
    for (int16_t v = area_.top; v < area_.bottom; ++v) {
      qd::ReadRun(source, area_.left, v, width_, &pixels_[static_cast<size_t>(v - area_.top) * width_]);
    }
  }
  bool HasRow(int32_t v) const { return Inside(v, area_.top, area_.bottom); }
  bool HasColumn(int32_t h) const { return Inside(h, area_.left, area_.right); }
  // The pixels of row v, the first at column h.
  const uint32_t* Row(int32_t v, int32_t h) const {
    return &pixels_[static_cast<size_t>(v - area_.top) * width_ + static_cast<size_t>(h - area_.left)];
  }

 private:
  Rect area_;
  int32_t width_ = 0;
  std::vector<uint32_t> pixels_;
};

// The destination area that may be drawn.
void DrawableArea(const BitMap& destination, const Rect& dstRect, const OpaqueGrafPtr* port, RgnHandle mask,
                  OpaqueRgnHandle& area) {
  Rect limit{std::max(dstRect.top, destination.bounds.top), std::max(dstRect.left, destination.bounds.left),
             std::min(dstRect.bottom, destination.bounds.bottom), std::min(dstRect.right, destination.bounds.right)};
  if (port != nullptr) {
    limit = Rect{std::max(limit.top, port->portRect.top), std::max(limit.left, port->portRect.left),
                 std::min(limit.bottom, port->portRect.bottom), std::min(limit.right, port->portRect.right)};
  }
  if (EmptyRect(&limit)) return;
  RectRgn(&area, &limit);
  if (port != nullptr) SectRgn(&area, const_cast<OpaqueRgnHandle*>(&port->clip), &area);
  if (mask != nullptr) SectRgn(&area, mask, &area);
}

// Each destination pixel of the band takes the source pixel it falls on.
// Source columns grow with destination columns, so the pixels whose source
// lies in the block form one run of each row; only that run is written.
void CopyBand(const BitMap& destination, const Rect& band, const SourceBlock& source, const AxisMap& across,
              const AxisMap& down, bool keyed, uint32_t key) {
  std::vector<int32_t> columns;
  int32_t first = band.left;
  for (int32_t h = band.left; h < band.right; ++h) {
    const int32_t column = across.SourceOf(h);
    if (!source.HasColumn(column)) {
      if (columns.empty()) first = h + 1;
      continue;
    }
    columns.push_back(column);
  }
  if (columns.empty()) return;
  const auto count = static_cast<int32_t>(columns.size());
  const int32_t sourceLeft = columns.front();
  std::vector<uint32_t> run(columns.size());
  for (int16_t v = band.top; v < band.bottom; ++v) {
    const int32_t sourceRow = down.SourceOf(v);
    if (!source.HasRow(sourceRow)) continue;
    const uint32_t* from = source.Row(sourceRow, sourceLeft);
    if (!keyed) {
      for (int32_t i = 0; i < count; ++i) run[i] = from[columns[i] - sourceLeft];
      qd::WriteRun(destination, static_cast<int16_t>(first), v, count, run.data());
      continue;
    }
    qd::ReadRun(destination, static_cast<int16_t>(first), v, count, run.data());
    bool changed = false;
    for (int32_t i = 0; i < count; ++i) {
      const uint32_t pixel = from[columns[i] - sourceLeft];
      if ((pixel & 0xFFFFFFu) == key) continue;
      run[i] = pixel;
      changed = true;
    }
    if (changed) qd::WriteRun(destination, static_cast<int16_t>(first), v, count, run.data());
  }
}

// The bytes a pixel map's rows span.
bool SharesMemory(const BitMap& first, const BitMap& second) {
  const auto span = [](const BitMap& map) {
    const auto* start = static_cast<const uint8_t*>(map.baseAddr);
    return std::pair{start, start + static_cast<size_t>(map.rowBytes) * static_cast<size_t>(std::max(0, map.bounds.bottom - map.bounds.top))};
  };
  const auto [firstStart, firstEnd] = span(first);
  const auto [secondStart, secondEnd] = span(second);
  return std::less<>{}(firstStart, secondEnd) && std::less<>{}(secondStart, firstEnd);
}

// An unscaled copy between 32-bit pixel maps in separate memory: whole
// runs of each row are moved as they are (32-bit runs are read and written
// unconverted), without the source block.
bool CanCopyRowsDirectly(const BitMap& source, const BitMap& destination, const Rect& srcRect, const Rect& dstRect,
                         int16_t mode) {
  return mode != transparent && source.pixelSize == 32 && destination.pixelSize == 32 &&
         srcRect.right - srcRect.left == dstRect.right - dstRect.left &&
         srcRect.bottom - srcRect.top == dstRect.bottom - dstRect.top && !SharesMemory(source, destination);
}

// A run of 32-bit pixels; runs of a few pixels (the sides of a window's
// frame, a row at a time) are copied word by word, where calling the
// library's copy would cost more than the copy.
void CopyRun(uint8_t* to, const uint8_t* from, size_t count) {
  constexpr size_t kShortRun = 8;
  if (count > kShortRun) {
    std::memcpy(to, from, count * 4);
    return;
  }
  for (size_t i = 0; i < count; ++i) {
    uint32_t pixel;
    std::memcpy(&pixel, from + 4 * i, 4);
    std::memcpy(to + 4 * i, &pixel, 4);
  }
}

void CopyRowsDirectly(const BitMap& source, const BitMap& destination, const Rect& band, int32_t dh, int32_t dv) {
  const int32_t left = std::max<int32_t>(band.left, source.bounds.left - dh);
  const int32_t right = std::min<int32_t>(band.right, source.bounds.right - dh);
  if (left >= right) return;
  for (int32_t v = band.top; v < band.bottom; ++v) {
    const int32_t sourceRow = v + dv;
    if (!Inside(sourceRow, source.bounds.top, source.bounds.bottom)) continue;
    auto* to = static_cast<uint8_t*>(destination.baseAddr) +
               static_cast<size_t>(v - destination.bounds.top) * destination.rowBytes +
               static_cast<size_t>(left - destination.bounds.left) * 4;
    const auto* from = static_cast<const uint8_t*>(source.baseAddr) +
                       static_cast<size_t>(sourceRow - source.bounds.top) * source.rowBytes +
                       static_cast<size_t>(left + dh - source.bounds.left) * 4;
    CopyRun(to, from, static_cast<size_t>(right - left));
  }
}

}  // namespace

const BitMap* GetPortBitMapForCopyBits(CGrafPtr port) { return IsValidPort(port) ? &port->pixMap : nullptr; }

void CopyBits(const BitMap* srcBits, const BitMap* dstBits, const Rect* srcRect, const Rect* dstRect, int16_t mode,
              RgnHandle maskRgn) {
  if (srcBits == nullptr || dstBits == nullptr || srcRect == nullptr || dstRect == nullptr) return;
  if (srcBits->baseAddr == nullptr || dstBits->baseAddr == nullptr || !ModeDraws(mode)) return;
  if (EmptyRect(srcRect) || EmptyRect(dstRect)) return;
  OpaqueGrafPtr* port = qd::CurrentPort();
  if (port != nullptr && &port->pixMap != dstBits) port = nullptr;
  if (port != nullptr && port->picture) {
    port->picture->RecordCopyBits(*srcBits, *srcRect, *dstRect, mode);
    return;
  }
  OpaqueRgnHandle area;
  DrawableArea(*dstBits, *dstRect, port, maskRgn, area);
  if (area.rects.empty()) return;
  if (CanCopyRowsDirectly(*srcBits, *dstBits, *srcRect, *dstRect, mode)) {
    for (const Rect& band : area.rects) {
      CopyRowsDirectly(*srcBits, *dstBits, band, srcRect->left - dstRect->left, srcRect->top - dstRect->top);
    }
    return;
  }
  const SourceBlock source(*srcBits, *srcRect);
  const AxisMap across{dstRect->left, dstRect->right - dstRect->left, srcRect->left, srcRect->right - srcRect->left};
  const AxisMap down{dstRect->top, dstRect->bottom - dstRect->top, srcRect->top, srcRect->bottom - srcRect->top};
  RGBColor background{0xFFFF, 0xFFFF, 0xFFFF};
  if (OpaqueGrafPtr* current = qd::CurrentPort()) background = current->backColour;
  const uint32_t key = qd::QuantiseARGB(qd::ColourToARGB(background), srcBits->pixelFormat) & 0xFFFFFFu;
  for (const Rect& band : area.rects) CopyBand(*dstBits, band, source, across, down, mode == transparent, key);
}

bool qdhost::CopyConvertedRows(const RowReader& read, const Rect& sourceBounds, const PixMap* destination,
                               const Rect* sourceRect, const Rect* destinationRect) {
  if (destination == nullptr || sourceRect == nullptr || destinationRect == nullptr) return false;
  if (destination->baseAddr == nullptr || destination->pixelSize != 32) return false;
  if (sourceRect->right - sourceRect->left != destinationRect->right - destinationRect->left ||
      sourceRect->bottom - sourceRect->top != destinationRect->bottom - destinationRect->top) {
    return false;
  }
  OpaqueGrafPtr* port = qd::CurrentPort();
  if (port != nullptr && &port->pixMap != destination) port = nullptr;
  if (port != nullptr && port->picture) return false;
  if (EmptyRect(sourceRect) || EmptyRect(destinationRect)) return true;
  OpaqueRgnHandle area;
  DrawableArea(*destination, *destinationRect, port, nullptr, area);
  const int32_t dh = sourceRect->left - destinationRect->left, dv = sourceRect->top - destinationRect->top;
  std::vector<uint32_t> run;  // for rows whose words are not aligned
  for (const Rect& band : area.rects) {
    const int32_t left = std::max<int32_t>(band.left, sourceBounds.left - dh);
    const int32_t right = std::min<int32_t>(band.right, sourceBounds.right - dh);
    if (left >= right) continue;
    for (int32_t v = band.top; v < band.bottom; ++v) {
      const int32_t sourceRow = v + dv;
      if (!Inside(sourceRow, sourceBounds.top, sourceBounds.bottom)) continue;
      auto* to = static_cast<uint8_t*>(destination->baseAddr) +
                 static_cast<size_t>(v - destination->bounds.top) * destination->rowBytes +
                 static_cast<size_t>(left - destination->bounds.left) * 4;
      const int32_t count = right - left;
      if (reinterpret_cast<uintptr_t>(to) % alignof(uint32_t) == 0) {
        read(static_cast<int16_t>(sourceRow), static_cast<int16_t>(left + dh), count, reinterpret_cast<uint32_t*>(to));
        continue;
      }
      run.resize(static_cast<size_t>(count));
      read(static_cast<int16_t>(sourceRow), static_cast<int16_t>(left + dh), count, run.data());
      std::memcpy(to, run.data(), static_cast<size_t>(count) * 4);
    }
  }
  return true;
}
