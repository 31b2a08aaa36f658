// The glyph renderer's letters and one-line strings: glyphs filled with a
// pattern, placed on the font's baseline, and their measures in the fixed
// measuring font.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "ctt_internal.h"
#include "ctt_main.h"
#include "dib.h"
#include "dib_copy.h"
#include "WinFixedAnswers.h"
#include "WinGDIObjects.h"

namespace {

// Compared with strlen, so the limit counts bytes.
constexpr std::size_t kMaxLetters = 256;
constexpr int kMeasuringHeight = 14;
constexpr const char* kMeasuringFace = "Courier New";

// The positive height limits patterns and sources to bottom-up DIBs.
bool IsEightBitDib(const BITMAPINFOHEADER* dib) { return dib != nullptr && dib->biBitCount == 8 && dib->biHeight > 0; }

// The fixed measuring font selected into a context while it lives.
class MeasuringFont : public ctt::SelectedFont {
 public:
  // The base class puts the context's former font back when this object goes out of scope, so
  // measuring leaves the caller's selection as it was.
  explicit MeasuringFont(HDC dc) : SelectedFont(dc, kMeasuringFace, kMeasuringHeight, 0, FW_NORMAL) {}
};

// The character's metrics in the context's current font; false when the
// glyph call refuses it.
bool MeasureLetter(HDC dc, UINT character, const MAT2& matrix, GLYPHMETRICS& metrics) {
  const MAT2 upright = ctt::UprightMatrix(matrix);
  // GGO_METRICS fills the metrics without producing a bitmap, so no buffer is passed and the glyph
  // cache is not involved.
  return GetGlyphOutlineA(dc, character, GGO_METRICS, &metrics, 0, nullptr, &upright) != GDI_ERROR;
}

// Holds a DIB made by cttLetter but has no destructor, so a vector of these must go through
// FreeLetters or its DIBs leak.
struct Letter {
  BITMAPINFOHEADER* dib;
  GLYPHMETRICS metrics;
};

void FreeLetters(std::vector<Letter>& letters) {
  for (Letter& letter : letters) dibDelete(letter.dib);
  letters.clear();
}

// The room a letter takes along the line.
LONG LetterSpan(const GLYPHMETRICS& metrics) {
  // A box 9 wide with an advance of 7 takes 9, and a box 3 wide with the same advance takes 7, so
  // neither overhang nor spacing is lost from the width.
  return std::max<LONG>(static_cast<LONG>(metrics.gmBlackBoxX), metrics.gmCellIncX);
}

// For a string 40 wide whose last letter advances 7, the advance becomes 47.
GLYPHMETRICS StringMetrics(LONG width, LONG height, const GLYPHMETRICS& first, const GLYPHMETRICS& last) {
  return GLYPHMETRICS{static_cast<UINT>(width), static_cast<UINT>(height), first.gmptGlyphOrigin,
                      static_cast<short>(width + last.gmCellIncX), 0};
}

// Every letter of the text, or none when one fails.
std::vector<Letter> MakeLetters(HDC dc, const char* text, BITMAPINFOHEADER* pattern, const MAT2& matrix) {
  std::vector<Letter> letters;
  for (const char* at = text; *at != '\0'; at = CharNextA(at)) {
    Letter letter{nullptr, {}};
    // The cast keeps codes 128-255 positive where char is signed. Otherwise they would turn into
    // huge UINT values.
    letter.dib = cttLetter(dc, static_cast<unsigned char>(*at), pattern, &matrix, &letter.metrics);
    if (letter.dib == nullptr) {
      // The letters made so far are freed here. The empty result then tells cttString of the
      // failure, as it has already refused empty texts.
      FreeLetters(letters);
      break;
    }
    letters.push_back(letter);
  }
  return letters;
}

// Each letter at the pen plus its origin, its top at its height above the
// baseline, kept inside the string.
void PlaceLetters(BITMAPINFOHEADER* string, const std::vector<Letter>& letters, LONG ascent) {
  LONG pen = 0;
  for (const Letter& letter : letters) {
    const auto width = static_cast<LONG>(letter.metrics.gmBlackBoxX);
    const auto height = static_cast<LONG>(letter.metrics.gmBlackBoxY);
    // A negative origin counts as 0, so a letter that would reach left of the pen starts at the
    // pen.
    const LONG x = pen + std::max<LONG>(0, letter.metrics.gmptGlyphOrigin.x);
    // With an ascent of 11 and an origin 8 above the baseline the top lands on row 3. The upper
    // bound cannot be negative, because cttString makes the string at least as high as its tallest
    // letter.
    const LONG y = std::clamp<LONG>(ascent - letter.metrics.gmptGlyphOrigin.y, 0, string->biHeight - height);
    // Cuts the letter at the string's right edge. A lone letter with origin 2, box 7 and advance 8
    // gets a string 8 wide, starts at 2 and shows 6 columns.
    const LONG shown = std::min<LONG>(width, string->biWidth - x);
    if (shown > 0) dibCopyDIB(string, letter.dib, x, y, 0, 0, shown, height);
    // The pen moves by the advance alone, while the string's width was summed from the larger of
    // box and advance.
    pen += letter.metrics.gmCellIncX;
  }
}

}  // namespace

