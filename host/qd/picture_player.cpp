// Playing pictures: walking their opcodes and drawing their pixel opcodes.
#include <algorithm>
#include <array>
#include <vector>

#include "QDPictures.h"
#include "QDTransfer.h"
#include "pack_bits.h"
#include "picture_format.h"
#include "qd_pixels.h"

namespace {

using qd::BigEndianReader;

// More pixels than this in one opcode are not drawn.
constexpr size_t kMostPixels = size_t{1} << 25;

// A pixel opcode as read: where its pixels go and, once decoded, the pixels
// as working colours in rows of the bounds' width.
struct PixelOp {
  bool direct = false;
  bool hasMask = false;
  Rect bounds{};
  Rect srcRect{};
  Rect dstRect{};
  Rect maskBox{};
  int16_t mode = 0;
  uint16_t rowBytes = 0;
  uint16_t packType = 0;
  int16_t pixelSize = 1;
  uint16_t components = 1;
  bool isBitMap = false;  // 1-bit pixels without a colour table
  std::array<uint32_t, 256> colours{};
  std::vector<uint32_t> pixels;
  int32_t Width() const { return bounds.right - bounds.left; }
  int32_t Height() const { return bounds.bottom - bounds.top; }
};

bool IsPixelOp(uint16_t op) {
  return op == qd::kOpBitsRect || op == qd::kOpBitsRgn || op == qd::kOpPackBitsRect || op == qd::kOpPackBitsRgn ||
         op == qd::kOpDirectBitsRect || op == qd::kOpDirectBitsRgn;
}

void SkipSized16(BigEndianReader& in) { in.Skip(in.U16()); }

// Rectangles, rounded rectangles, ovals and arcs (0x30 to 0x6F): a
// rectangle (arcs add their two angles), or for the "same" forms only the
// angles of arcs.
size_t ShapeDataSize(uint16_t op) {
  const bool arc = op >= 0x60;
  const bool same = (op & 0x08) != 0;
  return arc ? (same ? 4 : 12) : (same ? 0 : 8);
}
void SkipText(BigEndianReader& in, size_t before) {
  in.Skip(before);
  in.Skip(in.U8());
}

// Steps over the data of an opcode that is not drawn; false for one whose
// length cannot be known.
bool SkipOpData(uint16_t op, BigEndianReader& in) {
  static constexpr std::array<int8_t, 0x24> kSmallOps = {
      0, -1, 8, 2, 1, 2, 4, 4, 2, 8, 8, 4, 4, 2, 4, 4,   // 0x00-0x0F (the clip region is sized below)
      8, 2, -1, -1, -1, 2, 2, 0, 0, 0, 6, 6, 0, 6, 0, 6,  // 0x10-0x1F (pattern opcodes cannot be sized)
      8, 4, 6, 2};                                        // 0x20-0x23
  if (op < kSmallOps.size() && kSmallOps[op] >= 0) {
    in.Skip(static_cast<size_t>(kSmallOps[op]));
    return true;
  }
  if (op == qd::kOpClip || (op >= 0x70 && op <= 0x77) || (op >= 0x80 && op <= 0x87)) {
    const uint16_t size = in.U16();  // regions and polygons count their own size word
    if (size < 2) return false;
    in.Skip(size - 2u);
    return true;
  }
  if (op == 0x28) SkipText(in, 4);
  else if (op == 0x29 || op == 0x2A) SkipText(in, 1);
  else if (op == 0x2B) SkipText(in, 2);
  else if ((op >= 0x24 && op <= 0x27) || (op >= 0x2C && op <= 0x2F) || (op >= 0x92 && op <= 0x97) ||
           (op >= 0x9C && op <= 0x9F) || (op >= 0xA2 && op <= 0xAF)) SkipSized16(in);
  else if (op >= 0x30 && op <= 0x6F) in.Skip(ShapeDataSize(op));
  else if ((op >= 0x78 && op <= 0x7F) || (op >= 0x88 && op <= 0x8F) || (op >= 0xB0 && op <= 0xCF) ||
           (op >= 0x8000 && op <= 0x80FF)) {
  } else if (op == qd::kOpShortComment) in.Skip(2);
  else if (op == qd::kOpLongComment) {
    in.Skip(2);
    SkipSized16(in);
  } else if ((op >= 0xD0 && op <= 0xFE) || op >= 0x8100) in.Skip(in.U32());
  else if (op >= 0x100 && op <= 0x7FFF) in.Skip(static_cast<size_t>(op >> 8) * 2);
  else return false;
  return in.ok();
}

bool ReadColourTable(BigEndianReader& in, PixelOp& op) {
  in.Skip(4);  // seed
  const bool byPosition = (in.U16() & 0x8000) != 0;
  const uint16_t last = in.U16();
  if (last > 255) return false;
  for (uint16_t i = 0; i <= last && in.ok(); ++i) {
    const uint16_t value = in.U16();
    const RGBColor colour{in.U16(), in.U16(), in.U16()};
    const uint16_t index = byPosition ? i : value;
    if (index < op.colours.size()) op.colours[index] = qd::ColourToARGB(colour);
  }
  return in.ok();
}

// The opcode's description, up to its pixel data.
bool ReadPixelOpHeader(uint16_t opcode, BigEndianReader& in, PixelOp& op) {
  op.direct = opcode == qd::kOpDirectBitsRect || opcode == qd::kOpDirectBitsRgn;
  if (op.direct) in.Skip(4);  // base address
  const uint16_t rowBytesField = in.U16();
  op.rowBytes = rowBytesField & qd::kRowBytesMask;
  op.bounds = in.RectOf();
  if ((rowBytesField & qd::kPixMapFlag) != 0) {
    in.Skip(2);  // version
    op.packType = in.U16();
    in.Skip(4 + 4 + 4 + 2);  // packed size, resolutions, pixel type
    op.pixelSize = static_cast<int16_t>(in.U16());
    op.components = in.U16();
    in.Skip(2 + 4 + 4 + 4);  // component size, plane bytes, table, reserved
    if (!op.direct && !ReadColourTable(in, op)) return false;
  } else if (op.direct) {
    return false;
  } else {
    op.isBitMap = true;
  }
  op.srcRect = in.RectOf();
  op.dstRect = in.RectOf();
  op.mode = static_cast<int16_t>(in.U16());
  if (opcode == qd::kOpBitsRgn || opcode == qd::kOpPackBitsRgn || opcode == qd::kOpDirectBitsRgn) {
    const uint16_t size = in.U16();
    op.maskBox = in.RectOf();
    op.hasMask = true;
    if (size < 10) return false;
    in.Skip(size - 10u);
  }
  const bool sizeFits = op.direct ? (op.pixelSize == 16 || op.pixelSize == 32)
                                  : (op.pixelSize == 1 || op.pixelSize == 2 || op.pixelSize == 4 || op.pixelSize == 8);
  return in.ok() && sizeFits && op.Width() > 0 && op.Height() > 0 && (!op.direct || op.components == 3 || op.components == 4);
}

// How a row is stored: packed or as it is, and its unpacked length.
struct RowLayout {
  bool packed;
  size_t length;
  size_t unit;
};

RowLayout LayoutOf(const PixelOp& op) {
  const size_t width = static_cast<size_t>(op.Width());
  if (op.pixelSize == 32) {
    if (op.packType == 2) return {false, width * 3, 1};
    if (op.packType == 1 || op.rowBytes < 8) return {false, op.rowBytes, 1};
    return {true, width * op.components, 1};
  }
  if (op.pixelSize == 16 && op.packType == 1) return {false, op.rowBytes, 2};
  return {op.rowBytes >= 8, op.rowBytes, op.pixelSize == 16 ? size_t{2} : size_t{1}};
}

bool RowBytesHoldWidth(const PixelOp& op, const RowLayout& layout) {
  const size_t width = static_cast<size_t>(op.Width());
  if (op.pixelSize == 32) {
    return layout.packed || op.packType == 2 ? true : layout.length >= width * 4;
  }
  return size_t{op.rowBytes} * 8 >= width * static_cast<size_t>(op.pixelSize);
}

void ConvertRow(const PixelOp& op, const uint8_t* row, uint32_t* out) {
  const int32_t width = op.Width();
  for (int32_t x = 0; x < width; ++x) {
    uint32_t pixel = 0;
    if (op.pixelSize == 32) {
      if (LayoutOf(op).packed) {
        const size_t planeOffset = op.components == 4 ? static_cast<size_t>(width) : 0;
        const uint32_t alpha = op.components == 4 ? row[x] : 0xFFu;
        pixel = alpha << 24 | uint32_t{row[planeOffset + x]} << 16 | uint32_t{row[planeOffset + width + x]} << 8 |
                row[planeOffset + 2 * width + x];
      } else if (op.packType == 2) {
        pixel = 0xFF000000u | uint32_t{row[3 * x]} << 16 | uint32_t{row[3 * x + 1]} << 8 | row[3 * x + 2];
      } else {
        pixel = 0xFF000000u | uint32_t{row[4 * x + 1]} << 16 | uint32_t{row[4 * x + 2]} << 8 | row[4 * x + 3];
      }
    } else if (op.pixelSize == 16) {
      const uint32_t word = uint32_t{row[2 * x]} << 8 | row[2 * x + 1];
      const auto expand = [](uint32_t five) { return (five << 3) | (five >> 2); };
      pixel = 0xFF000000u | expand((word >> 10) & 31) << 16 | expand((word >> 5) & 31) << 8 | expand(word & 31);
    } else {
      const int32_t bit = x * op.pixelSize;
      const uint32_t index = (row[bit / 8] >> (8 - op.pixelSize - bit % 8)) & ((1u << op.pixelSize) - 1);
      pixel = op.isBitMap ? (index != 0 ? 0xFF000000u : 0xFFFFFFFFu) : op.colours[index];
    }
    out[x] = pixel;
  }
}

// Reads the rows with byte counts of that many bytes; false when they do
// not decode.
bool ReadRows(BigEndianReader& in, PixelOp& op, const RowLayout& layout, size_t countBytes) {
  const size_t width = static_cast<size_t>(op.Width()), height = static_cast<size_t>(op.Height());
  // Every row takes some bytes: a picture cannot ask for far more pixels
  // than its size supports.
  const size_t leastRowBytes = layout.packed ? countBytes + 2 * ((layout.length + 128 * layout.unit - 1) / (128 * layout.unit))
                                             : layout.length;
  if (!in.Has(height * leastRowBytes)) return false;
  op.pixels.resize(width * height);
  std::vector<uint8_t> row(layout.length);
  for (size_t y = 0; y < height; ++y) {
    if (layout.packed) {
      const size_t count = countBytes == 2 ? in.U16() : in.U8();
      const uint8_t* data = in.Take(count);
      if (data == nullptr || !qd::UnpackBits(data, count, row.data(), row.size(), layout.unit)) return false;
    } else {
      const uint8_t* data = in.Take(layout.length);
      if (data == nullptr) return false;
      std::copy(data, data + layout.length, row.begin());
    }
    ConvertRow(op, row.data(), &op.pixels[y * width]);
  }
  return true;
}

// Reads the pixel data; false when it is damaged or too large. A packed
// row's byte count takes two bytes when its row bytes exceed 250, else one;
// some writers count a row of 32-bit pixels by the bytes it packs instead
// (ImageMagick for rows of 63 to 83 pixels), so rows that do not decode
// with the stated size are read with the other.
bool ReadPixels(BigEndianReader& in, PixelOp& op) {
  const RowLayout layout = LayoutOf(op);
  if (!RowBytesHoldWidth(op, layout) || layout.length == 0) return false;
  if (static_cast<size_t>(op.Width()) * static_cast<size_t>(op.Height()) > kMostPixels) return false;
  const size_t statedCountBytes = op.rowBytes > 250 ? 2 : 1;
  for (size_t countBytes : {statedCountBytes, 3 - statedCountBytes}) {
    BigEndianReader attempt = in;
    if (ReadRows(attempt, op, layout, countBytes)) {
      in = attempt;
      return true;
    }
    if (!layout.packed) break;
  }
  return false;
}

int16_t Scale(int16_t value, int16_t from, int32_t fromSize, int16_t to, int32_t toSize) {
  return static_cast<int16_t>(to + int64_t{value - from} * toSize / fromSize);
}

Rect MapRect(const Rect& rect, const Rect& frame, const Rect& target) {
  const int32_t frameWidth = std::max(1, frame.right - frame.left), frameHeight = std::max(1, frame.bottom - frame.top);
  const int32_t width = target.right - target.left, height = target.bottom - target.top;
  return Rect{Scale(rect.top, frame.top, frameHeight, target.top, height),
              Scale(rect.left, frame.left, frameWidth, target.left, width),
              Scale(rect.bottom, frame.top, frameHeight, target.top, height),
              Scale(rect.right, frame.left, frameWidth, target.left, width)};
}

void DrawPixelOp(const PixelOp& op, const Rect& frame, const Rect& target) {
  CGrafPtr port = nullptr;
  GetPort(&port);
  const BitMap* destination = GetPortBitMapForCopyBits(port);
  if (destination == nullptr) return;
  PixMap source;
  source.baseAddr = const_cast<uint32_t*>(op.pixels.data());
  source.rowBytes = static_cast<uint32_t>(op.Width()) * 4;
  source.bounds = op.bounds;
  source.pixelFormat = k32ARGBPixelFormat;
  source.pixelSize = 32;
  const Rect dstRect = MapRect(op.dstRect, frame, target);
  RgnHandle mask = nullptr;
  OpaqueRgnHandle maskRegion;
  if (op.hasMask) {
    const Rect box = MapRect(op.maskBox, frame, target);
    RectRgn(&maskRegion, &box);
    mask = &maskRegion;
  }
  CopyBits(&source, destination, &op.srcRect, &dstRect, op.mode, mask);
}

// The picture's frame, with the reader placed after the version opcode;
// false for bytes that are no version 2 picture.
bool ReadStart(BigEndianReader& in, Rect& frame) {
  in.Skip(2);  // the size's low 16 bits say nothing the block does not
  frame = in.RectOf();
  return in.U16() == qd::kOpVersion && in.U16() == qd::kVersion2 && in.ok();
}

// Calls visit(op) for each pixel opcode (after reading its pixels when
// decode is true), until the end, an unreadable opcode, or visit's false.
// False when a pixel opcode could not be read or its pixels decoded.
template <typename Visit>
bool WalkPixelOps(BigEndianReader& in, bool decode, Visit visit) {
  while (in.ok()) {
    in.Align();
    const uint16_t opcode = in.U16();
    if (!in.ok() || opcode == qd::kOpEndPicture) return true;
    if (!IsPixelOp(opcode)) {
      if (!SkipOpData(opcode, in)) return true;
      continue;
    }
    PixelOp op;
    if (!ReadPixelOpHeader(opcode, in, op)) return false;
    if (decode && !ReadPixels(in, op)) return false;
    if (!visit(op)) return true;
  }
  return true;
}

}  // namespace

bool qdhost::ReadPictureFacts(const uint8_t* bytes, size_t size, PictureFacts* facts) {
  if (bytes == nullptr || facts == nullptr) return false;
  BigEndianReader in(bytes, size);
  Rect frame;
  if (!ReadStart(in, frame)) return false;
  facts->frame = frame;
  facts->depth = 32;
  WalkPixelOps(in, false, [facts](const PixelOp& op) {
    facts->depth = op.pixelSize;
    return false;
  });
  return true;
}

bool qdhost::DrawPictureBytes(const uint8_t* bytes, size_t size, const Rect& dstRect) {
  if (bytes == nullptr || EmptyRect(&dstRect)) return true;
  BigEndianReader in(bytes, size);
  Rect frame;
  if (!ReadStart(in, frame)) return false;
  return WalkPixelOps(in, true, [&](const PixelOp& op) {
    DrawPixelOp(op, frame, dstRect);
    return true;
  });
}
