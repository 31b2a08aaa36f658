// Drawing and measuring text through a device context: the text is laid
// out by the theme text in the current port's font, which the selected
// font has been made first. A printer DC draws its text into the page's
// PDF context, where it stays text.
#include <algorithm>
#include <cmath>
#include <optional>

#include "CHDeviceContext.h"
#include "CHFont.h"
#include "CTextUtilities.h"
#include "StScratchPort.h"
#include "WinDeviceContexts.h"
#include "WinText.h"

namespace {

// The theme font that stands for the current port's font.
constexpr unsigned short kCurrentPortFont = 200;
constexpr short kTruncateAtEnd = 0;
constexpr short kTruncateInMiddle = 0x4000;
constexpr unsigned long kEllipsisFlags = DT_PATH_ELLIPSIS | DT_END_ELLIPSIS | DT_WORD_ELLIPSIS;

short Clamp16(double value) {
  return static_cast<short>(std::clamp(std::trunc(value), -32768.0, 32767.0));
}

// The rectangle in 16-bit QuickDraw coordinates: its sides truncated, the
// right and bottom ones from the truncated width and height.
Rect QuickDrawBox(const CGRect& box) {
  const short left = Clamp16(box.origin.x), top = Clamp16(box.origin.y);
  return Rect{top, left, Clamp16(top + std::trunc(box.size.height)), Clamp16(left + std::trunc(box.size.width))};
}

struct Placement {
  short horizontal = 0;
  short vertical = 0;
  bool wrap = false;
};

Placement PlacementOf(unsigned long format) {
  if (format & kEllipsisFlags) return Placement{};
  Placement placement;
  placement.horizontal = (format & DT_RIGHT) ? -1 : (format & DT_CENTER) ? 1 : 0;
  placement.vertical = (format & DT_BOTTOM) ? -1 : (format & DT_VCENTER) ? 1 : 0;
  placement.wrap = !(format & DT_SINGLELINE);
  return placement;
}

// The one-line width of the text in the current port's font; 0 on failure.
double OneLineWidth(const CString& text) {
  CGSize size{0, 0};
  if (CTextUtilities::GetThemeTextDimensions(text, size, kCurrentPortFont, false) != 0) return 0;
  return size.width;
}

// How many units of the text's start fit in the width on one line.
unsigned long CountFitting(const CString& text, double width) {
  unsigned long low = 0, high = text.GetLength();
  while (low < high) {
    const unsigned long count = (low + high + 1) / 2;
    if (OneLineWidth(text.Left(count)) <= width) {
      low = count;
    } else {
      high = count - 1;
    }
  }
  return low;
}

}  // namespace

namespace {

// Draws the text in the box as the format places it, in the font selected
// into the current port: into the port, or into the context when one is
// given.
void DrawTextInBox(const CHFont& font, const CString& text, Rect box, unsigned long format, CGContextRef context,
                   bool eraseFirst) {
  // The font is the port's before the text is shortened to the box, so that
  // it is shortened in the font it is drawn in.
  font.Select();
  CString shown = text;
  if (format & kEllipsisFlags) {
    CTextUtilities::TruncateString(shown, kCurrentPortFont, static_cast<short>(box.right - box.left),
                                   (format & DT_END_ELLIPSIS) ? kTruncateAtEnd : kTruncateInMiddle);
  }
  if ((format & DT_SINGLELINE) && (format & DT_VCENTER)) {
    TEXTMETRICW metrics{};
    font.GetMetrics(metrics);
    box.top = static_cast<short>(box.top + metrics.tmDescent / 2);
    box.bottom = static_cast<short>(box.bottom + metrics.tmDescent / 2);
  }
  const Placement placement = PlacementOf(format);
  CTextUtilities::DrawTextBox(shown, kCurrentPortFont, box, placement.horizontal, placement.vertical, placement.wrap,
                              context, eraseFirst);
}

}  // namespace

void CHDeviceContext::DrawString(const CString& text, const CGRect& rect, unsigned long format) {
  if (!CanDraw() || text.IsEmpty()) return;
  const CHFont* font = Current().font;
  if (mPrinter) {
    if (font != nullptr) DrawStringOnPage(*font, text, rect, format);
    return;
  }
  CGPoint offset{};
  BeginDrawing(offset, Current().textColour, Current().backgroundColour, true);
  if (font != nullptr) {
    DrawTextInBox(*font, text, QuickDrawBox(CGRect{{rect.origin.x + offset.x, rect.origin.y + offset.y}, rect.size}),
                  format, nullptr, Current().backgroundMode == OPAQUE);
  }
  EndDrawing();
}

// A printed page gets the text as text: it is laid out in a scratch port
// holding the font and drawn into the page's PDF context in the page's
// dots. The paper shows through around the glyphs, whatever the background
// mode.
void CHDeviceContext::DrawStringOnPage(const CHFont& font, const CString& text, const CGRect& rect,
                                       unsigned long format) {
  const CGContextRef page = BeginPageContext();
  if (page == nullptr) return;
  const StScratchPort port;
  if (port.IsReady()) {
    const COLORREF colour = Current().textColour;
    // Colour words carry red in bits 16-23, as on the screen.
    CGContextSetRGBFillColor(page, ((colour >> 16) & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0,
                             (colour & 0xFF) / 255.0, 1);
    DrawTextInBox(font, text,
                  QuickDrawBox(CGRect{{rect.origin.x - mWindowOrigin.x, rect.origin.y - mWindowOrigin.y}, rect.size}),
                  format, page, false);
  }
  CGContextRestoreGState(page);
}

void CHDeviceContext::MeasureString(const CString& text, bool wrap, CGSize& size, unsigned long* fitCount) {
  if (fitCount != nullptr) *fitCount = 0;
  if (text.IsEmpty()) {
    size = CGSize{0, 0};
    return;
  }
  // A printer's text is measured in a scratch port: its page's port is
  // made only for what is drawn as pixels.
  std::optional<StScratchPort> scratch;
  CGPoint offset{};
  if (mPrinter) {
    scratch.emplace();
  } else {
    BeginDrawing(offset, Current().textColour, Current().backgroundColour, true);
  }
  const CHFont* font = Current().font;
  if (font == nullptr) {
    size = CGSize{0, 0};
  } else {
    font->Select();
    if (fitCount != nullptr) *fitCount = CountFitting(text, Clamp16(size.width));
    CGSize measured{wrap ? size.width : 0, size.height};
    if (CTextUtilities::GetThemeTextDimensions(text, measured, kCurrentPortFont, wrap) != 0) {
      size = CGSize{0, 0};
    } else {
      size = CGSize{static_cast<CGFloat>(Clamp16(measured.width)), static_cast<CGFloat>(Clamp16(measured.height))};
    }
  }
  if (!mPrinter) EndDrawing();
}
