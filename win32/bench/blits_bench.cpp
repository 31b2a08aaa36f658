// Blits and fills beside memcpy of the same bytes: a whole-screen copy, a
// masked sprite, a stretched DIB, and a small fill into 8- and 32-bit
// bitmaps of a screen's size.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "CHBitmap.h"
#include "CHDeviceContext.h"
#include "CHGdiObjects.h"
#include "WinDeviceContexts.h"
#include "WinDrawing.h"

namespace {

// Each benchmark builds its Surfaces before the timed loop and frees them after it, so the figures
// cover the drawing calls and not the setup. BitBlt and memcpy both report throughput over 640 *
// 480 * 4 = 1,228,800 bytes an iteration, which makes the two directly comparable; the others
// report time alone.
constexpr LONG kScreenWidth = 640, kScreenHeight = 480;

// A memory DC over a bitmap of its own.
class Surface {
 public:
  // The block holds the 40-byte header and room for 256 colours of 4 bytes, 1,064 bytes in all,
  // enough for the 8-bit case. The vector starts zeroed, so the header must be copied in before
  // CHBitmap is given info().
  Surface(LONG width, LONG height, WORD bitCount) : info_(sizeof(BITMAPINFOHEADER) + 256 * 4) {
    BITMAPINFOHEADER header{sizeof(BITMAPINFOHEADER), width, height, 1, bitCount, BI_RGB, 0, 0, 0, 0, 0};
    std::memcpy(info_.data(), &header, sizeof header);
    bitmap_ = new CHBitmap(info(), nullptr, true, nullptr, nullptr, 0, 4);
    dc_ = CreateCompatibleDC(nullptr);
    CHDeviceContext::FromHandle(dc_)->SetBitmap(bitmap_);
  }
  // The DC was given the bitmap, so it goes before this object drops its own reference.
  ~Surface() {
    DeleteDC(dc_);
    bitmap_->Release();
  }
  HDC dc() const { return dc_; }
  const BITMAPINFO* info() const { return reinterpret_cast<const BITMAPINFO*>(info_.data()); }
  BITMAPINFO* info() { return reinterpret_cast<BITMAPINFO*>(info_.data()); }
  const void* bits() const { return bitmap_->GetImageBuffer().GetData(); }

 private:
  std::vector<uint8_t> info_;
  CHBitmap* bitmap_;
  HDC dc_;
};

void BM_BitBltSrcCopy(benchmark::State& state) {
  Surface source(kScreenWidth, kScreenHeight, 32), destination(kScreenWidth, kScreenHeight, 32);
  for (auto _ : state) {
    BitBlt(destination.dc(), 0, 0, kScreenWidth, kScreenHeight, source.dc(), 0, 0, SRCCOPY);
  }
  state.SetBytesProcessed(state.iterations() * kScreenWidth * kScreenHeight * 4);
}
BENCHMARK(BM_BitBltSrcCopy);

void BM_MemcpySameBytes(benchmark::State& state) {
  std::vector<uint32_t> source(kScreenWidth * kScreenHeight, 0x123456), destination(source.size());
  for (auto _ : state) {
    std::memcpy(destination.data(), source.data(), source.size() * 4);
    // The copied bytes are never read, so this call and the next keep the compiler from dropping
    // the memcpy.
    benchmark::DoNotOptimize(destination.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kScreenWidth * kScreenHeight * 4);
}
BENCHMARK(BM_MemcpySameBytes);

void BM_MaskedSprite(benchmark::State& state) {
  Surface screen(kScreenWidth, kScreenHeight, 32), sprite(64, 64, 32), mask(64, 64, 32);
  for (auto _ : state) {
    // The order matters: AND with a zero mask pixel clears the screen pixel, then OR puts the
    // sprite's colour there. The other way round, the mask would cut the sprite too.
    BitBlt(screen.dc(), 100, 100, 64, 64, mask.dc(), 0, 0, SRCAND);
    BitBlt(screen.dc(), 100, 100, 64, 64, sprite.dc(), 0, 0, SRCPAINT);
  }
}
BENCHMARK(BM_MaskedSprite);

void BM_StretchDIBits(benchmark::State& state) {
  Surface screen(kScreenWidth, kScreenHeight, 32), picture(320, 240, 32);
  for (auto _ : state) {
    StretchDIBits(screen.dc(), 0, 0, kScreenWidth, kScreenHeight, 0, 0, 320, 240, picture.bits(), picture.info(),
                  DIB_RGB_COLORS, SRCCOPY);
  }
}
BENCHMARK(BM_StretchDIBits);

void FillSmallRect(benchmark::State& state, WORD bitCount) {
  Surface screen(kScreenWidth, kScreenHeight, bitCount);
  auto* brush = new CHBrush(0xFF0000);
  // Right and bottom are exclusive, so the fill covers 16 x 16 = 256 pixels.
  const RECT rect{300, 200, 316, 216};
  for (auto _ : state) Wyndle::FillRect(screen.dc(), &rect, static_cast<HBRUSH>(brush->GetHandle()));
  brush->Release();
}
void BM_FillRect8(benchmark::State& state) { FillSmallRect(state, 8); }
void BM_FillRect32(benchmark::State& state) { FillSmallRect(state, 32); }
BENCHMARK(BM_FillRect8);
BENCHMARK(BM_FillRect32);

}  // namespace

BENCHMARK_MAIN();
