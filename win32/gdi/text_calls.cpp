// The Win32 text calls, over the device contexts' DrawString and
// MeasureString.
#include <algorithm>
#include <cmath>
#include <vector>

#include "CHDeviceContext.h"
#include "CHFont.h"
#include "CTextUtilities.h"
#include "WinText.h"

namespace {

// The box a tab-separated segment is drawn in reaches far to the right and
// down.
constexpr CGFloat kSegmentBoxSide = 20000;
// Used when the caller gives no tab stops. It is counted in average character widths of the
// context's font.
constexpr int kDefaultTabCharacters = 8;

// A count of zero or less gives an empty string, so the text pointer is not read then. A count of
// -1 therefore does not mean zero-terminated here; DrawTextExA deals with that itself.
CString NarrowText(LPCSTR text, int count) { return count > 0 ? CString(text, count) : CString(); }

CString WideText(LPCWSTR text, int count) { return count > 0 ? CString(text, count) : CString(); }

// The text's one-line size, truncated to whole pixels.
SIZE ExtentOf(CHDeviceContext* context, const CString& text) {
  // Without a context the extent is zero, which lets callers pass on a handle lookup unchecked.
  if (context == nullptr) return SIZE{0, 0};
  CGSize size{0, 0};
  context->MeasureString(text, false, size, nullptr);
  // The fraction is cut off, not rounded: a width of 12.9 becomes 12.
  return SIZE{static_cast<int32_t>(size.width), static_cast<int32_t>(size.height)};
}

// Where the next segment starts after one that ended at `end`.
class TabStops {
 public:
  // As in Win32, a single stop is not a list but the distance between evenly spaced stops. Two or
  // more form a list, and none at all means the default spacing. The context must not be null, as
  // the default case asks it for its font.
  TabStops(CHDeviceContext* context, int count, const int* stops, int origin) : mOrigin(origin) {
    if (count > 1 && stops != nullptr) {
      mStops.assign(stops, stops + count);
    } else if (count == 1 && stops != nullptr) {
      mFixedWidth = stops[0];
    } else {
      TEXTMETRICW metrics{};
      if (const CHFont* font = context->GetFont()) font->GetMetrics(metrics);
      // Without a font the metrics stay zero, and so does the width. NextAfter then returns the
      // end itself, and segments follow each other without a gap.
      mFixedWidth = kDefaultTabCharacters * metrics.tmAveCharWidth;
    }
  }

  // A list of stops (distances from the origin): the first one still
  // unused beyond the end, using up those before it; once none is left, the
  // end itself. A fixed width: the
  // next multiple of the width from the origin beyond the end.
  int NextAfter(int end) {
    // With origin 10 and stops 40, 80 and 120, an end at 55 passes over 10 + 40 = 50 and gives 90.
    // The index then stands at the third stop, so the next call can give 130 at the earliest.
    if (!mStops.empty()) {
      while (mNextStop < mStops.size() && mOrigin + mStops[mNextStop] <= end) ++mNextStop;
      return mNextStop < mStops.size() ? mOrigin + mStops[mNextStop++] : end;
    }
    // A width of zero would divide by zero below, and a negative one would lead backwards.
    if (mFixedWidth <= 0) return end;
    // The wider type keeps the difference from overflowing when the end and the origin lie far
    // apart.
    const long long fromOrigin = static_cast<long long>(end) - mOrigin;
    // Division rounds towards zero, so ends left of the origin need their own form to round down.
    // With width 64 and origin 0, an end of 130 gives 2 and the next stop is 192. With origin 100
    // and an end of 30, -70 gives -2 and the stop is 100 - 64 = 36, still beyond the end.
    const long long whole = fromOrigin >= 0 ? fromOrigin / mFixedWidth : -((-fromOrigin + mFixedWidth - 1) / mFixedWidth);
    return static_cast<int>(mOrigin + (whole + 1) * mFixedWidth);
  }

 private:
  int mOrigin;
  int mFixedWidth = 0;
  std::vector<int> mStops;
  // This only moves forward, so an object serves one pass over one string.
  size_t mNextStop = 0;
};

}  // namespace

