// Glyph bitmaps and metrics of the context's font, drawn by the host's
// fonts through the caller's matrix.
#include <cstring>

#include "CHDeviceContext.h"
#include "CHFont.h"
#include "Fonts.h"
#include "WinFonts.h"

namespace {

// FIXED holds a signed whole part and an unsigned count of 65536ths, so a negative number has its
// fraction added upwards: value -1 with fract 0x8000 gives -1 + 0.5 = -0.5.
double DoubleOf(FIXED fixed) { return fixed.value + fixed.fract / 65536.0; }

// The initialiser is positional: eM21 goes second and eM12 third, the reverse of their order in
// MAT2. Swapping them would transpose the matrix and turn rotations the other way.
fonthost::GlyphTransform TransformOf(const MAT2& matrix) {
  return fonthost::GlyphTransform{DoubleOf(matrix.eM11), DoubleOf(matrix.eM21), DoubleOf(matrix.eM12),
                                  DoubleOf(matrix.eM22)};
}

// The glyph of the context's font; false when there is none.
bool DrawContextGlyph(HDC dc, UINT character, const MAT2& matrix, fonthost::GlyphImage& glyph) {
  const CHDeviceContext* context = CHDeviceContext::FromHandle(dc);
  // Only single-byte characters are served. A larger code would lose its upper bits in the cast to
  // char below and draw some other glyph.
  if (context == nullptr || context->GetFont() == nullptr || character > 0xFF) return false;
  const CHFont& font = *context->GetFont();
  const char byte = static_cast<char>(character);
  const char32_t codePoint = CString(byte)[0];
  return fonthost::DrawGlyph(font.GetFamily(), static_cast<Style>(font.GetStyle()), font.GetSize(), codePoint,
                             TransformOf(matrix), glyph);
}

// Win32 gives a glyph without ink a black box of one pixel.
GLYPHMETRICS MetricsOf(const fonthost::GlyphImage& glyph) {
  // Only the box size falls back to one pixel. Origin and advance still come from the glyph, so a
  // space keeps its width.
  const bool inked = !glyph.rows.empty();
  return GLYPHMETRICS{inked ? static_cast<UINT>(glyph.width) : 1u,
                      inked ? static_cast<UINT>(glyph.height) : 1u,
                      POINT{glyph.originX, glyph.originY},
                      static_cast<short>(glyph.advanceX),
                      static_cast<short>(glyph.advanceY)};
}

}  // namespace

DWORD GetGlyphOutlineA(HDC dc, UINT character, UINT format, GLYPHMETRICS* metrics, DWORD bufferSize, LPVOID buffer,
                       const MAT2* matrix) {
  // Other formats are refused before anything is written to the metrics.
  if (metrics == nullptr || matrix == nullptr || (format != GGO_METRICS && format != GGO_BITMAP)) return GDI_ERROR;
  fonthost::GlyphImage glyph;
  if (!DrawContextGlyph(dc, character, *matrix, glyph)) return GDI_ERROR;
  *metrics = MetricsOf(glyph);
  const auto needed = static_cast<DWORD>(glyph.rows.size());
  // This is the size query: the metrics are already filled in, and the caller learns how many
  // bytes to allocate for the second call.
  if (format == GGO_METRICS || buffer == nullptr || bufferSize == 0) return needed;
  if (bufferSize < needed) return GDI_ERROR;
  // An inkless glyph needs 0 bytes, which is a success and distinct from GDI_ERROR.
  if (needed > 0) std::memcpy(buffer, glyph.rows.data(), needed);
  return needed;
}
