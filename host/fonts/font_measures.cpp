// Measuring text in the current port's font with FreeType: the font's
// design units scaled to the size, rounded once at the end.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <algorithm>
#include <cmath>

#include "face_cache.h"
#include "fonts_internal.h"

namespace {

// Measures the current port's font and text in whole pixels. Both public functions get a face and
// a scale from CurrentFace, add up in design units, then scale and round. Without a usable face
// they report zeros.
constexpr int16_t kUsualSize = 12;

// The current port's face and the scale from design units to pixels.
struct ScaledFace {
  // Owned by the cache inside CurrentFace; callers must not free it.
  FT_Face face = nullptr;
  double scale = 0;
};

ScaledFace CurrentFace() {
  static fonthost::FaceCache cache;
  GrafPtr port = nullptr;
  GetPort(&port);
  std::string file;
  int index = 0;
  if (!fonthost::FontFileOf(GetPortTextFont(port), GetPortTextFace(port), file, index)) return {};
  FT_Face face = cache.Face(file, index);
  if (face == nullptr) return {};
  const int16_t size = GetPortTextSize(port) > 0 ? GetPortTextSize(port) : kUsualSize;
  // The cast matters: 12 / 2048 in integers would be 0.
  return ScaledFace{face, static_cast<double>(size) / face->units_per_EM};
}

int16_t Pixels(double designUnits, double scale) { return static_cast<int16_t>(std::lround(designUnits * scale)); }

}  // namespace

void GetFontInfo(FontInfo* info) {
  if (info == nullptr) return;
  *info = FontInfo{};
  const ScaledFace scaled = CurrentFace();
  if (scaled.face == nullptr) return;
  const FT_Face face = scaled.face;
  info->ascent = Pixels(face->ascender, scaled.scale);
  // FreeType gives the descender as negative below the baseline, hence the sign change.
  info->descent = Pixels(-face->descender, scaled.scale);
  info->widMax = Pixels(face->max_advance_width, scaled.scale);
  // Separate rounding can make this negative: heights of 13.0, 10.5 and 2.5 pixels give 13 - 11 -
  // 3 = -1, so it stops at 0.
  info->leading = static_cast<int16_t>(std::max(0, Pixels(face->height, scaled.scale) - info->ascent - info->descent));
}

int16_t TextWidth(const void* text, int16_t firstByte, int16_t byteCount) {
  if (text == nullptr || firstByte < 0 || byteCount <= 0) return 0;
  const ScaledFace scaled = CurrentFace();
  if (scaled.face == nullptr) return 0;
  const std::u16string units =
      fonthost::UnitsOfMacRoman(static_cast<const uint8_t*>(text) + firstByte, static_cast<size_t>(byteCount));
  double designUnits = 0;
  for (char16_t unit : units) {
    FT_Fixed advance = 0;
    const FT_UInt glyph = FT_Get_Char_Index(scaled.face, unit);
    if (FT_Get_Advance(scaled.face, glyph, FT_LOAD_NO_SCALE, &advance) == 0) designUnits += static_cast<double>(advance);
  }
  // Three advances of 1139 units at 12 / 2048 make 20.02, so 20; rounding each first would give
  // 21.
  return static_cast<int16_t>(std::min<long>(std::lround(designUnits * scaled.scale), INT16_MAX));
}