int Wyndle::TextOutAW(HDC dc, int x, int y, const CString& text) {
  CHDeviceContext* context = CHDeviceContext::FromHandle(dc);
  if (context == nullptr) return 1;
  const SIZE extent = ExtentOf(context, text);
  const UINT align = context->GetTextAlignMode();
  // In this mode the text starts at the context's pen and the caller's x and y are ignored.
  if (align & TA_UPDATECP) {
    const POINT pen = context->GetPenPosition();
    x = pen.x;
    y = pen.y;
  }
  CGRect box{{static_cast<CGFloat>(x), static_cast<CGFloat>(y)},
             {static_cast<CGFloat>(extent.cx), static_cast<CGFloat>(extent.cy)}};
  // The TA_CENTER value contains the TA_RIGHT bit. It must be compared as a whole and tested
  // first, or centred text would be taken for right-aligned.
  if ((align & TA_CENTER) == TA_CENTER) {
    box.origin.x = x - extent.cx / 2;
  } else if (align & TA_RIGHT) {
    box.origin.x = x - extent.cx;
  }
  // The same holds for TA_BASELINE, which contains the TA_BOTTOM bit.
  if ((align & TA_BASELINE) == TA_BASELINE) {
    TEXTMETRICW metrics{};
    if (const CHFont* font = context->GetFont()) font->GetMetrics(metrics);
    // The box begins at the top of the line, so it is raised by the ascent to bring the baseline
    // to y.
    box.origin.y = y - metrics.tmAscent;
  } else if (align & TA_BOTTOM) {
    box.origin.y = y - extent.cy;
  }
  context->DrawString(text, box, DT_SINGLELINE);
  // Only left-aligned text moves the pen along: from x 10 with a width of 35 it goes to 45.
  // Centred text carries the TA_RIGHT bit, so it leaves x alone too.
  if (align & TA_UPDATECP) context->SetPenPosition(POINT{(align & TA_RIGHT) ? x : x + extent.cx, y});
  return 1;
}

BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int count) {
  return Wyndle::TextOutAW(dc, x, y, NarrowText(text, count));
}

int DrawTextExA(HDC dc, LPSTR text, int count, RECT* rect, UINT format, DRAWTEXTPARAMS*) {
  CHDeviceContext* context = CHDeviceContext::FromHandle(dc);
  if (context == nullptr || rect == nullptr) return 0;
  // Here -1 means that the text ends at its terminating zero.
  const CString string = count == -1 ? CString(text) : NarrowText(text, count);
  // With DT_CALCRECT nothing is drawn. The size goes in as the rectangle's own and comes back as
  // the measured one, with several lines allowed unless DT_SINGLELINE is set.
  if (format & DT_CALCRECT) {
    CGSize size{static_cast<CGFloat>(rect->right - rect->left), static_cast<CGFloat>(rect->bottom - rect->top)};
    context->MeasureString(string, !(format & DT_SINGLELINE), size, nullptr);
    // The top left corner stays, and only right and bottom move to fit the text.
    rect->right = rect->left + static_cast<int32_t>(size.width);
    rect->bottom = rect->top + static_cast<int32_t>(size.height);
    return static_cast<int>(size.height);
  }
  const CGRect box{{static_cast<CGFloat>(rect->left), static_cast<CGFloat>(rect->top)},
                   {static_cast<CGFloat>(rect->right - rect->left), static_cast<CGFloat>(rect->bottom - rect->top)}};
  context->DrawString(string, box, format);
  return 0;
}

int DrawTextA(HDC dc, LPCSTR text, int count, RECT* rect, UINT format) {
  // The cast does no harm, as DrawTextExA only copies the text into a string and does not write to
  // it.
  return DrawTextExA(dc, const_cast<LPSTR>(text), count, rect, format, nullptr);
}

namespace {

// Lays the segments between tabs out from (x, y), drawing them when asked,
// and gives the width and height of the whole.
SIZE LayOutTabbedText(CHDeviceContext* context, int x, int y, const CString& string, int tabCount,
                      const int* tabStops, int tabOrigin, bool draw) {
  // A fresh object for each layout, since a list of stops is used up along the way.
  TabStops stops(context, tabCount, tabStops, tabOrigin);
  int left = x;
  for (const CString& segment : CTextUtilities::SplitString(string, CString("\t"))) {
    // Measuring and drawing share this one loop, so a measured layout cannot drift from the drawn
    // one.
    if (draw) {
      context->DrawString(segment, CGRect{{static_cast<CGFloat>(left), static_cast<CGFloat>(y)},
                                          {kSegmentBoxSide, kSegmentBoxSide}},
                          0);
    }
    // A segment starting at 0 and 50 wide, with tabs every 64, puts the next one at 64.
    left = stops.NextAfter(left + ExtentOf(context, segment).cx);
  }
  // The height is that of the whole string measured as one line, not a sum over the segments.
  return SIZE{left - x, ExtentOf(context, string).cy};
}

// The low half is masked, so a negative or too large value cannot spill into the high half. The
// high half simply loses what does not fit into 16 bits.
uint32_t PackWords(int low, int high) {
  return (static_cast<uint32_t>(high) << 16) | (static_cast<uint32_t>(low) & 0xFFFF);
}

}  // namespace