FIXED FixedFromDouble(double value) {
  const auto fixed = static_cast<std::int32_t>(std::trunc(value * 65536.0));
  // The low 16 bits are the fraction and the high 16 the signed integer part: 1.5 gives 98304, so
  // value 1 and fraction 0x8000. A negative number keeps a positive fraction: -0.5 gives value -1
  // and fraction 0x8000.
  return FIXED{static_cast<WORD>(fixed & 0xFFFF), static_cast<short>(fixed >> 16)};
}

// Mind the order: eM21 comes before eM12 in the parameters, while MAT2 lists eM12 first.
void cttSetMat(MAT2* matrix, double horizontalScale, double verticalScale, double eM21, double eM12) {
  if (matrix == nullptr) return;
  // One zero scale resets both, so 2.0 with 0 becomes 1.0 with 1.0.
  if (horizontalScale == 0 || verticalScale == 0) horizontalScale = verticalScale = 1.0;
  *matrix = MAT2{FixedFromDouble(horizontalScale), FixedFromDouble(eM12), FixedFromDouble(eM21),
                 FixedFromDouble(-verticalScale)};
}

BITMAPINFOHEADER* cttLetter(HDC dc, UINT character, BITMAPINFOHEADER* pattern, const MAT2* matrix,
                            GLYPHMETRICS* metrics) {
  if (matrix == nullptr || !IsEightBitDib(pattern)) return nullptr;
  GLYPHMETRICS glyphMetrics{};
  // The glyph may belong to the cache, so it is only read here and is given back through
  // freeCachedDib rather than dibDelete.
  BITMAPINFOHEADER* glyph = ctt::getBitmap(dc, character, *matrix, glyphMetrics);
  if (glyph == nullptr) return nullptr;
  BITMAPINFOHEADER* letter = dibCreateWithColors(glyph->biWidth, glyph->biHeight, 8);
  if (letter != nullptr) {
    dibCopyPalette(letter, pattern);
    // The pattern must cover the whole box before the mask is applied, since the mask step then
    // sets the pixels outside the ink to 0. In the other order the tiling would paint over them.
    dibTileRectDib(letter, pattern);
    ZeroDIBUsingWidenedMonoMask(dibPixelBase(letter), dibPixelBase(glyph), letter->biWidth, letter->biHeight,
                                static_cast<int>(dibRowStride(8, letter->biWidth)),
                                static_cast<int>(dibRowStride(1, glyph->biWidth)));
    if (metrics != nullptr) *metrics = glyphMetrics;
  }
  // Reached whether or not the letter DIB could be made, and after the last use of the glyph's
  // size and pixels.
  ctt::freeCachedDib(glyph);
  return letter;
}

void cttLetterSize(SIZE* size, HDC dc, UINT character, const MAT2* matrix, GLYPHMETRICS* metrics) {
  if (size == nullptr) return;
  *size = SIZE{0, 0};
  if (matrix == nullptr) return;
  // Replaces the context's font until the function returns, so the result does not depend on the
  // font the caller selected.
  MeasuringFont font(dc);
  GLYPHMETRICS letter{};
  if (!font.IsReady() || !MeasureLetter(dc, character, *matrix, letter)) return;
  *size = SIZE{static_cast<LONG>(letter.gmBlackBoxX), static_cast<LONG>(letter.gmBlackBoxY)};
  if (metrics != nullptr) *metrics = letter;
}

