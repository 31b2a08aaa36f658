// The Font Manager and QuickDraw text measuring, over the fonts fontconfig
// knows, measured with FreeType.
//
// A font family is named as the Mac and Windows programs name their faces;
// names of faces that Linux lacks stand for the faces that replace them
// (Arial, Helvetica and MS Sans Serif: Liberation Sans; Times New Roman and
// Times: Liberation Serif; Courier New and Courier: Liberation Mono;
// Tahoma, Verdana, Geneva and Lucida Grande: DejaVu Sans; Monaco: DejaVu
// Sans Mono; New York: DejaVu Serif; Quorvin, the product's own name until
// its font exists: DejaVu Sans). Family 0 is the system font (the
// window system's control font), family 1 the application font; other
// families get their numbers when first looked up, and keep them.
//
// Sizes are in points at 72 dots per inch, so one point is one pixel.
// Measures are rounded to whole pixels once, after adding up.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "MacTypes.h"
#include "QDText.h"

using FMFontFamily = int16_t;
enum : FMFontFamily { kInvalidFontFamily = -1, kSystemFontFamily = 0, kApplicationFontFamily = 1 };

// The family of that name (a Pascal string in Mac Roman, compared ignoring
// case); kInvalidFontFamily when no installed or activated font has it.
FMFontFamily FMGetFontFamilyFromName(ConstStr255Param name);

// Measures of the current port's font (family, size, style); a family
// that does not exist measures as the application font, size 0 as 12.
struct FontInfo {
  int16_t ascent;   // above the baseline
  int16_t descent;  // below it, positive
  int16_t widMax;   // the widest character's advance
  int16_t leading;  // between a line's descent and the next line's ascent
};
void GetFontInfo(FontInfo* info);
// The advance width of byteCount bytes of Mac Roman text from firstByte.
int16_t TextWidth(const void* text, int16_t firstByte, int16_t byteCount);

// Appearance theme fonts.
using ThemeFontID = uint16_t;
enum : ThemeFontID {
  kThemeSystemFont = 0,
  kThemeSmallSystemFont = 1,
  kThemeSmallEmphasizedSystemFont = 2,
  kThemeViewsFont = 3,
  kThemeEmphasizedSystemFont = 4,
  kThemeApplicationFont = 5,
  kThemeLabelFont = 6,
  kThemeMenuTitleFont = 100,
  kThemeMenuItemFont = 101,
  kThemeMenuItemMarkFont = 102,
  kThemeMenuItemCmdKeyFont = 103,
  kThemeWindowTitleFont = 104,
  kThemePushButtonFont = 105,
  kThemeUtilityWindowTitleFont = 106,
  kThemeAlertHeaderFont = 107,
  kThemeToolbarFont = 108,
  kThemeMiniSystemFont = 109,
};
enum : ScriptCode { smSystemScript = -1 };
// The theme font's family name (Pascal string), size and style; paramErr
// for an unknown font (nothing is written then).
OSStatus GetThemeFont(ThemeFontID font, ScriptCode script, unsigned char* name, int16_t* size, Style* style);
// Makes the theme font the current port's font; paramErr for an unknown font.
OSStatus UseThemeFont(ThemeFontID font, ScriptCode script);

namespace fonthost {

// The font file and face index fontconfig picks for the family and style
// (the application font for an unknown family); false when it has none.
bool FontFileOf(FMFontFamily family, Style style, std::string& file, int& index);
// The same for a fontconfig family name (the nearest installed face).
bool FontFileOfFamilyName(const std::string& family, Style style, std::string& file, int& index);

// A 2 x 2 matrix applied to a glyph's outline in font space (y upwards):
// x' = xx x + xy y, y' = yx x + yy y.
struct GlyphTransform {
  double xx = 1, xy = 0, yx = 0, yy = 1;
};
// One glyph drawn one bit a pixel (set bits are ink, most significant bit
// leftmost), rows from the top, each padded to a multiple of 32 bits.
struct GlyphImage {
  int32_t width = 0;     // the black box
  int32_t height = 0;
  int32_t originX = 0;   // the black box's left edge, right of the pen
  int32_t originY = 0;   // its top edge, above the baseline
  int32_t advanceX = 0;  // the pen's move, transformed, in whole pixels
  int32_t advanceY = 0;  // upwards
  std::vector<uint8_t> rows;  // empty for a glyph without ink
};
// Draws the character (a Unicode code point) of the family and style at
// the size in pixels through the transform; false when the family has no
// face file, FreeType cannot read it, the size is not positive or the
// transform is singular.
bool DrawGlyph(FMFontFamily family, Style style, int32_t size, char32_t character, const GlyphTransform& transform,
               GlyphImage& glyph);

}  // namespace fonthost
