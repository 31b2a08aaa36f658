// The text renderer's builder records and the module's entry point.
#include <cstdlib>
#include <cstring>
#include <new>

#include "ctt_main.h"
#include "dib.h"
#include "WinGDIObjects.h"
#include "WinModules.h"

// Font settings, a fill pattern, a matrix and metrics are gathered in one heap record, which the
// two string calls pass on to the renderer. A record starts in cttCreateBuildStruct, may be
// changed by the font and pattern setters, and ends in cttFreeBuildStruct, which also deletes its
// pattern. The record keeps the font's description but no font handle. Each string call given a
// record empties the renderer's cache afterwards, as does process detach.
HINSTANCE hInstCTT = nullptr;

namespace {

constexpr const char* kDefaultFace = "Courier New";
constexpr int kDefaultWidth = 11, kDefaultHeight = 12;
constexpr int kDefaultPatternSide = 64;
constexpr int kMaxPatternSide = 1024;
constexpr int kCreatedFillIndex = 70;

// A side given as 0 or -1 takes the pattern's usual size.
bool IsUsualSide(int side) { return side == 0 || side == -1; }

}  // namespace

BOOL WINAPI DllMain_CTTMain(HINSTANCE module, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) hInstCTT = module;
  if (reason == DLL_PROCESS_DETACH) cttFreeCache();
  return TRUE;
}

// The new font belongs to the caller, who must delete it. A null face, or -1 for width, height or
// weight, selects the default.
HFONT cttSetBuilderFont(CTTBUILDSTRUCT* builder, const char* face, int width, int height, int weight, int underline,
                        int italic, int strikeOut) {
  if (builder == nullptr) return nullptr;
  if (face == nullptr) face = kDefaultFace;
  if (width == -1) width = kDefaultWidth;
  if (height == -1) height = kDefaultHeight;
  if (weight == -1) weight = FW_NORMAL;
  LOGFONTA logical{};
  logical.lfHeight = height;
  logical.lfWidth = width;
  logical.lfWeight = weight;
  logical.lfItalic = italic != 0;
  logical.lfUnderline = underline != 0;
  logical.lfStrikeOut = strikeOut != 0;
  logical.lfOutPrecision = OUT_TT_PRECIS;
  // The copy stops one short of the array, so the zeroed last byte still ends a long name.
  std::strncpy(logical.lfFaceName, face, LF_FACESIZE - 1);
  HFONT font = CreateFontIndirectA(&logical);
  if (font == nullptr) return nullptr;
  // The record changes only once the font exists, so a failed call keeps the old settings.
  std::memcpy(builder->face, logical.lfFaceName, LF_FACESIZE);
  builder->width = width;
  builder->height = height;
  builder->weight = weight;
  builder->underline = logical.lfUnderline;
  builder->italic = logical.lfItalic;
  builder->strikeOut = logical.lfStrikeOut;
  return font;
}

int cttSetBuilderCharDib(CTTBUILDSTRUCT* builder, int width, int height, int fillIndex) {
  if (builder == nullptr) return 0;
  // Height is settled first because a width below -1 means twice the height: width -2 with height
  // -100 gives 200 by 100.
  const int patternHeight = IsUsualSide(height) ? kDefaultPatternSide : std::abs(height);
  const int patternWidth = IsUsualSide(width) ? kDefaultPatternSide : width < 0 ? 2 * patternHeight : width;
  if (patternWidth > kMaxPatternSide || patternHeight > kMaxPatternSide) return 0;
  BITMAPINFOHEADER* pattern = dibCreateWithColors(patternWidth, patternHeight, 8);
  if (pattern == nullptr) return 0;
  // An index outside 0 to 255 skips the fill and leaves the stored index as it was.
  if (fillIndex >= 0 && fillIndex <= 255) {
    builder->fillIndex = fillIndex;
    dibFillWithColor(pattern, static_cast<std::uint32_t>(fillIndex));
  }
  // The old pattern goes only when its replacement is ready, so failure leaves the record usable.
  dibDelete(builder->pattern);
  builder->pattern = pattern;
  return 1;
}

CTTBUILDSTRUCT* cttCreateBuildStruct() {
  auto* builder = new (std::nothrow) CTTBUILDSTRUCT{};
  if (builder == nullptr) return nullptr;
  builder->size = sizeof(CTTBUILDSTRUCT);
  // Set before any step that can fail, since cttFreeBuildStruct refuses a record without this
  // flag.
  builder->flags = kCttBuilderOwned;
  cttSetMat(&builder->matrix, 1.0, 1.0, 0, 0);
  // The font is made once to prove it can be.
  HFONT font = cttSetBuilderFont(builder, kDefaultFace, 9, 10, FW_NORMAL, 0, 0, 0);
  if (font == nullptr || !cttSetBuilderCharDib(builder, kDefaultPatternSide, kDefaultPatternSide, kCreatedFillIndex)) {
    if (font != nullptr) DeleteObject(font);
    cttFreeBuildStruct(builder);
    return nullptr;
  }
  DeleteObject(font);
  return builder;
}

BITMAPINFOHEADER* cttBuilderStringRect(CTTBUILDSTRUCT* builder, const char* text) {
  if (builder == nullptr) return nullptr;
  BITMAPINFOHEADER* dib =
      cttStringRect(text, &builder->rect, builder->face, builder->pattern, &builder->matrix, &builder->metrics);
  cttFreeCache();
  return dib;
}

BITMAPINFOHEADER* cttBuilderStringParagraph(CTTBUILDSTRUCT* builder, const char* text, int wrapWidth) {
  if (builder == nullptr) return nullptr;
  BITMAPINFOHEADER* dib = cttParagraph(text, builder->face, builder->width, builder->height, builder->pattern,
                                       &builder->matrix, &builder->metrics, wrapWidth);
  cttFreeCache();
  return dib;
}

int cttFreeBuildStruct(CTTBUILDSTRUCT* builder) {
  if (builder == nullptr || (builder->flags & kCttBuilderOwned) == 0) return 0;
  dibDelete(builder->pattern);
  delete builder;
  return 1;
}
