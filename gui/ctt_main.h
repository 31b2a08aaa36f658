// The text renderer of the in-application module "CTTMain.dll": text made
// into packed DIBs for the skinned controls, which paint only with DIBs.
//
// Two ways of working:
//  - the caption renderer draws the text with DrawTextA into a DIB section
//    and hands it back as a 24-bit DIB over a key colour (white while
//    gBlendBlit is set, else magenta), which callers lay over their image
//    with the DIB library's transparent copy;
//  - the glyph renderer builds text letter by letter from the context
//    font's glyph bitmaps (GetGlyphOutlineA through a matrix), fills each
//    glyph with an 8-bit pattern DIB and caches the glyph bitmaps per font
//    height and matrix; a builder record bundles its settings.
//
// Every DIB handed back is new and the caller's, freed with cttFreeDib.
#pragma once

#include <cstdint>

#include "WinBitmap.h"
#include "WinFonts.h"
#include "WinGDI.h"
#include "WinGeometry.h"
#include "WinText.h"
#include "WinTypes.h"

// The module's instance, stored when it is attached.
extern HINSTANCE hInstCTT;
// The module's entry: attach (1) stores the instance, detach (0) empties
// the glyph cache; always 1.
BOOL WINAPI DllMain_CTTMain(HINSTANCE module, DWORD reason, LPVOID reserved);

// The shadow colour that draws no shadow.
constexpr COLORREF kCttNoShadow = 0xFFFFFFFF;

// Caption renderer.
// A new 24-bit DIB exactly as large as the text measured in the context's
// font, the text drawn (after a shadow one pixel right and down, unless
// the shadow colour is kCttNoShadow) over the key colour. Without the
// prefix flag an ampersand is an ordinary letter. Null for an empty text,
// a null background, a text measuring empty, or one wider or higher than
// the background.
BITMAPINFOHEADER* cttBasicString(HDC dc, const char* text, BITMAPINFOHEADER* background, COLORREF textColour,
                                 COLORREF shadowColour, int prefix);
// The text's extent in the context's font.
void cttBasicStringSize(SIZE* size, HDC dc, const char* text);

// Glyph renderer.
// The double as 16.16 fixed point, truncated toward zero.
FIXED FixedFromDouble(double value);
// eM11 = the horizontal scale, eM22 = minus the vertical scale (glyph rows
// run bottom-up in a DIB), eM21 and eM12 as given; either scale 0 makes
// the scales 1.0 and -1.0.
void cttSetMat(MAT2* matrix, double horizontalScale, double verticalScale, double eM21, double eM12);
// An 8-bit DIB of the character's black box: the pattern's pixels (tiled)
// inside the glyph, 0 outside. Null when the glyph cannot be made or the
// pattern is not an 8-bit DIB. The glyph's metrics go to metrics.
BITMAPINFOHEADER* cttLetter(HDC dc, UINT character, BITMAPINFOHEADER* pattern, const MAT2* matrix,
                            GLYPHMETRICS* metrics);
// The character's black box measured in the fixed measuring font
// ("Courier New", height 14); 0 x 0 when it cannot be measured.
void cttLetterSize(SIZE* size, HDC dc, UINT character, const MAT2* matrix, GLYPHMETRICS* metrics);
// An 8-bit DIB of a one-line string of at most 256 characters in the
// context's font: as wide as the sum over its letters of the larger of
// black box and advance, as high as the larger of the font's height and
// the tallest letter, letters on the font's baseline. Null for an empty
// or longer text or when a letter fails. The metrics receive the string's
// size as black box, the first letter's origin, and as advance the width
// plus the last letter's advance.
BITMAPINFOHEADER* cttString(HDC dc, const char* text, BITMAPINFOHEADER* pattern, const MAT2* matrix,
                            GLYPHMETRICS* metrics);
