#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>

#include "CByteSwap.h"
#include "CFile.h"
#include "CMacFilePath.h"
#include "CTextUtilities.h"
#include "bitmap_byte_order.h"
#include "dib.h"
#include "dib_file_reader.h"
#include "game_memory.h"

namespace {

// The file header: "BM", file size, two reserved words, pixel offset.
constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kPixelOffsetField = 10;
constexpr std::uint32_t kInfoHeaderSize = sizeof(BITMAPINFOHEADER);
// The short header of the oldest files: size, 16-bit width and height,
// planes, bit count; their colour-table entries are 3 bytes (blue, green,
// red) instead of 4.
constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::size_t kCoreEntrySize = 3;
// The three colour masks of BI_BITFIELDS, directly behind the first 40
// bytes of the information header (inside it for the longer headers).
constexpr std::size_t kMasksSize = 12;
// The image library's limits.
constexpr std::int32_t kLargestSide = 32767;
constexpr std::int64_t kLargestPixelCount = std::int64_t{1} << 25;
// Pixels are read in pieces of at most this many bytes.
constexpr std::size_t kReadPiece = 32768;

using Masks = std::array<std::uint32_t, 3>;
constexpr Masks kMasks555 = {0x7C00, 0x03E0, 0x001F};
constexpr Masks kMasks888 = {0xFF0000, 0x00FF00, 0x0000FF};

// Where the parts of a file lie, and the header to store.
struct BitmapLayout {
  BITMAPINFOHEADER header;
  bool topDown;
  std::uint64_t tableOffset;
  std::uint32_t tableBytes;  // of the table region, read from the file
  bool coreTable;            // 3-byte entries to widen to 4
  std::uint64_t pixelOffset;
  std::uint32_t imageBytes;
};

BITMAPINFOHEADER infoHeaderFrom(const std::uint8_t* bytes) {
  BITMAPINFOHEADER header;
  header.biSize = CByteSwap::LoadLittle32(bytes);
  header.biWidth = static_cast<LONG>(CByteSwap::LoadLittle32(bytes + 4));
  header.biHeight = static_cast<LONG>(CByteSwap::LoadLittle32(bytes + 8));
  header.biPlanes = CByteSwap::LoadLittle16(bytes + 12);
  header.biBitCount = CByteSwap::LoadLittle16(bytes + 14);
  header.biCompression = CByteSwap::LoadLittle32(bytes + 16);
  header.biSizeImage = CByteSwap::LoadLittle32(bytes + 20);
  header.biXPelsPerMeter = static_cast<LONG>(CByteSwap::LoadLittle32(bytes + 24));
  header.biYPelsPerMeter = static_cast<LONG>(CByteSwap::LoadLittle32(bytes + 28));
  header.biClrUsed = CByteSwap::LoadLittle32(bytes + 32);
  header.biClrImportant = CByteSwap::LoadLittle32(bytes + 36);
  return header;
}

// A core header widened to an information header; what it lacks is 0.
BITMAPINFOHEADER coreHeaderFrom(const std::uint8_t* bytes) {
  BITMAPINFOHEADER header{};
  header.biSize = kCoreHeaderSize;
  header.biWidth = CByteSwap::LoadLittle16(bytes + 4);
  header.biHeight = CByteSwap::LoadLittle16(bytes + 6);
  header.biPlanes = CByteSwap::LoadLittle16(bytes + 8);
  header.biBitCount = CByteSwap::LoadLittle16(bytes + 10);
  header.biCompression = BI_RGB;
  return header;
}

// The header at the offset: a core header widened, or the first 40 bytes of
// an information header (longer ones are read as their first 40 bytes).
std::optional<BITMAPINFOHEADER> headerAt(BitmapFileSource& source, std::uint64_t offset) {
  std::uint8_t bytes[kInfoHeaderSize];
  if (!source.readAt(offset, bytes, 4)) return std::nullopt;
  const bool core = CByteSwap::LoadLittle32(bytes) == kCoreHeaderSize;
  if (!source.readAt(offset, bytes, core ? kCoreHeaderSize : kInfoHeaderSize)) return std::nullopt;
  return core ? coreHeaderFrom(bytes) : infoHeaderFrom(bytes);
}

bool hasSupportedSize(const BITMAPINFOHEADER& header) {
  const std::int64_t height = std::llabs(std::int64_t{header.biHeight});
  return header.biWidth > 0 && header.biWidth <= kLargestSide && height > 0 && height <= kLargestSide &&
         header.biWidth * height <= kLargestPixelCount;
}

bool hasSupportedPixels(const BITMAPINFOHEADER& header) {
  const unsigned int bits = header.biBitCount;
  if (header.biSize == kCoreHeaderSize) return bits == 1 || bits == 4 || bits == 8 || bits == 24;
  return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

bool hasSupportedHeaderSize(const BITMAPINFOHEADER& header) {
  return header.biSize == kCoreHeaderSize || header.biSize >= kInfoHeaderSize;
}

// BI_RGB, or BI_BITFIELDS that says what BI_RGB would.
bool hasSupportedCompression(BitmapFileSource& source, const BITMAPINFOHEADER& header, std::uint64_t masksOffset) {
  if (header.biCompression == BI_RGB) return true;
  if (header.biCompression != BI_BITFIELDS || (header.biBitCount != 16 && header.biBitCount != 32)) return false;
  std::uint8_t bytes[kMasksSize];
  if (!source.readAt(masksOffset, bytes, sizeof bytes)) return false;
  const Masks masks = {CByteSwap::LoadLittle32(bytes), CByteSwap::LoadLittle32(bytes + 4),
                       CByteSwap::LoadLittle32(bytes + 8)};
  return masks == (header.biBitCount == 16 ? kMasks555 : kMasks888);
}

// The table bytes the file holds in front of its pixels: all of them for a
// file without a pixel offset (the pixels follow the table), else those
// before the offset.
std::uint32_t tableBytesInFile(std::uint32_t regionSize, std::uint64_t tableOffset, std::uint64_t pixelOffsetField,
                               std::uint64_t fileSize) {
  std::uint64_t available = fileSize > tableOffset ? fileSize - tableOffset : 0;
  if (pixelOffsetField != 0) available = pixelOffsetField > tableOffset ? pixelOffsetField - tableOffset : 0;
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(regionSize, available));
}

std::optional<BitmapLayout> layoutOf(BitmapFileSource& source) {
  std::uint8_t fileHeader[kFileHeaderSize];
  if (!source.readAt(0, fileHeader, sizeof fileHeader)) return std::nullopt;
  const bool hasFileHeader = CByteSwap::LoadLittle16(fileHeader) == kBitmapFileType;
  const std::uint64_t start = hasFileHeader ? kFileHeaderSize : 0;
  const std::uint64_t pixelOffsetField = hasFileHeader ? CByteSwap::LoadLittle32(fileHeader + kPixelOffsetField) : 0;

  const std::optional<BITMAPINFOHEADER> read = headerAt(source, start);
  if (!read) return std::nullopt;
  BitmapLayout layout{};
  layout.header = *read;
  BITMAPINFOHEADER& header = layout.header;
  if (!hasSupportedHeaderSize(header) || start + header.biSize > source.size() || !hasSupportedSize(header) ||
      !hasSupportedPixels(header) || !hasSupportedCompression(source, header, start + kInfoHeaderSize)) {
    return std::nullopt;
  }
  layout.coreTable = header.biSize == kCoreHeaderSize;
  const std::uint32_t tableInMemory = dibHeaderAndTableSize(header.biBitCount) - kInfoHeaderSize;
  const std::uint32_t regionSize =
      layout.coreTable ? static_cast<std::uint32_t>(tableInMemory / sizeof(RGBQUAD) * kCoreEntrySize) : tableInMemory;
  layout.topDown = header.biHeight < 0;
  layout.tableOffset = header.biCompression == BI_BITFIELDS ? start + kInfoHeaderSize : start + header.biSize;
  layout.tableBytes = header.biCompression == BI_BITFIELDS
                          ? static_cast<std::uint32_t>(kMasksSize)
                          : tableBytesInFile(regionSize, layout.tableOffset, pixelOffsetField, source.size());
  layout.pixelOffset = pixelOffsetField != 0 ? pixelOffsetField : start + header.biSize + regionSize;
  header.biHeight = static_cast<LONG>(std::llabs(std::int64_t{header.biHeight}));
  layout.imageBytes = static_cast<std::uint32_t>(dibRowStride(header.biBitCount, header.biWidth) * header.biHeight);
  if (layout.pixelOffset > source.size() || layout.imageBytes > source.size() - layout.pixelOffset) {
    return std::nullopt;
  }
  header.biSize = kInfoHeaderSize;
  header.biSizeImage = layout.imageBytes;
  header.biClrUsed = dibColorCount(header.biBitCount);
  return layout;
}

// The table region as the file holds it, 3-byte entries widened to 4
// (the fourth byte 0).
bool readTable(BitmapFileSource& source, const BitmapLayout& layout, RGBQUAD* table) {
  if (!layout.coreTable) return source.readAt(layout.tableOffset, table, layout.tableBytes);
  std::array<std::uint8_t, 256 * kCoreEntrySize> entries;
  if (!source.readAt(layout.tableOffset, entries.data(), layout.tableBytes)) return false;
  for (std::size_t i = 0; i < layout.tableBytes / kCoreEntrySize; ++i) {
    const std::uint8_t* entry = entries.data() + i * kCoreEntrySize;
    table[i] = RGBQUAD{entry[0], entry[1], entry[2], 0};
  }
  return true;
}

bool readPixels(BitmapFileSource& source, const BitmapLayout& layout, std::uint8_t* pixels) {
  for (std::uint32_t done = 0; done < layout.imageBytes;) {
    const std::uint32_t piece = std::min<std::uint32_t>(kReadPiece, layout.imageBytes - done);
    if (!source.readAt(layout.pixelOffset + done, pixels + done, piece)) return false;
    done += piece;
  }
  return true;
}

// Rows read top-down put in the bottom-up order.
void reverseRows(BITMAPINFOHEADER* dib) {
  const std::uint64_t stride = dibRowStride(dib->biBitCount, dib->biWidth);
  std::uint8_t* low = dibPixelBase(dib);
  std::uint8_t* high = low + (dib->biHeight - 1) * stride;
  for (; low < high; low += stride, high -= stride) std::swap_ranges(low, low + stride, high);
}


}  // namespace

