// The caption renderer against the window layer drawing the same caption:
// cttBasicString of a 20-character caption beside DrawTextA of that text
// into a memory DC over a DIB section of the caption's background size.
#include <benchmark/benchmark.h>

#include "ctt_main.h"
#include "dib.h"
#include "WinDeviceContexts.h"
#include "WinGDIObjects.h"

namespace {

constexpr const char* kCaption = "Knight takes on f7!!";  // 20 characters
constexpr int kBackgroundWidth = 240, kBackgroundHeight = 32;

// A memory DC with Arial at 13 pixels, as the skinned buttons use.
class CaptionContext {
 public:
  CaptionContext()
      : dc_(CreateCompatibleDC(nullptr)),
        font_(CreateFontA(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial")),
        previousFont_(SelectObject(dc_, font_)) {}
  ~CaptionContext() {
    SelectObject(dc_, previousFont_);
    DeleteObject(font_);
    DeleteDC(dc_);
  }
  CaptionContext(const CaptionContext&) = delete;
  CaptionContext& operator=(const CaptionContext&) = delete;
  HDC dc() const { return dc_; }

 private:
  HDC dc_;
  HFONT font_;
  HGDIOBJ previousFont_;
};

void BM_CttBasicString(benchmark::State& state) {
  CaptionContext context;
  BITMAPINFOHEADER* background = dibCreateWithColors(kBackgroundWidth, kBackgroundHeight, 8);
  for (auto _ : state) {
    BITMAPINFOHEADER* caption = cttBasicString(context.dc(), kCaption, background, 0x000000, 0xFFFFFF, 0);
    benchmark::DoNotOptimize(caption);
    cttFreeDib(caption);
  }
  dibDelete(background);
}
BENCHMARK(BM_CttBasicString);

void BM_DrawTextSameCaption(benchmark::State& state) {
  CaptionContext context;
  BITMAPINFOHEADER* header = dibCreateWithColors(kBackgroundWidth, kBackgroundHeight, 24);
  void* bits = nullptr;
  HBITMAP section =
      CreateDIBSection(context.dc(), reinterpret_cast<const BITMAPINFO*>(header), DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ previous = SelectObject(context.dc(), section);
  SetBkMode(context.dc(), TRANSPARENT);
  for (auto _ : state) {
    RECT box{0, 0, kBackgroundWidth, kBackgroundHeight};
    benchmark::DoNotOptimize(DrawTextA(context.dc(), kCaption, -1, &box, DT_SINGLELINE));
  }
  SelectObject(context.dc(), previous);
  DeleteObject(section);
  dibDelete(header);
}
BENCHMARK(BM_DrawTextSameCaption);

}  // namespace

BENCHMARK_MAIN();
