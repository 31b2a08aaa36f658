// The caption renderer: text drawn by the window layer into a DIB section
// over a key colour and handed back as a 24-bit DIB.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "ctt_main.h"
#include "dib.h"
#include "dib_copy.h"
#include "WinDeviceContexts.h"
#include "WinGDIObjects.h"

namespace {

constexpr std::uint32_t kBlendKey = 0xFFFFFF;  // white: multiplying by it keeps the face
constexpr std::uint32_t kCopyKey = 0xFF00FF;   // magenta: skipped by the transparent copy
constexpr UINT kMeasureFormat = DT_CALCRECT | DT_SINGLELINE | DT_CENTER;
constexpr UINT kNoPrefix = 0x800;

// Copies the pixels of two 24-bit images of the same geometry, turning
// red, green, blue bytes into blue, green, red (DIB library and Win32 DIB
// section differ in that order); the exchange is its own inverse. Rows are
// taken one by one: the padding at the end of a row is no pixel.
void CopyExchangingRedAndBlue(std::uint8_t* destination, const std::uint8_t* source, const BITMAPINFOHEADER* dib) {
  const std::uint64_t stride = dibRowStride(dib->biBitCount, dib->biWidth);
  const std::uint64_t rowBytes = static_cast<std::uint64_t>(dib->biWidth) * 3;
  for (std::uint64_t row = 0; row < static_cast<std::uint64_t>(std::abs(dib->biHeight)); ++row) {
    std::uint8_t* to = destination + row * stride;
    const std::uint8_t* from = source + row * stride;
    for (std::uint64_t at = 0; at + 2 < rowBytes; at += 3) {
      to[at] = from[at + 2];
      to[at + 1] = from[at + 1];
      to[at + 2] = from[at];
    }
  }
}

// A memory DC over a new DIB section of the work DIB's header with the
// font selected, drawing text with a transparent background.
class CaptionCanvas {
 public:
  CaptionCanvas(HDC dc, BITMAPINFOHEADER* work, HGDIOBJ font) : work_(work) {
    void* bits = nullptr;
    section_ = CreateDIBSection(dc, reinterpret_cast<const BITMAPINFO*>(work), DIB_RGB_COLORS, &bits, nullptr, 0);
    bits_ = static_cast<std::uint8_t*>(bits);
    if (bits_ == nullptr) return;
    CopyExchangingRedAndBlue(bits_, dibPixelBase(work), work);
    memory_ = CreateCompatibleDC(dc);
    oldBitmap_ = SelectObject(memory_, section_);
    oldFont_ = SelectObject(memory_, font);
    SetBkMode(memory_, TRANSPARENT);
  }
  ~CaptionCanvas() {
    if (memory_ != nullptr) {
      SelectObject(memory_, oldFont_);
      SelectObject(memory_, oldBitmap_);
      DeleteDC(memory_);
    }
    if (section_ != nullptr) DeleteObject(section_);
  }
  CaptionCanvas(const CaptionCanvas&) = delete;
  CaptionCanvas& operator=(const CaptionCanvas&) = delete;

  bool IsReady() const { return memory_ != nullptr; }
  void UsePaletteOf(BITMAPINFOHEADER* background) {
    if (background->biBitCount == 8) SetDIBColorTable(memory_, 0, 256, dibColorTable(background));
  }
  void Draw(const char* text, RECT box, COLORREF colour, UINT format) {
    SetTextColor(memory_, colour);
    DrawTextA(memory_, text, -1, &box, format);
  }
  // The drawn pixels back into the work DIB.
  void Finish() { CopyExchangingRedAndBlue(dibPixelBase(work_), bits_, work_); }

