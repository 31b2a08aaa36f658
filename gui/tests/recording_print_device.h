// A print surface for tests: a Letter page at 300 dots per inch whose font
// is fixed-pitch (every character one average width wide, each line the
// font's height tall), which records every piece of text drawn on it, page
// by page. Tab stops and word wrapping follow the Win32 calls' rules.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "print_device.h"
#include "sbu_print.h"

namespace printtest {

constexpr int kDotsPerInch = 300;
constexpr int kLetterWidth = 2550;   // 8.5 inches
constexpr int kLetterHeight = 3300;  // 11 inches

struct DrawnText {
  int page = 0;
  bool tabbed = false;
  RECT box{};  // for tabbed text, the point and the size drawn
  UINT format = 0;
  std::string text;
};

class RecordingPrintDevice : public CPrintDevice {
 public:
  explicit RecordingPrintDevice(int characterWidth = 10) : mCharacterWidth(characterWidth) {}

  // Faces whose fonts cannot be made.
  std::set<std::string> missingFaces;
  std::vector<LOGFONTA> fonts;  // every font made, in order
  std::vector<DrawnText> drawn;
  // Off, texts are only counted (a benchmark measures the layout, not the
  // recording).
  bool keepTexts = true;
  int drawnCount = 0;
  int page = 0;
  struct Picture {
    RECT area{};
    int width = 0, height = 0;
  };
  std::vector<Picture> pictures;  // every picture drawn: where, and its size
  std::vector<RECT> frames;       // every frame drawn
  int bkMode = 0;

  void NextPage() { ++page; }
  std::vector<DrawnText> OnPage(int number) const {
    std::vector<DrawnText> onPage;
    for (const DrawnText& text : drawn)
      if (text.page == number) onPage.push_back(text);
    return onPage;
  }

  int GetDeviceCaps(int index) override {
    switch (index) {
      case LOGPIXELSX:
      case LOGPIXELSY: return kDotsPerInch;
      case HORZRES: return kLetterWidth;
      case VERTRES: return kLetterHeight;
      default: return 0;
    }
  }
  bool GetTextMetrics(TEXTMETRICA& metrics) override {
    if (fonts.empty()) return false;
    metrics = TEXTMETRICA{};
    metrics.tmHeight = LineHeight();
    metrics.tmAveCharWidth = mCharacterWidth;
    metrics.tmMaxCharWidth = mCharacterWidth;
    return true;
  }
  bool SelectNewFont(const LOGFONTA& font) override {
    if (missingFaces.count(font.lfFaceName) != 0) return false;
    fonts.push_back(font);
    return true;
  }
  int DrawText(const char* text, int count, RECT& rect, UINT format) override {
    const std::string_view piece = View(text, count);
    const int width = rect.right - rect.left;
    if (format & DT_CALCRECT) {
      const std::vector<int> lines = WrappedLineWidths(piece, width);
      rect.right = rect.left + *std::max_element(lines.begin(), lines.end());
      rect.bottom = rect.top + static_cast<int>(lines.size()) * LineHeight();
      return rect.bottom - rect.top;
    }
    Record(DrawnText{page, false, rect, format, std::string(piece)});
    return 0;
  }
  LONG TabbedTextOut(int x, int y, const char* text, int count, int tabCount, const int* tabStops,
                     int tabOrigin) override {
    const std::string_view piece = View(text, count);
    const int width = TabbedWidth(piece, x, tabCount, tabStops, tabOrigin);
    Record(DrawnText{page, true, RECT{x, y, x + width, y + LineHeight()}, 0, std::string(piece)});
    return static_cast<LONG>((static_cast<std::uint32_t>(width) << 16) | static_cast<std::uint32_t>(LineHeight()));
  }
  DWORD GetTabbedTextExtent(const char* text, int count, int tabCount, const int* tabStops) override {
    const int width = std::min(TabbedWidth(View(text, count), 0, tabCount, tabStops, 0), 0xFFFF);
    return static_cast<DWORD>(width) | (static_cast<DWORD>(std::min(LineHeight(), 0xFFFF)) << 16);
  }
  UINT SetTextAlign(UINT align) override { return std::exchange(mAlign, align); }
  int SetBkMode(int mode) override { return std::exchange(bkMode, mode); }
  void DrawPicture(const RECT& area, const BITMAPINFO* dib, const void*) override {
    pictures.push_back({area, dib->bmiHeader.biWidth, dib->bmiHeader.biHeight});
  }
  void DrawFrame(const RECT& area) override { frames.push_back(area); }

  int LineHeight() const { return fonts.empty() ? 0 : std::abs(static_cast<int>(fonts.back().lfHeight)); }

 private:
  void Record(DrawnText text) {
    ++drawnCount;
    if (keepTexts) drawn.push_back(std::move(text));
  }
  static std::string_view View(const char* text, int count) {
    return count > 0 ? std::string_view(text, static_cast<std::size_t>(count)) : std::string_view();
  }
  int Width(std::size_t characters) const {
    return static_cast<int>(std::min<std::size_t>(characters * mCharacterWidth, 1u << 30));
  }
  // Lines broken at blanks to fit the width (a word longer than the width
  // stands on a line of its own); the width of each.
  std::vector<int> WrappedLineWidths(std::string_view text, int width) const {
    std::vector<int> lines{0};
    std::size_t start = 0;
    while (start <= text.size()) {
      std::size_t end = text.find(' ', start);
      if (end == std::string_view::npos) end = text.size();
      const int word = Width(end - start);
      if (lines.back() == 0) {
        lines.back() = word;
      } else if (lines.back() + mCharacterWidth + word <= width) {
        lines.back() += mCharacterWidth + word;
      } else {
        lines.push_back(word);
      }
      start = end + 1;
    }
    return lines;
  }
  // Segments between tabs placed from x at the stops (measured from the
  // origin), or every eight characters without stops, every stop with one.
  int TabbedWidth(std::string_view text, int x, int tabCount, const int* stops, int origin) const {
    std::int64_t left = x;
    std::size_t nextStop = 0;
    std::size_t start = 0;
    for (;;) {
      std::size_t end = text.find('\t', start);
      const bool last = end == std::string_view::npos;
      if (last) end = text.size();
      left += Width(end - start);
      if (last) break;
      if (tabCount > 1) {
        while (nextStop < static_cast<std::size_t>(tabCount) && origin + stops[nextStop] <= left) ++nextStop;
        if (nextStop < static_cast<std::size_t>(tabCount)) left = origin + stops[nextStop++];
      } else {
        const std::int64_t step = tabCount == 1 && stops[0] > 0 ? stops[0] : 8 * mCharacterWidth;
        left = origin + ((left - origin) / step + 1) * step;
      }
      start = end + 1;
    }
    return static_cast<int>(std::min<std::int64_t>(left - x, 1 << 30));
  }

  int mCharacterWidth;
  UINT mAlign = 0;
};

// Lays the whole job out from its start, page after page, up to the page
// limit; the pages printed.
inline int PrintAllPages(CSBUPrint& builder, RecordingPrintDevice& device, int pageLimit = 1000) {
  builder.BeginJob(device);
  int pages = 1;
  while (builder.PrintQVMoveList(device) != 0 && pages < pageLimit) {
    device.NextPage();
    ++pages;
  }
  return pages;
}

}  // namespace printtest