BITMAPINFOHEADER* cttString(HDC dc, const char* text, BITMAPINFOHEADER* pattern, const MAT2* matrix,
                            GLYPHMETRICS* metrics) {
  TEXTMETRICA font{};
  if (text == nullptr || *text == '\0' || std::strlen(text) > kMaxLetters || matrix == nullptr ||
      !GetTextMetricsA(dc, &font)) {
    return nullptr;
  }
  std::vector<Letter> letters = MakeLetters(dc, text, pattern, *matrix);
  if (letters.empty()) return nullptr;
  // Starting from the font's height gives strings of low letters a full line: a font height of 16
  // with a tallest letter of 12 yields 16.
  LONG width = 0, height = font.tmHeight;
  for (const Letter& letter : letters) {
    width += LetterSpan(letter.metrics);
    height = std::max(height, static_cast<LONG>(letter.metrics.gmBlackBoxY));
  }
  BITMAPINFOHEADER* string = dibCreateWithColors(width, height, 8);
  if (string != nullptr) {
    dibCopyPalette(string, pattern);
    PlaceLetters(string, letters, font.tmAscent);
    if (metrics != nullptr) *metrics = StringMetrics(width, height, letters.front().metrics, letters.back().metrics);
  }
  // PlaceLetters has copied the pixels by now, and the letters are freed even when the string DIB
  // could not be made.
  FreeLetters(letters);
  return string;
}

void cttStringSize(SIZE* size, HDC dc, const char* text, const MAT2* matrix, GLYPHMETRICS* metrics) {
  if (size == nullptr) return;
  *size = SIZE{0, 0};
  if (text == nullptr || *text == '\0' || matrix == nullptr) return;
  MeasuringFont font(dc);
  if (!font.IsReady()) return;
  LONG width = 0, height = font.Height();
  GLYPHMETRICS first{}, last{};
  for (const char* at = text; *at != '\0'; at = CharNextA(at)) {
    GLYPHMETRICS letter{};
    // A letter that cannot be measured ends the loop but keeps what was summed before it, unlike
    // cttString, which fails as a whole.
    if (!MeasureLetter(dc, static_cast<unsigned char>(*at), *matrix, letter)) break;
    if (at == text) first = letter;
    last = letter;
    width += LetterSpan(letter);
    height = std::max(height, static_cast<LONG>(letter.gmBlackBoxY));
  }
  // Taken when the very first letter fails, for instance. The size stays 0 x 0 and the metrics are
  // left untouched.
  if (width == 0) return;
  *size = SIZE{width, height};
  if (metrics != nullptr) *metrics = StringMetrics(width, height, first, last);
}

// Pixels are copied one to one and not scaled. The source is left alone, so the caller still has
// to free it.
BITMAPINFOHEADER* cttResizeDib(BITMAPINFOHEADER* dib, int width, int height) {
  if (!IsEightBitDib(dib) || width < 1 || height < 1) return nullptr;
  BITMAPINFOHEADER* resized = dibCreateWithColors(width, height, 8);
  if (resized == nullptr) return nullptr;
  dibCopyPalette(resized, dib);
  // Along each side: centred when it fits, else its first part.
  const auto place = [](int inner, int outer, int& at, int& count) {
    // An inner side of 40 in an outer 100 starts at 30 and shows 40, and one of 120 starts at 0
    // and shows 100. An odd remainder goes to the far side: 5 in 10 starts at 2.
    at = inner <= outer ? (outer - inner) / 2 : 0;
    count = std::min(inner, outer);
  };
  int x = 0, y = 0, shownWidth = 0, shownHeight = 0;
  place(dib->biWidth, width, x, shownWidth);
  place(dib->biHeight, height, y, shownHeight);
  dibCopyDIB(resized, dib, x, y, 0, 0, shownWidth, shownHeight);
  return resized;
}

void cttFreeDib(BITMAPINFOHEADER* dib) { dibDelete(dib); }
