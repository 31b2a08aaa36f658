// Measuring, drawing and truncating text in the theme fonts.
#include <algorithm>
#include <cmath>

#include "Appearance.h"
#include "CString.h"
#include "CTextUtilities.h"

namespace {

// A whole number of pixels as the toolbox's 16-bit value, held to its range.
short Whole16(CGFloat value) {
  // Clamping comes before the cast, which is undefined for a floating value outside the target's
  // range: 40000.7 becomes 32767, and -2.9 becomes -2.
  return static_cast<short>(std::clamp(std::trunc(static_cast<double>(value)), -32768.0, 32767.0));
}

// Where a span of `length` lies in [start, end) by the justification or
// placement: 0 at the start, 1 centred (each half truncated toward zero),
// -1 at the end.
short Place(short start, short end, short length, short where) {
  // A span of 8 in [10, 31) starts at 10 + 10 - 4 = 16. A span longer than the room starts before
  // it: 20 in [0, 10) starts at -5.
  if (where == 1) return static_cast<short>(start + (end - start) / 2 - length / 2);
  if (where == -1) return static_cast<short>(end - length);
  return start;
}

}  // namespace

OSStatus CTextUtilities::GetThemeTextDimensions(const CString& text, CGSize& size, unsigned short themeFont,
                                                bool wrapToWidth) {
  // Point stores v before h, hence height first. The toolbox reads the wrapping width from it and
  // writes the measured size back.
  Point bounds{Whole16(size.height), Whole16(size.width)};
  const OSStatus status =
      ::GetThemeTextDimensions(text.GetCFString(), themeFont, kThemeStateActive, wrapToWidth, &bounds, nullptr);
  size = status == noErr ? CGSize{static_cast<CGFloat>(bounds.h), static_cast<CGFloat>(bounds.v)} : CGSize{0, 0};
  return status;
}

OSStatus CTextUtilities::DrawTextBox(const CString& text, unsigned short themeFont, const Rect& box,
                                     short horizontalJustification, short verticalPlacement, bool wrapToWidth,
                                     CGContextRef context, bool eraseFirst) {
  CGSize size{static_cast<CGFloat>(box.right - box.left), static_cast<CGFloat>(box.bottom - box.top)};
  // The box's size goes in and the measured size comes out; an error returns before anything is
  // erased or drawn.
  if (OSStatus status = GetThemeTextDimensions(text, size, themeFont, wrapToWidth)) return status;
  const short width = static_cast<short>(size.width), height = static_cast<short>(size.height);
  const short top = Place(box.top, box.bottom, height, verticalPlacement);
  // The rectangle keeps the full box width because DrawThemeTextBox applies the horizontal
  // justification itself; only the vertical place is worked out here.
  const Rect textRect{top, box.left, static_cast<short>(top + height), box.right};
  if (eraseFirst) {
    const short left = Place(box.left, box.right, width, horizontalJustification);
    const Rect erased{box.top, left, box.bottom, static_cast<short>(left + width)};
    EraseRect(&erased);
  }
  return DrawThemeTextBox(text.GetCFString(), themeFont, kThemeStateActive, wrapToWidth, &textRect,
                          horizontalJustification, context);
}

bool CTextUtilities::TruncateString(CString& text, unsigned short themeFont, short width, short truncation) {
  // The toolbox shortens the string in place, so it works on a copy and the caller's text stays
  // whole unless the result is used.
  CFMutableStringRef shortened = CFStringCreateMutableCopy(text.GetCFString());
  Boolean truncated = false;
  const OSStatus status = TruncateThemeText(shortened, themeFont, kThemeStateActive, width, truncation, &truncated);
  const bool replaced = status == noErr && truncated;
  if (replaced) {
    text.SetCFString(shortened, true);
  } else {
    // The text did not take the copy on this path, so it is still owned here.
    CFRelease(shortened);
  }
  return replaced;
}
