// Text from outside (game texts, names, move lists) drawn and measured in
// a small bitmap: the first four bytes are the DrawText format, the next
// eight the rectangle (four signed 16-bit sides), then the text, drawn with
// DrawTextA (measured first with DT_CALCRECT), with TabbedTextOutA at two
// stops and measured for its fit count, so that line breaking, wrapping,
// truncation and tab placement meet any text, box and flags.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "WinDeviceContexts.h"
#include "WinFonts.h"
#include "WinGDIObjects.h"
#include "WinText.h"

namespace {

HDC MakeDC() {
  const HDC dc = CreateCompatibleDC(nullptr);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = 96;
  info.bmiHeader.biHeight = -32;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  SelectObject(dc, CreateDIBSection(dc, &info, DIB_RGB_COLORS, nullptr, nullptr, 0));
  SelectObject(dc, CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial"));
  return dc;
}

int16_t Side(const uint8_t* bytes) { return static_cast<int16_t>(bytes[0] | bytes[1] << 8); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr size_t kHeader = 12;
  if (size < kHeader) return 0;
  static const HDC dc = MakeDC();
  UINT format = 0;
  std::memcpy(&format, data, sizeof format);
  const std::string text(reinterpret_cast<const char*>(data + kHeader), size - kHeader);
  RECT rect{Side(data + 4), Side(data + 6), Side(data + 8), Side(data + 10)};
  RECT measured = rect;
  const int count = static_cast<int>(text.size());
  DrawTextA(dc, text.c_str(), count, &measured, format | DT_CALCRECT);
  DrawTextA(dc, text.c_str(), count, &rect, format & ~DT_CALCRECT);
  const int stops[] = {rect.left, rect.right};
  TabbedTextOutA(dc, rect.left, rect.top, text.c_str(), count, static_cast<int>(format % 3), stops, rect.top);
  int fit = 0;
  SIZE extent{};
  GetTextExtentExPointA(dc, text.c_str(), count, rect.right, &fit, nullptr, &extent);
  return 0;
}
