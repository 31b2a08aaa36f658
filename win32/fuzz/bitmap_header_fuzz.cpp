// Any bytes as a bitmap header, its colour table and its pixels, as they
// come from bitmap resources and files: the bitmap is made only when they
// fit (the first byte chooses how many bytes the header block has and the
// palette mode), then locked, drawn into and unlocked, so that a table or
// pixel buffer shorter than the header claims is caught.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "CHBitmap.h"
#include "CHGdiObjects.h"

namespace {

// A header of a few bytes may declare up to 33 million pixels, which the
// bitmap rightly allocates; locking and painting them costs in proportion.
// Larger bitmaps are only made, so that the run's time and memory limits
// catch inputs that cost far more than the pixels they declare.
constexpr uint64_t kMostPixelsDrawn = 1u << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const bool withPalette = data[0] & 1;
  const size_t infoBytes = std::min(size - 1, sizeof(BITMAPINFOHEADER) + size_t{data[1]} * 4);
  // Copies, so that a read past either is a read past its own block.
  std::vector<uint8_t> info(data + 1, data + 1 + infoBytes);
  std::vector<uint8_t> bits(data + 1 + infoBytes, data + size);
  if (info.size() < sizeof(tagBITMAPINFO)) info.resize(sizeof(tagBITMAPINFO));  // the record's own size
  static CHPalette* palette = [] {
    std::vector<uint8_t> logical(sizeof(LOGPALETTE) + 3 * sizeof(PALETTEENTRY));
    reinterpret_cast<LOGPALETTE*>(logical.data())->palNumEntries = 4;
    return new CHPalette(reinterpret_cast<const LOGPALETTE*>(logical.data()));
  }();
  CHBitmap* bitmap =
      CHBitmap::Create(reinterpret_cast<const tagBITMAPINFO*>(info.data()), infoBytes, bits.empty() ? nullptr : bits.data(),
                       bits.size(), data[0] & 2, withPalette ? palette : nullptr, nullptr, 0, data[0] & 4 ? 2 : 4);
  if (bitmap == nullptr) return 0;
  if (uint64_t{bitmap->GetWidth()} * bitmap->GetHeight() > kMostPixelsDrawn) {
    bitmap->Release();
    return 0;
  }
  if (GWorldPtr port = bitmap->LockBitmap(false, true)) {
    SetGWorld(port, nullptr);
    const Rect all{0, 0, 32767, 32767};
    PaintRect(&all);
    SetGWorld(nullptr, nullptr);
  }
  bitmap->UnlockBitmap();
  bitmap->Release();
  return 0;
}
