/*
 * Works out how a bitmap info divides into header, table and pixels, and rewrites its
 * little-endian fields in place in the machine's byte order. Measure does the checking for the
 * three public functions; its template arguments choose the loaders, so one set of rules serves
 * headers in either order. Both converters measure before they write, because their loops rely on
 * the checked sizes. Once BitmapInfoToHost has run, the header must no longer be read as
 * little-endian.
 */
#include "BitmapInfoBytes.h"

#include <cstring>

#include "CByteSwap.h"

namespace shell {

namespace {

constexpr std::uint32_t kInfoHeaderBytes = 40;
constexpr std::uint32_t kMaskBytes = 12;
constexpr std::uint32_t kRGB = 0, kRLE8 = 1, kRLE4 = 2, kBitFields = 3;
constexpr std::uint32_t kPlanesField = 12;

// Colour-table entries of an indexed bitmap; masks are counted apart.
std::uint64_t TableEntries(std::uint16_t bitCount, std::uint32_t coloursUsed) {
  // A 1-bit image has two entries whatever coloursUsed says; at 4 and 8 bits a zero stands for the
  // full table of 16 or 256.
  switch (bitCount) {
    case 1: return 2;
    case 4: return coloursUsed != 0 ? coloursUsed : 16;
    case 8: return coloursUsed != 0 ? coloursUsed : 256;
    default: return 0;
  }
}

bool DrawableDepth(std::uint16_t bitCount) {
  return bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 || bitCount == 24 || bitCount == 32;
}

bool DrawableCompression(std::uint32_t compression, std::uint16_t bitCount) {
  if (compression == kRGB) return true;
  if (compression == kRLE8) return bitCount == 8;
  if (compression == kRLE4) return bitCount == 4;
  return compression == kBitFields && (bitCount == 16 || bitCount == 32);
}

void ToHost32(std::uint8_t* field) {
  const std::uint32_t value = CByteSwap::LoadLittle32(field);
  std::memcpy(field, &value, sizeof value);
}

void ToHost16(std::uint8_t* field) {
  const std::uint16_t value = CByteSwap::LoadLittle16(field);
  std::memcpy(field, &value, sizeof value);
}

}  // namespace

namespace {

// The sizes of a bitmap info whose header fields are read by the loaders
// (little-endian, or the machine's order).
template <std::uint32_t (*Load32)(const void*), std::uint16_t (*Load16)(const void*)>
bool Measure(const std::uint8_t* data, std::size_t size, BitmapInfoSizes& sizes) {
  if (data == nullptr || size < kInfoHeaderBytes) return false;
  sizes.header = Load32(data);
  const auto width = static_cast<std::int32_t>(Load32(data + 4));
  const auto height = static_cast<std::int32_t>(Load32(data + 8));
  sizes.bitCount = Load16(data + 14);
  sizes.compression = Load32(data + 16);
  const std::uint32_t imageBytes = Load32(data + 20);
  const std::uint32_t coloursUsed = Load32(data + 32);
  // Widened before the sign is changed, since -2147483648 has no positive 32-bit counterpart.
  const std::int64_t rows = height < 0 ? -std::int64_t{height} : height;
  // The multiple of four lets BitmapInfoToHost walk the header in whole words without passing its
  // end.
  if (sizes.header < kInfoHeaderBytes || sizes.header > size || sizes.header % 4 != 0) return false;
  if (width <= 0 || width > kLargestBitmapSide || rows == 0 || rows > kLargestBitmapSide ||
      width * rows > kLargestBitmapPixels) {
    return false;
  }
  if (!DrawableDepth(sizes.bitCount) || !DrawableCompression(sizes.compression, sizes.bitCount)) return false;
  const std::uint64_t entries = TableEntries(sizes.bitCount, coloursUsed);
  // Refuses, for example, a 4-bit image that claims 17 colours. The shifted one is 64 bits wide so
  // that a depth of 32 stays defined.
  if (entries > (std::uint64_t{1} << sizes.bitCount)) return false;
  // Separate masks follow only a 40-byte header; a longer one holds them among its own fields. An
  // 8-bit image with coloursUsed 0 gets 256 * 4 = 1024 bytes.
  sizes.table = sizes.compression == kBitFields ? (sizes.header == kInfoHeaderBytes ? kMaskBytes : 0)
                                                : static_cast<std::uint32_t>(entries * 4);
  const bool compressed = sizes.compression == kRLE8 || sizes.compression == kRLE4;
  // Rows are padded to four bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3 words, so
  // 12 bytes a row.
  sizes.pixels = compressed ? imageBytes
                            : (static_cast<std::uint64_t>(width) * sizes.bitCount + 31) / 32 * 4 *
                                  static_cast<std::uint64_t>(rows);
  return std::uint64_t{sizes.header} + sizes.table + sizes.pixels <= size;
}

std::uint32_t LoadHost32(const void* address) {
  std::uint32_t value = 0;
  std::memcpy(&value, address, sizeof value);
  return value;
}

std::uint16_t LoadHost16(const void* address) {
  std::uint16_t value = 0;
  std::memcpy(&value, address, sizeof value);
  return value;
}

std::uint32_t LoadLittle32(const void* address) { return CByteSwap::LoadLittle32(address); }
std::uint16_t LoadLittle16(const void* address) { return CByteSwap::LoadLittle16(address); }

}  // namespace

bool MeasureBitmapInfo(const std::uint8_t* data, std::size_t size, BitmapInfoSizes& sizes) {
  return Measure<&LoadLittle32, &LoadLittle16>(data, size, sizes);
}

bool BitmapInfoToHost(std::uint8_t* data, std::size_t size) {
  BitmapInfoSizes sizes;
  if (!MeasureBitmapInfo(data, size, sizes)) return false;
  for (std::uint32_t offset = 0; offset < sizes.header; offset += 4) {
    // Two 16-bit fields share this word; swapped as one 32-bit value they would change places.
    if (offset == kPlanesField) {  // planes and bit count
      ToHost16(data + offset);
      ToHost16(data + offset + 2);
    } else {
      ToHost32(data + offset);
    }
  }
  if (sizes.compression == kBitFields) {
    for (std::uint32_t offset = 0; offset < sizes.table; offset += 4) ToHost32(data + sizes.header + offset);
  }
  return true;
}

long BitmapMasksToHost(std::uint8_t* data, std::size_t size) {
  BitmapInfoSizes sizes;
  if (!Measure<&LoadHost32, &LoadHost16>(data, size, sizes)) return 0;
  const bool masked = sizes.bitCount == 16 || sizes.bitCount == 32;
  // Measure counts masks only for kBitFields, so a 16-bit kRGB image comes with table 0 and gets
  // 12 here. Hence the second size check: a one-pixel image of 44 bytes passes Measure but falls
  // short of 40 + 12.
  const std::uint32_t table = masked ? (sizes.header == kInfoHeaderBytes ? kMaskBytes : 0) : sizes.table;
  if (std::uint64_t{sizes.header} + table > size) return 0;
  if (masked) {
    for (std::uint32_t offset = 0; offset < table; offset += 4) ToHost32(data + sizes.header + offset);
  }
  return static_cast<long>(sizes.header + table);
}

}  // namespace shell