LONG TabbedTextOutW(HDC dc, int x, int y, LPCWSTR text, int count, int tabCount, const int* tabStops, int tabOrigin) {
  CHDeviceContext* context = CHDeviceContext::FromHandle(dc);
  if (context == nullptr) return 0;
  const SIZE size = LayOutTabbedText(context, x, y, WideText(text, count), tabCount, tabStops, tabOrigin, true);
  return static_cast<LONG>(PackWords(size.cy, size.cx));
}

LONG TabbedTextOutA(HDC dc, int x, int y, LPCSTR text, int count, int tabCount, const int* tabStops, int tabOrigin) {
  const CString string = NarrowText(text, count);
  // One unit more than the text for the terminating zero. It also keeps the buffer from being
  // empty when there is no text.
  std::vector<WCHAR> units(string.GetLength() + 1);
  string.GetWideInBuffer(units.data(), static_cast<unsigned long>(units.size()));
  // The string's own length is passed, not the caller's count, so a count below zero arrives as 0.
  return TabbedTextOutW(dc, x, y, units.data(), static_cast<int>(string.GetLength()), tabCount, tabStops, tabOrigin);
}

DWORD GetTabbedTextExtentA(HDC dc, LPCSTR text, int count, int tabCount, const INT* tabStops) {
  CHDeviceContext* context = CHDeviceContext::FromHandle(dc);
  if (context == nullptr) return 0;
  // A size beyond a word's reach answers the largest a word holds.
  const SIZE size = LayOutTabbedText(context, 0, 0, NarrowText(text, count), tabCount, tabStops, 0, false);
  // The width goes into the low word and the height into the high one: 300 by 20 gives 20 * 65536
  // + 300 = 1311020. A width of 70000 is answered as 65535.
  return PackWords(std::clamp(size.cx, 0, 0xFFFF), std::clamp(size.cy, 0, 0xFFFF));
}

BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, SIZE* size) {
  // The extent has to be measured with the context's own font, so an unknown context gives 0 by 0,
  // and the call still answers 1.
  if (size == nullptr) return 0;
  *size = ExtentOf(CHDeviceContext::FromHandle(dc), WideText(text, count));
  return 1;
}

BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int count, SIZE* size) {
  if (size == nullptr) return 0;
  *size = ExtentOf(CHDeviceContext::FromHandle(dc), NarrowText(text, count));
  return 1;
}

BOOL GetTextExtentExPointA(HDC dc, LPCSTR text, int count, int maxExtent, int* fit, int*, SIZE* size) {
  if (size == nullptr) return 0;
  *size = SIZE{0, 0};
  // Both results are cleared before the context is looked up, so they hold defined values on the
  // early return too.
  if (fit != nullptr) *fit = 0;
  CHDeviceContext* context = CHDeviceContext::FromHandle(dc);
  if (context == nullptr) return 1;
  const CString string = NarrowText(text, count);
  unsigned long fitting = 0;
  // The width goes in as the limit for the fit and comes back as the measured width.
  CGSize measured{static_cast<CGFloat>(maxExtent), 0};
  // The number of fitting characters is asked for only when the caller wants it. With a null
  // pointer the text is just measured.
  context->MeasureString(string, false, measured, fit != nullptr ? &fitting : nullptr);
  *size = SIZE{static_cast<int32_t>(measured.width), static_cast<int32_t>(measured.height)};
  if (fit != nullptr) *fit = static_cast<int>(fitting);
  return 1;
}

BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics) {
  const CHDeviceContext* context = CHDeviceContext::FromHandle(dc);
  // The font is asked for only once the context is known to exist. The metrics stay untouched on
  // failure.
  if (context == nullptr || metrics == nullptr || context->GetFont() == nullptr) return FALSE;
  context->GetFont()->GetMetrics(*metrics);
  return TRUE;
}

BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* metrics) {
  // The wide call does the work and the checks, and its record is then copied field by field. The
  // four character fields keep only their low byte, so a last character of 0xFFFD becomes 0xFD.
  TEXTMETRICW wide{};
  if (metrics == nullptr || !GetTextMetricsW(dc, &wide)) return FALSE;
  *metrics = TEXTMETRICA{wide.tmHeight,           wide.tmAscent,           wide.tmDescent,
                         wide.tmInternalLeading,  wide.tmExternalLeading,  wide.tmAveCharWidth,
                         wide.tmMaxCharWidth,     wide.tmWeight,           wide.tmOverhang,
                         wide.tmDigitizedAspectX, wide.tmDigitizedAspectY, static_cast<BYTE>(wide.tmFirstChar),
                         static_cast<BYTE>(wide.tmLastChar), static_cast<BYTE>(wide.tmDefaultChar),
                         static_cast<BYTE>(wide.tmBreakChar), wide.tmItalic, wide.tmUnderlined,
                         wide.tmStruckOut,        wide.tmPitchAndFamily,   wide.tmCharSet};
  return TRUE;
}
