// Single glyphs drawn by FreeType one bit a pixel through a transform, for
// the Win32 glyph calls.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "face_cache.h"
#include "fonts_internal.h"

namespace {

// Draws one character as a one-bit image through a 2 x 2 transform. DrawGlyph checks its
// arguments, has PreparedFace set size and transform on a cached face, lets FreeType load and
// render, then copies the result out of the face. The transform must come off the face again after
// each drawing, because the face is reused.
constexpr double kFixedOne = 65536.0;

FT_Fixed FixedOf(double value) { return static_cast<FT_Fixed>(std::lround(value * kFixedOne)); }

// FreeType counts 64 subpixels to a pixel: 96 is 1.5 and rounds to 2, -96 to -2.
int32_t WholePixels(FT_Pos subpixels) { return static_cast<int32_t>(std::lround(static_cast<double>(subpixels) / 64.0)); }

// The face the family and style stand for, at the size, with the transform
// set for the next load.
FT_Face PreparedFace(FMFontFamily family, Style style, int32_t size, const fonthost::GlyphTransform& transform) {
  // Separate from the measuring cache, so the size and transform set here stay off those faces.
  static fonthost::FaceCache cache;
  std::string file;
  int index = 0;
  if (!fonthost::FontFileOf(family, style, file, index)) return nullptr;
  FT_Face face = cache.Face(file, index);
  if (face == nullptr || FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size)) != 0) return nullptr;
  FT_Matrix matrix{FixedOf(transform.xx), FixedOf(transform.xy), FixedOf(transform.yx), FixedOf(transform.yy)};
  FT_Set_Transform(face, &matrix, nullptr);
  return face;
}

void CopyRows(const FT_Bitmap& bitmap, fonthost::GlyphImage& glyph) {
  // A width of 33 gives a stride of 8 bytes, of which 5 are copied; the rest stay zero.
  const size_t stride = (static_cast<size_t>(glyph.width) + 31) / 32 * 4;
  const size_t usedBytes = (static_cast<size_t>(glyph.width) + 7) / 8;
  glyph.rows.assign(stride * static_cast<size_t>(glyph.height), 0);
  const int pitch = bitmap.pitch;
  // With a negative pitch the top row lies last in memory: for -4 and 3 rows it starts 8 bytes in.
  const unsigned char* top = pitch >= 0 ? bitmap.buffer : bitmap.buffer - static_cast<ptrdiff_t>(pitch) * (bitmap.rows - 1);
  for (int32_t y = 0; y < glyph.height; ++y) {
    std::memcpy(glyph.rows.data() + stride * static_cast<size_t>(y), top + static_cast<ptrdiff_t>(pitch) * y, usedBytes);
  }
}

}  // namespace

bool fonthost::DrawGlyph(FMFontFamily family, Style style, int32_t size, char32_t character,
                         const GlyphTransform& transform, GlyphImage& glyph) {
  if (size <= 0 || transform.xx * transform.yy - transform.xy * transform.yx == 0) return false;
  FT_Face face = PreparedFace(family, style, size, transform);
  if (face == nullptr) return false;
  // Embedded bitmaps are skipped because the transform works on outlines only.
  const FT_Error loaded = FT_Load_Char(face, character, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING);
  const FT_Error rendered = loaded != 0 ? loaded : FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO);
  // Done before the error check so that a failed drawing resets the face too.
  FT_Set_Transform(face, nullptr, nullptr);
  if (rendered != 0) return false;
  const FT_GlyphSlot slot = face->glyph;
  // Up to here a failure leaves the caller's glyph untouched.
  glyph = GlyphImage{};
  glyph.advanceX = WholePixels(slot->advance.x);
  glyph.advanceY = WholePixels(slot->advance.y);
  // A space ends here: it succeeds with its advance and no rows.
  if (slot->bitmap.width == 0 || slot->bitmap.rows == 0 || slot->bitmap.pixel_mode != FT_PIXEL_MODE_MONO) return true;
  glyph.width = static_cast<int32_t>(slot->bitmap.width);
  glyph.height = static_cast<int32_t>(slot->bitmap.rows);
  glyph.originX = slot->bitmap_left;
  glyph.originY = slot->bitmap_top;
  CopyRows(slot->bitmap, glyph);
  // A bitmap without a set bit is reported like a space, keeping only the advance.
  if (std::all_of(glyph.rows.begin(), glyph.rows.end(), [](uint8_t byte) { return byte == 0; })) {
    glyph.rows.clear();
    glyph.width = glyph.height = glyph.originX = glyph.originY = 0;
  }
  return true;
}
