// Text laid out by the glyph renderer in a face of its own: paragraphs
// wrapped at a width, and one line fitted into a rectangle.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "ctt_internal.h"
#include "ctt_main.h"
#include "dib.h"
#include "dib_copy.h"
#include "WinDeviceContexts.h"
#include "WinGDIObjects.h"

namespace {

constexpr std::size_t kMaxParagraph = 511;
constexpr const char* kDefaultFace = "Courier New";

// A memory context, deleted with it.
class MemoryContext {
 public:
  MemoryContext() : dc_(CreateCompatibleDC(nullptr)) {}
  ~MemoryContext() {
    if (dc_ != nullptr) DeleteDC(dc_);
  }
  MemoryContext(const MemoryContext&) = delete;
  MemoryContext& operator=(const MemoryContext&) = delete;
  HDC dc() const { return dc_; }

 private:
  HDC dc_;
};

// A memory context with a font of the face (null: the default face)
// selected while it lives (the font goes before the context).
class TempContext {
 public:
  TempContext(const char* face, int height, int width, int weight)
      : font_(context_.dc(), face != nullptr ? face : kDefaultFace, height, width, weight) {}

  bool IsReady() const { return font_.IsReady(); }
  HDC dc() const { return context_.dc(); }
  LONG FontHeight() const { return font_.Height(); }

 private:
  MemoryContext context_;
  ctt::SelectedFont font_;
};

bool IsBreak(char c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t'; }

// The text's lines: each ends at the text's end or where its letters'
// widths reach the wrap width, after the last break seen or, without one,
// before the letter that reached it (a line keeps at least one letter).
std::vector<std::string> WrapLines(HDC dc, const std::string& text, const MAT2& matrix, int wrapWidth) {
  std::array<LONG, 256> widths;
  widths.fill(-1);
  const auto widthOf = [&](unsigned char c) {
    if (widths[c] < 0) {
      SIZE size{};
      cttLetterSize(&size, dc, c, &matrix, nullptr);
      widths[c] = size.cx;
    }
    return widths[c];
  };
  std::vector<std::string> lines;
  std::size_t start = 0, lastBreak = std::string::npos;
  LONG sum = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    sum += widthOf(static_cast<unsigned char>(text[at]));
    if (sum >= wrapWidth && at > start) {
      const std::size_t end = lastBreak != std::string::npos ? lastBreak : at;
      lines.push_back(text.substr(start, end - start));
      start = end;
      lastBreak = std::string::npos;
      sum = 0;
      at = start - 1;  // measured again from the new line's start
      continue;
    }
    if (IsBreak(text[at])) lastBreak = at + 1;
  }
  lines.push_back(text.substr(start));
  return lines;
}

// The line without the breaks at its end, which draw nothing.
std::string Trimmed(std::string line) {
  while (!line.empty() && IsBreak(line.back())) line.pop_back();
  return line;
}

// Each line drawn (null for a line of breaks only); false when one fails.
bool DrawLines(HDC dc, const std::vector<std::string>& lines, BITMAPINFOHEADER* pattern, const MAT2& matrix,
               GLYPHMETRICS* metrics, std::vector<BITMAPINFOHEADER*>& drawn) {
  for (const std::string& line : lines) {
    const std::string shown = Trimmed(line);
    BITMAPINFOHEADER* dib = shown.empty() ? nullptr : cttString(dc, shown.c_str(), pattern, &matrix, metrics);
    if (!shown.empty() && dib == nullptr) return false;
    drawn.push_back(dib);
  }
  return true;
}

BITMAPINFOHEADER* StackLines(const std::vector<BITMAPINFOHEADER*>& drawn, LONG blankHeight,
                             BITMAPINFOHEADER* pattern) {
  LONG widest = 0, tallest = blankHeight;
  for (const BITMAPINFOHEADER* line : drawn) {
    if (line == nullptr) continue;
    widest = std::max(widest, line->biWidth);
    tallest = std::max(tallest, line->biHeight);
  }
  if (widest == 0 || tallest == 0) return nullptr;
  BITMAPINFOHEADER* paragraph = dibCreateWithColors(widest, tallest * static_cast<LONG>(drawn.size()), 8);
  if (paragraph == nullptr) return nullptr;
  dibCopyPalette(paragraph, pattern);
  for (std::size_t row = 0; row < drawn.size(); ++row) {
    const BITMAPINFOHEADER* line = drawn[row];
    if (line != nullptr) {
      dibCopyDIB(paragraph, line, 0, static_cast<int>(row) * tallest, 0, 0, line->biWidth, line->biHeight);
    }
  }
  return paragraph;
}

}  // namespace

BITMAPINFOHEADER* cttParagraph(const char* text, const char* face, int width, int height, BITMAPINFOHEADER* pattern,
                               const MAT2* matrix, GLYPHMETRICS* metrics, int wrapWidth) {
  if (text == nullptr || matrix == nullptr || wrapWidth <= 0) return nullptr;
  const std::string copy(text);
  if (copy.empty() || copy.size() > kMaxParagraph) return nullptr;
  TempContext context(face, height, width, FW_NORMAL);
  if (!context.IsReady()) return nullptr;
  const std::vector<std::string> lines = WrapLines(context.dc(), copy, *matrix, wrapWidth);
  std::vector<BITMAPINFOHEADER*> drawn;
  BITMAPINFOHEADER* paragraph = nullptr;
  if (DrawLines(context.dc(), lines, pattern, *matrix, metrics, drawn)) {
    paragraph = StackLines(drawn, context.FontHeight(), pattern);
  }
  for (BITMAPINFOHEADER* line : drawn) dibDelete(line);
  return paragraph;
}

BITMAPINFOHEADER* cttStringRect(const char* text, const RECT* rect, const char* face, BITMAPINFOHEADER* pattern,
                                const MAT2* matrix, GLYPHMETRICS* metrics) {
  if (text == nullptr || *text == '\0' || rect == nullptr || matrix == nullptr) return nullptr;
  const int rectWidth = rect->right - rect->left, rectHeight = rect->bottom - rect->top;
  if (rectWidth < 1 || rectHeight < 1) return nullptr;
  // The letters are measured in the fixed measuring font whatever the
  // face's size, so the measure is made once; a box that shrinks never
  // makes a text fit that does not fit the rectangle (down to a height of
  // 1, where the search gives up). A text with room to spare is drawn one
  // pixel larger.
  SIZE textSize{};
  {
    TempContext measuring(face, rectHeight, 0, FW_BOLD);
    if (!measuring.IsReady()) return nullptr;
    cttStringSize(&textSize, measuring.dc(), text, matrix, nullptr);
  }
  if (textSize.cx == 0 || textSize.cx > rectWidth || textSize.cy > rectHeight) return nullptr;
  const auto slack = static_cast<LONG>(std::strlen(text)) + 2;
  const int boxHeight = rectWidth > textSize.cx + slack ? rectHeight + 1 : rectHeight;
  TempContext drawing(face, std::max(1, boxHeight - boxHeight / 6 - 1), 0, FW_BOLD);
  if (!drawing.IsReady()) return nullptr;
  BITMAPINFOHEADER* line = cttString(drawing.dc(), text, pattern, matrix, metrics);
  if (line == nullptr || (line->biWidth == rectWidth && line->biHeight == rectHeight)) return line;
  BITMAPINFOHEADER* fitted = cttResizeDib(line, rectWidth, rectHeight);
  dibDelete(line);
  return fitted;
}
