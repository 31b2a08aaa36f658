// CHFont, the object behind HFONT: a logical font mapped to a Mac font
// family, size and style, measured once for its text metrics and dialog
// base units.
//
// A logical font of height and width 0 is a theme font whose theme font id
// is its lfPitchAndFamily byte (the stock fonts are theme font 0, the
// system font); measuring rewrites its face name, height and italic flag
// from the theme. A theme font is drawn and measured as the theme font it
// names; its family is the one of the theme font's name.
#pragma once

#include <cstdint>

#include "CHObject.h"
#include "WinGDI.h"

class CHFont : public CHObject {
 public:
  explicit CHFont(const tagLOGFONTW* logicalFont);

  void MeasureFont();
  // The family of the face name (an empty name: the application font),
  // trying the name followed by " Bold", then " Italic"; -1 for none.
  static int16_t FindFontFamily(const CString& name);
  // Makes this the current port's font.
  void Select() const;
  bool IsThemeFont() const { return mThemeFont; }

  void GetLogicalFont(LOGFONTW& logicalFont) const { logicalFont = mLogicalFont; }
  void GetMetrics(TEXTMETRICW& metrics) const { metrics = mMetrics; }
  int16_t GetFamily() const { return mFamily; }
  int32_t GetSize() const { return mSize; }
  int32_t GetStyle() const { return mStyle; }
  void GetDialogBaseUnits(unsigned long& x, unsigned long& y) const;
  // Dialog units to pixels: left and right by x / 4, top and bottom by y / 8.
  void GetDialogRectInPixels(RECT& rect) const;

 private:
  void TakeThemeFont();

  bool mThemeFont = false;
  uint16_t mThemeFontID = 0;
  LOGFONTW mLogicalFont{};
  TEXTMETRICW mMetrics{};
  int16_t mFamily = -1;
  int32_t mSize = 14;
  int32_t mStyle = 0;
  unsigned long mDialogBaseX = 0;
  unsigned long mDialogBaseY = 0;
};