// The path's bytes are in the game's text encoding, as the game's other
// file calls take them: a name with an accent names the same file here as
// there.
GamePathFile::GamePathFile(const char* path)
    : file_(CMacFilePath(CString(path, -1, CTextUtilities::GetDefaultTextEncoding()), CMacFilePath::kLibraryDefault)
                .GetFile()) {
  open_ = file_.FileExists() && file_.OpenFork(kDataFork, fsRdPerm, false) != -1;
  if (open_) size_ = static_cast<std::uint64_t>(std::max<long long>(file_.GetForkSize(kDataFork), 0));
}

GamePathFile::~GamePathFile() {
  if (open_) file_.CloseFork(kDataFork);
}

bool GamePathFile::readAt(std::uint64_t offset, void* buffer, std::size_t count) {
  if (offset > size_ || count > size_ - offset) return false;
  long long done = static_cast<long long>(count);
  const OSStatus status = file_.ReadData(buffer, &done, static_cast<long long>(offset), fsFromStart);
  return (status == noErr || status == eofErr) && done == static_cast<long long>(count);
}

BITMAPINFOHEADER* dibReadBitmap(BitmapFileSource& source) {
  const std::optional<BitmapLayout> layout = layoutOf(source);
  if (!layout) return nullptr;
  const std::uint32_t headerAndTable = dibHeaderAndTableSize(layout->header.biBitCount);
  auto* dib = static_cast<BITMAPINFOHEADER*>(memAlloc_rel(headerAndTable + std::size_t{layout->imageBytes}, 0));
  if (dib == nullptr) return nullptr;
  *dib = layout->header;
  if (!readTable(source, *layout, dibColorTable(dib)) || !readPixels(source, *layout, dibPixelBase(dib))) {
    dibDelete(dib);
    return nullptr;
  }
  if (layout->topDown) reverseRows(dib);
  SwapBitmapBigHeaderLittleData(dib);
  return dib;
}

BITMAPINFOHEADER* dibReadFile(const char* path) {
  if (path == nullptr || *path == '\0') return nullptr;
  GamePathFile source(path);
  return source.isOpen() ? dibReadBitmap(source) : nullptr;
}
