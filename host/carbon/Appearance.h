// The Appearance Manager's current theme, and its theme fonts: measuring,
// drawing and truncating text in them.
#pragma once

#include <cstdint>

#include "CFString.h"
#include "CGContext.h"
#include "Collections.h"
#include "QuickDraw.h"

// Theme collection tags.
enum : FourCharCode {
  kThemeHighlightColorTag = 0x68636F6C,  // 'hcol': the text highlight colour, an RGBColor
};

// Fills the collection with the current theme's items. paramErr for a null
// collection.
OSStatus GetTheme(Collection outCollection);

// The theme fonts, in our own faces: Liberation Sans at the sizes and
// weights of the Mac's (11 points for the small system font, 12 for views
// and applications, 10 for labels, 14 for menus; the emphasized,
// window-title and alert-header fonts bold), but the system font, and the
// push-button, window-title and alert-header fonts in its size, are the
// Font Manager's system font size, the size the Win32 emulation's stock
// fonts have too. The current
// port's font is the family, size and style of the current port's text
// state.
using ThemeFontID = std::uint16_t;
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
  kThemeCurrentPortFont = 200,
};
// Text is grey when inactive; active text drawn into the current port is in
// the port's foreground colour, into a context in the context's fill colour.
using ThemeDrawState = std::uint32_t;
enum : ThemeDrawState { kThemeStateInactive = 0, kThemeStateActive = 1, kThemeStatePressed = 2 };
// Horizontal justification: left (the default, and flush left), centred,
// right.
enum : std::int16_t { teFlushDefault = 0, teCenter = 1, teFlushRight = -1, teFlushLeft = -2 };
// Where truncated text loses its characters: at the end or in the middle.
using TruncCode = std::int16_t;
enum : TruncCode { truncEnd = 0, truncMiddle = 0x4000 };
enum : OSStatus { themeInvalidFontErr = -30571 };

// The size the text takes in the font: lines break at carriage returns and
// line feeds, and, with wrapToWidth, between words where a line would pass
// ioBounds->h pixels (a word longer than that breaks between characters).
// On return ioBounds holds the width of the widest line (h) and the height
// of all lines (v), whole pixels; *outBaseline (when given) the distance
// from the bottom to the last line's baseline, negative. paramErr for null
// text or bounds; themeInvalidFontErr for an unknown font (ioBounds 0 by 0).
OSStatus GetThemeTextDimensions(CFStringRef string, ThemeFontID font, ThemeDrawState state, Boolean wrapToWidth,
                                Point* ioBounds, std::int16_t* outBaseline);
// Draws the text in the font, broken into lines as above (wrapping at the
// box's width), each line placed by the justification, from the box's top,
// cut to the box. The box is in the coordinates of the context, which is
// flipped (y down) as a view's is; a null context draws into the current
// port (its local coordinates). Errors as above.
OSStatus DrawThemeTextBox(CFStringRef string, ThemeFontID font, ThemeDrawState state, Boolean wrapToWidth,
                          const Rect* inBoundingBox, std::int16_t just, CGContextRef context);
// Shortens the text to fit pixelWidthLimit pixels in the font, keeping as
// many characters as fit besides an ellipsis (U+2026) at the end or in the
// middle; text that fits stays as it is. *outTruncated tells which.
OSStatus TruncateThemeText(CFMutableStringRef string, ThemeFontID font, ThemeDrawState state,
                           std::int16_t pixelWidthLimit, TruncCode truncWhere, Boolean* outTruncated);
