// Recording pixel copies as direct-pixel opcodes.
#include "picture_recorder.h"

#include <algorithm>
#include <cstring>

#include "pack_bits.h"
#include "qd_pixels.h"

namespace {

// Row bytes of 32-bit pixels must fit the 14 bits of the row-bytes field.
constexpr int32_t kWidestRecordedRun = 4095;

// The part of the copy whose source lies inside the source bounds: both
// rectangles cut alike (scaled along with the destination).
bool CutToSource(const PixMap& source, Rect& srcRect, Rect& dstRect) {
  const Rect inside{std::max(srcRect.top, source.bounds.top), std::max(srcRect.left, source.bounds.left),
                    std::min(srcRect.bottom, source.bounds.bottom), std::min(srcRect.right, source.bounds.right)};
  if (EmptyRect(&inside)) return false;
  const auto scale = [](int16_t at, int16_t from, int16_t fromSize, int16_t to, int16_t toSize) {
    return static_cast<int16_t>(to + int64_t{at - from} * toSize / fromSize);
  };
  const int16_t srcWidth = static_cast<int16_t>(srcRect.right - srcRect.left);
  const int16_t srcHeight = static_cast<int16_t>(srcRect.bottom - srcRect.top);
  const int16_t dstWidth = static_cast<int16_t>(dstRect.right - dstRect.left);
  const int16_t dstHeight = static_cast<int16_t>(dstRect.bottom - dstRect.top);
  dstRect = Rect{scale(inside.top, srcRect.top, srcHeight, dstRect.top, dstHeight),
                 scale(inside.left, srcRect.left, srcWidth, dstRect.left, dstWidth),
                 scale(inside.bottom, srcRect.top, srcHeight, dstRect.top, dstHeight),
                 scale(inside.right, srcRect.left, srcWidth, dstRect.left, dstWidth)};
  srcRect = inside;
  return !EmptyRect(&dstRect);
}

}  // namespace

qd::PictureRecorder::PictureRecorder(PicHandle picture, const Rect& frame) : picture_(picture) {
  writer_.U16(0);  // the size, filled in at the end
  writer_.RectOf(frame);
  writer_.U16(kOpVersion);
  writer_.U16(kVersion2);
  writer_.U16(kOpHeader);
  writer_.U16(0xFFFE);  // the extended version 2 header
  writer_.U16(0);
  writer_.U32(kFixed72);
  writer_.U32(kFixed72);
  writer_.RectOf(frame);
  writer_.U32(0);
  writer_.U16(kOpDefHilite);
  writer_.U16(kOpClip);
  writer_.U16(10);
  writer_.RectOf(frame);
}

void qd::PictureRecorder::RecordCopyBits(const PixMap& source, const Rect& srcRect, const Rect& dstRect, int16_t mode) {
  Rect from = srcRect, to = dstRect;
  if (!CutToSource(source, from, to)) return;
  // Wide copies go in strips that the row-bytes field can describe.
  const int32_t width = from.right - from.left;
  for (int32_t left = 0; left < width; left += kWidestRecordedRun) {
    const int32_t right = std::min(width, left + kWidestRecordedRun);
    const auto at = [&](int32_t column) {
      return static_cast<int16_t>(to.left + int64_t{column} * (to.right - to.left) / width);
    };
    RecordDirectBits(source, Rect{from.top, static_cast<int16_t>(from.left + left), from.bottom,
                                  static_cast<int16_t>(from.left + right)},
                     Rect{to.top, at(left), to.bottom, at(right)}, mode);
  }
}

void qd::PictureRecorder::RecordDirectBits(const PixMap& source, const Rect& srcRect, const Rect& dstRect,
                                           int16_t mode) {
  const int32_t width = srcRect.right - srcRect.left;
  const uint16_t rowBytes = static_cast<uint16_t>(width * 4);
  const bool packed = rowBytes >= 8;  // narrower rows are stored as they are
  writer_.U16(kOpDirectBitsRect);
  writer_.U32(0x000000FF);  // the base address field of direct pixels
  writer_.U16(static_cast<uint16_t>(rowBytes | kPixMapFlag));
  writer_.RectOf(srcRect);
  writer_.U16(0);                 // pixel map version
  writer_.U16(packed ? 4 : 1);    // packed by component, or not packed
  writer_.U32(0);                 // packed size
  writer_.U32(kFixed72);
  writer_.U32(kFixed72);
  writer_.U16(kRGBDirect);
  writer_.U16(32);  // pixel size
  writer_.U16(3);   // components: red, green, blue
  writer_.U16(8);   // bits a component
  writer_.U32(0);   // plane bytes
  writer_.U32(0);   // colour table
  writer_.U32(0);   // reserved
  writer_.RectOf(srcRect);
  writer_.RectOf(dstRect);
  writer_.U16(static_cast<uint16_t>(mode));
  std::vector<uint32_t> row(static_cast<size_t>(width));
  std::vector<uint8_t> planes(static_cast<size_t>(width) * 3);
  for (int16_t v = srcRect.top; v < srcRect.bottom; ++v) {
    ReadRun(source, srcRect.left, v, width, row.data());
    if (!packed) {
      for (uint32_t pixel : row) writer_.U32(pixel & 0xFFFFFFu);
      continue;
    }
    for (int32_t i = 0; i < width; ++i) {
      planes[i] = static_cast<uint8_t>(row[i] >> 16);
      planes[width + i] = static_cast<uint8_t>(row[i] >> 8);
      planes[2 * width + i] = static_cast<uint8_t>(row[i]);
    }
    const std::vector<uint8_t> rowData = PackBits(planes.data(), planes.size());
    if (rowBytes > 250) {
      writer_.U16(static_cast<uint16_t>(rowData.size()));
    } else {
      writer_.U8(static_cast<uint8_t>(rowData.size()));
    }
    writer_.Bytes(rowData);
  }
  writer_.Align();
}

bool qd::PictureRecorder::Finish() {
  writer_.U16(kOpEndPicture);
  std::vector<uint8_t>& bytes = writer_.bytes();
  bytes[0] = static_cast<uint8_t>(bytes.size() >> 8);
  bytes[1] = static_cast<uint8_t>(bytes.size());
  const auto handle = reinterpret_cast<Handle>(picture_);
  SetHandleSize(handle, static_cast<Size>(bytes.size()));
  if (MemError() != noErr) return false;
  std::memcpy(*handle, bytes.data(), bytes.size());
  return true;
}
