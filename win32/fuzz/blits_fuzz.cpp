// Any bytes as a blit of a DIB from a file: eight 16-bit rectangle values,
// a raster-operation choice and a destination choice, then a bitmap
// header, its colour table and its pixels. When the header's table and
// pixels fit in the bytes (as the readers of files make sure), the DIB is
// drawn with StretchDIBits and, selected into a memory DC, copied with
// BitBlt, into small DIBs of 32, 8 and 1 bits of either row order, so that
// any read or write outside a bitmap is caught.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "CHBitmap.h"
#include "CHDeviceContext.h"
#include "WinDeviceContexts.h"
#include "WinDrawing.h"

namespace {

constexpr size_t kPrefixBytes = 18;
constexpr DWORD kOperations[] = {SRCCOPY, SRCAND, SRCPAINT, 0x220326, PATINVERT, 17};

struct Destination {
  Destination(WORD bitCount, LONG height) {
    std::vector<uint8_t> info(sizeof(BITMAPINFOHEADER) + 256 * 4);
    BITMAPINFOHEADER header{sizeof(BITMAPINFOHEADER), 7, height, 1, bitCount, BI_RGB, 0, 0, 0, 0, 0};
    std::memcpy(info.data(), &header, sizeof header);
    bitmap = new CHBitmap(reinterpret_cast<const tagBITMAPINFO*>(info.data()), nullptr, true, nullptr, nullptr, 0, 4);
    dc = CreateCompatibleDC(nullptr);
    CHDeviceContext::FromHandle(dc)->SetBitmap(bitmap);
  }
  ~Destination() {
    DeleteDC(dc);
    bitmap->Release();
  }
  CHBitmap* bitmap;
  HDC dc;
};

int16_t Value(const uint8_t* data, size_t index) {
  int16_t value;
  std::memcpy(&value, data + 2 * index, 2);
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kPrefixBytes + sizeof(BITMAPINFOHEADER)) return 0;
  BITMAPINFOHEADER header;
  std::memcpy(&header, data + kPrefixBytes, sizeof header);
  if (!CHBitmap::IsAcceptable(header)) return 0;
  const size_t tableBytes = size_t{std::min(CHBitmap::CountColourTableEntries(header), 256u)} * 4;
  const size_t infoBytes = sizeof header + tableBytes;
  const uint64_t pixelBytes = CHBitmap::RowBytesOf(header, 4) * static_cast<uint64_t>(std::abs(header.biHeight));
  if (size < kPrefixBytes + infoBytes || size - kPrefixBytes - infoBytes < pixelBytes) return 0;
  // Copies, so that a read past either is a read past its own block.
  std::vector<uint8_t> info(data + kPrefixBytes, data + kPrefixBytes + infoBytes);
  if (info.size() < sizeof(tagBITMAPINFO)) info.resize(sizeof(tagBITMAPINFO));
  std::vector<uint8_t> bits(data + kPrefixBytes + infoBytes, data + kPrefixBytes + infoBytes + pixelBytes);
  const auto* dib = reinterpret_cast<const BITMAPINFO*>(info.data());
  const DWORD rop = kOperations[data[16] % std::size(kOperations)];
  static const WORD kDepths[] = {32, 8, 1};
  Destination destination(kDepths[data[17] % 3], data[17] & 4 ? 5 : -5);
  StretchDIBits(destination.dc, Value(data, 0), Value(data, 1), Value(data, 2), Value(data, 3), Value(data, 4),
                Value(data, 5), Value(data, 6), Value(data, 7), bits.data(), dib, data[17] & 8 ? DIB_PAL_COLORS : 0,
                rop);
  CHBitmap* source = CHBitmap::Create(dib, info.size(), bits.data(), bits.size(), false, nullptr, nullptr, 0, 4);
  if (source == nullptr) return 0;
  const HDC sourceDC = CreateCompatibleDC(nullptr);
  CHDeviceContext::FromHandle(sourceDC)->SetBitmap(source);
  BitBlt(destination.dc, Value(data, 0), Value(data, 1), Value(data, 2), Value(data, 3), sourceDC, Value(data, 4),
         Value(data, 5), rop);
  BitBlt(sourceDC, Value(data, 4), Value(data, 5), Value(data, 6), Value(data, 7), sourceDC, Value(data, 0),
         Value(data, 1), rop);
  DeleteDC(sourceDC);
  source->Release();
  return 0;
}