 private:
  BITMAPINFOHEADER* work_;
  HBITMAP section_ = nullptr;
  std::uint8_t* bits_ = nullptr;
  HDC memory_ = nullptr;
  HGDIOBJ oldBitmap_ = nullptr;
  HGDIOBJ oldFont_ = nullptr;
};

// The text drawn into the bottom-left part of the work DIB that the text
// rectangle covers; false when the section cannot be made.
bool DrawCaption(HDC dc, BITMAPINFOHEADER* work, BITMAPINFOHEADER* background, const char* text, RECT textBox,
                 COLORREF textColour, COLORREF shadowColour, int prefix) {
  // The context's font moves to the memory DC while the stock font stands in.
  HGDIOBJ font = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  bool drawn = false;
  {
    CaptionCanvas canvas(dc, work, font);
    if (canvas.IsReady()) {
      canvas.UsePaletteOf(background);
      const UINT format = DT_SINGLELINE | (prefix == 0 ? kNoPrefix : 0);
      if (shadowColour != kCttNoShadow) {
        canvas.Draw(text, RECT{textBox.left + 1, textBox.top + 1, textBox.right + 1, textBox.bottom + 1},
                    shadowColour, format);
      }
      canvas.Draw(text, textBox, textColour, format);
      canvas.Finish();
      drawn = true;
    }
  }
  SelectObject(dc, font);
  return drawn;
}

// How far the pixel lies from the key towards the colour, 0 to 1.
double Coverage(const std::uint8_t* pixel, std::uint32_t key, std::uint32_t colour) {
  double along = 0, length = 0;
  for (int channel = 0; channel < 3; ++channel) {
    const int shift = 16 - 8 * channel;  // red first in memory
    const double keyValue = key >> shift & 0xFF;
    const double towards = static_cast<double>(colour >> shift & 0xFF) - keyValue;
    along += (pixel[channel] - keyValue) * towards;
    length += towards * towards;
  }
  return length > 0 ? std::clamp(along / length, 0.0, 1.0) : 0.0;
}

// A keyed caption is copied pixel for pixel over whatever lies below it, so
// its anti-aliased edges, blended with the key, would show the key's colour
// as fringes: each pixel becomes the text or shadow colour it is mostly, or
// the key.
void SnapToKeyOrInk(BITMAPINFOHEADER* caption, COLORREF textColour, COLORREF shadowColour) {
  const std::uint32_t inks[] = {textColour & 0xFFFFFF, shadowColour & 0xFFFFFF};
  const int inkCount = shadowColour != kCttNoShadow ? 2 : 1;
  for (int y = 0; y < std::abs(caption->biHeight); ++y) {
    for (int x = 0; x < caption->biWidth; ++x) {
      std::uint8_t* pixel = dibGetPixelAddress(caption, x, y);
      std::uint32_t chosen = kCopyKey;
      double best = 0.5;
      for (int ink = 0; ink < inkCount; ++ink) {
        if (const double coverage = Coverage(pixel, kCopyKey, inks[ink]); coverage >= best) {
          best = coverage;
          chosen = inks[ink];
        }
      }
      for (int channel = 0; channel < 3; ++channel) pixel[channel] = chosen >> (16 - 8 * channel) & 0xFF;
    }
  }
}

}  // namespace

BITMAPINFOHEADER* cttBasicString(HDC dc, const char* text, BITMAPINFOHEADER* background, COLORREF textColour,
                                 COLORREF shadowColour, int prefix) {
  if (dc == nullptr || text == nullptr || *text == '\0' || background == nullptr) return nullptr;
  RECT measured{0, 0, 0, 0};
  DrawTextA(dc, text, -1, &measured, kMeasureFormat);
  const int width = measured.right - measured.left, height = measured.bottom - measured.top;
  const int backgroundWidth = background->biWidth, backgroundHeight = std::abs(background->biHeight);
  if (width <= 0 || height <= 0 || width > backgroundWidth || height > backgroundHeight) return nullptr;

  BITMAPINFOHEADER* result = dibCreateWithColors(width, height, 24);
  BITMAPINFOHEADER* work = dibCreateWithColors(backgroundWidth, backgroundHeight, 24);
  if (result != nullptr && work != nullptr) {
    dibFillWithColor(work, gBlendBlit != 0 ? kBlendKey : kCopyKey);
    const RECT textBox{0, backgroundHeight - height, width, backgroundHeight};
    if (DrawCaption(dc, work, background, text, textBox, textColour, shadowColour, prefix)) {
      dibCopyDIB(result, work, 0, 0, 0, textBox.top, width, height);
      if (gBlendBlit == 0) SnapToKeyOrInk(result, textColour, shadowColour);
    } else {
      dibDelete(std::exchange(result, nullptr));
    }
  } else {
    dibDelete(std::exchange(result, nullptr));
  }
  dibDelete(work);
  return result;
}

void cttBasicStringSize(SIZE* size, HDC dc, const char* text) {
  if (size == nullptr) return;
  *size = SIZE{0, 0};
  if (text != nullptr) GetTextExtentPoint32A(dc, text, static_cast<int>(std::strlen(text)), size);
}
