// Fonts: the logical font to a family, size and style, and its measures.
#include "CHFont.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "CTextUtilities.h"
#include "Fonts.h"
#include "StScratchPort.h"
#include "WinMemory.h"

namespace {

// Turns a logical font into a QuickDraw family, size and style and keeps its measures. The
// constructor runs MeasureFont, which first fills a theme font's record from the theme, then finds
// the family and measures in a scratch port. Select puts the same choice into whichever port is
// current, both for measuring here and for text drawing.
constexpr int32_t kDefaultSize = 14;
constexpr int32_t kItalicStyle = italic;
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr int16_t kAlphabetLength = 52;

// The name in the default text encoding as a Pascal string; false when it
// does not fit.
bool PascalNameOf(const CString& name, Str255 pascal) {
  return CFStringGetPascalString(name.GetCFString(), pascal, sizeof(Str255), CTextUtilities::GetDefaultTextEncoding());
}

}  // namespace

CHFont::CHFont(const tagLOGFONTW* logicalFont) : CHObject(kHandleFont, CString()) {
  if (logicalFont != nullptr) mLogicalFont = *logicalFont;
  // Both must be 0 for a theme font. The flag outlasts the height TakeThemeFont writes, so a
  // repeated MeasureFont reads the theme again.
  if (mLogicalFont.lfHeight == 0 && mLogicalFont.lfWidth == 0) {
    mThemeFont = true;
    mThemeFontID = mLogicalFont.lfPitchAndFamily;
    mFamily = static_cast<int16_t>(mThemeFontID);
  }
  MeasureFont();
}

void CHFont::TakeThemeFont() {
  Str255 name{};
  int16_t size = 0;
  Style style = normal;
  GetThemeFont(mThemeFontID, smSystemScript, name, &size, &style);
  CString(name, CTextUtilities::GetDefaultTextEncoding()).GetWideInBuffer(mLogicalFont.lfFaceName, LF_FACESIZE);
  mLogicalFont.lfFaceName[LF_FACESIZE - 1] = 0;
  // Only the italic style is kept: a bold theme font does not become italic.
  if (style & italic) mLogicalFont.lfItalic = 1;
  // A theme size of 13 gives 9.75, kept as 10; MeasureFont turns that into 13.33, cut to 13.
  mLogicalFont.lfHeight = static_cast<LONG>(std::ceil(size * 0.75));
}

void CHFont::MeasureFont() {
  if (mThemeFont) TakeThemeFont();
  mFamily = FindFontFamily(CString(mLogicalFont.lfFaceName));
  StScratchPort port;
  if (!port.IsReady()) return;
  const long height = std::labs(static_cast<long>(mLogicalFont.lfHeight));
  mSize = height != 0 ? static_cast<int32_t>(static_cast<float>(height) * 1.3333334f) : kDefaultSize;
  mStyle = mLogicalFont.lfItalic != 0 ? kItalicStyle : 0;
  // Select reads mSize and mStyle, so both are set before it; the calls below measure the font the
  // port then holds.
  Select();
  FontInfo info{};
  GetFontInfo(&info);
  const long width = TextWidth(kAlphabet, 0, kAlphabetLength);
  mMetrics = TEXTMETRICW{};
  mMetrics.tmAscent = info.ascent;
  mMetrics.tmDescent = std::abs(info.descent);
  mMetrics.tmHeight = mMetrics.tmAscent + mMetrics.tmDescent;
  mMetrics.tmInternalLeading = info.leading;
  mMetrics.tmAveCharWidth = static_cast<LONG>(width / kAlphabetLength);
  mMetrics.tmMaxCharWidth = info.widMax;
  // Half of width / 26 is the average letter width, rounded up from a half: 390 gives 15, then 8,
  // where tmAveCharWidth cuts 7.5 to 7.
  mDialogBaseX = static_cast<unsigned long>((width / 26 + 1) / 2);
  mDialogBaseY = static_cast<unsigned long>(mMetrics.tmHeight + 2);
}

int16_t CHFont::FindFontFamily(const CString& name) {
  if (name.IsEmpty()) return kApplicationFontFamily;
  for (const char* suffix : {"", " Bold", " Italic"}) {
    const CString candidate = name + CString(suffix);
    Str255 pascal;
    // A name that does not fit a Str255 skips only this candidate.
    if (!PascalNameOf(candidate, pascal)) continue;
    const FMFontFamily family = FMGetFontFamilyFromName(pascal);
    if (family != kInvalidFontFamily) return family;
  }
  return -1;
}

void CHFont::Select() const {
  if (mThemeFont) {
    UseThemeFont(mThemeFontID, smSystemScript);
    return;
  }
  TextFont(mFamily);
  TextSize(static_cast<int16_t>(mSize));
  TextFace(static_cast<Style>(mStyle));
}

void CHFont::GetDialogBaseUnits(unsigned long& x, unsigned long& y) const {
  x = mDialogBaseX;
  y = mDialogBaseY;
}

void CHFont::GetDialogRectInPixels(RECT& rect) const {
  const auto x = static_cast<int>(mDialogBaseX), y = static_cast<int>(mDialogBaseY);
  // MulDiv rounds to nearest: with a horizontal base of 7, 10 units give 17.5, so 18 pixels.
  rect = RECT{MulDiv(rect.left, x, 4), MulDiv(rect.top, y, 8), MulDiv(rect.right, x, 4), MulDiv(rect.bottom, y, 8)};
}