// The size of that string with its letters measured in the measuring font
// (its height at least that font's height), without drawing it; a letter
// measuring 0 x 0 ends the measure with the size so far.
void cttStringSize(SIZE* size, HDC dc, const char* text, const MAT2* matrix, GLYPHMETRICS* metrics);
// The text (1 to 511 characters) word-wrapped at the wrap width (above 0)
// in the face (null: "Courier New") of that width and height, lines drawn
// by cttString stacked top to bottom, each as high as the tallest; wrapped
// lines break after the last blank, tab, carriage return or line feed that
// fits, or before the letter that does not. Null on failure.
BITMAPINFOHEADER* cttParagraph(const char* text, const char* face, int width, int height, BITMAPINFOHEADER* pattern,
                               const MAT2* matrix, GLYPHMETRICS* metrics, int wrapWidth);
// An 8-bit DIB as large as the rectangle with the text in a bold face
// (null: "Courier New") sized to the rectangle, centred. Null when the
// text does not fit even once the box has shrunk to a height of 1.
BITMAPINFOHEADER* cttStringRect(const char* text, const RECT* rect, const char* face, BITMAPINFOHEADER* pattern,
                                const MAT2* matrix, GLYPHMETRICS* metrics);
// A new 8-bit DIB of the size with the 8-bit DIB centred in it (or, along
// a side where it is larger, its top-left part); null for a null or other
// DIB or a size below 1.
BITMAPINFOHEADER* cttResizeDib(BITMAPINFOHEADER* dib, int width, int height);
void cttFreeDib(BITMAPINFOHEADER* dib);
// Frees every cached glyph.
void cttFreeCache();

// Builder.
constexpr uint32_t kCttBuilderOwned = 0x10;  // made by cttCreateBuildStruct
struct CTTBUILDSTRUCT {
  uint32_t size;            // the record's own size
  int32_t width;            // lfWidth
  int32_t height;           // lfHeight
  char face[LF_FACESIZE];   // zero-terminated
  int32_t weight;
  int32_t fillIndex;        // the palette index the pattern is filled with
  int32_t italic;           // 1 or 0
  int32_t strikeOut;
  int32_t underline;
  RECT rect;                // the box cttBuilderStringRect fits text into
  BITMAPINFOHEADER* pattern;  // 8-bit DIB each glyph is filled with
  MAT2 matrix;
  GLYPHMETRICS metrics;     // of the last string rendered
  uint32_t flags;
};
// A new builder: matrix of cttSetMat(1.0, 1.0, 0, 0), "Courier New" 9 wide,
// 10 high, weight 400, pattern 64 x 64 of index 70; null when the font or
// the pattern cannot be made.
CTTBUILDSTRUCT* cttCreateBuildStruct();
// Creates the font (face null: "Courier New"; width, height and weight -1:
// 11, 12 and 400) and on success stores its settings in the builder and
// returns it (the caller deletes it); null, the builder unchanged, when it
// cannot be made.
HFONT cttSetBuilderFont(CTTBUILDSTRUCT* builder, const char* face, int width, int height, int weight, int underline,
                        int italic, int strikeOut);
// Replaces the pattern by a new 8-bit DIB: height |height| (64 for 0 or
// -1); width 64 for 0 or -1, twice the height for another negative value,
// else as given; a fill index 0-255 is stored and fills it. 0 (nothing
// changed) when a side exceeds 1,024 or the DIB cannot be made; else 1.
int cttSetBuilderCharDib(CTTBUILDSTRUCT* builder, int width, int height, int fillIndex);
// cttStringRect and cttParagraph with the builder's settings, the metrics
// kept in the builder; the glyph cache is emptied afterwards.
BITMAPINFOHEADER* cttBuilderStringRect(CTTBUILDSTRUCT* builder, const char* text);
BITMAPINFOHEADER* cttBuilderStringParagraph(CTTBUILDSTRUCT* builder, const char* text, int wrapWidth);
// Frees a builder made by cttCreateBuildStruct with its pattern: 1; 0 for
// any other record.
int cttFreeBuildStruct(CTTBUILDSTRUCT* builder);
