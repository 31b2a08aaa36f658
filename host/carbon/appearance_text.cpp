// Text in the theme fonts: lines, measures, drawing and truncation, over
// the CoreGraphics text of the host (cairo, with fontconfig's fallbacks).
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "Appearance.h"
#include "PortFont.h"
#include "SystemFont.h"

namespace {

// Measures, draws and shortens strings in the font that a theme font ID selects. The public calls
// share their first steps: ThemeFontOf turns the ID into family, size and style, and a Measurer
// holds that font to supply the widths. Measuring and drawing both break the text through Lay, so
// equal text, font and width give the same lines. Drawing goes to the caller's context or, without
// one, to the current port through PortContext. Truncation replaces the caller's string with the
// longest shortened form that fits.
constexpr const char* kThemeFamily = "Liberation Sans";
constexpr char16_t kEllipsis = u'\u2026';

// Font IDs with a fixed size leave family and italic at their defaults; only the port's font sets
// all four fields.
struct ThemeFont {
  double size;
  bool bold;
  std::string family = kThemeFamily;
  bool italic = false;
};

// The current port's font: its family, size and style as its text state
// gives them.
ThemeFont CurrentPortFont() {
  const fonthost::PortFontFace face = fonthost::CurrentPortFontFace();
  // Here `bold` and `italic` are the bits of the style mask, not the fields of ThemeFont.
  return ThemeFont{face.size, (face.style & bold) != 0, face.family, (face.style & italic) != 0};
}

// An unlisted ID gives no font, which the callers report as themeInvalidFontErr. For
// kThemeCurrentPortFont the answer depends on the port that is current at the call.
std::optional<ThemeFont> ThemeFontOf(ThemeFontID id) {
  switch (id) {
    case kThemeSystemFont: case kThemePushButtonFont: return ThemeFont{fonthost::kSystemFontSize, false};
    case kThemeEmphasizedSystemFont: case kThemeWindowTitleFont: case kThemeAlertHeaderFont:
      return ThemeFont{fonthost::kSystemFontSize, true};
    case kThemeSmallSystemFont: case kThemeUtilityWindowTitleFont: return ThemeFont{11, false};
    case kThemeSmallEmphasizedSystemFont: return ThemeFont{11, true};
    case kThemeViewsFont: case kThemeApplicationFont: return ThemeFont{12, false};
    case kThemeCurrentPortFont: return CurrentPortFont();
    case kThemeLabelFont: return ThemeFont{10, false};
    case kThemeMenuTitleFont: case kThemeMenuItemFont: case kThemeMenuItemMarkFont: case kThemeMenuItemCmdKeyFont:
      return ThemeFont{14, false};
    default: return std::nullopt;
  }
}

// Both the measuring and the drawing context are set up here, so that the widths belong to the
// glyphs drawn.
void Select(CGContextRef context, const ThemeFont& font) {
  HostSelectFont(context, font.family.c_str(), font.size, font.bold, font.italic);
}

// A context for measuring only, in the font.
class Measurer {
 public:
  // Text needs a context to be measured in, but nothing is drawn there, so a single 4-byte pixel
  // is enough.
  explicit Measurer(const ThemeFont& font)
      : context_(CGBitmapContextCreate(&pixel_, 1, 1, 8, 4, nullptr, kCGImageAlphaNoneSkipFirst | kCGBitmapByteOrder32Host)) {
    Select(context_, font);
  }
  ~Measurer() { CGContextRelease(context_); }
  // A copy would release the same context twice and leave it pointing at another object's pixel.
  Measurer(const Measurer&) = delete;
  Measurer& operator=(const Measurer&) = delete;

  double Width(const std::u16string& units) const {
    const std::string utf8 = Utf8(units);
    return HostTextWidth(context_, utf8.data(), utf8.size());
  }
  HostFontMetrics Metrics() const { return HostGetFontMetrics(context_); }

  static std::string Utf8(const std::u16string& units) {
    CFStringRef string = CFStringCreateWithCharacters(reinterpret_cast<const UniChar*>(units.data()),
                                                      static_cast<CFIndex>(units.size()));
    CFIndex size = 0;
    const CFRange all{0, static_cast<CFIndex>(units.size())};
    // The first call has no buffer and only yields the size; the second fills a string of exactly
    // that size.
    CFStringGetBytes(string, all, kCFStringEncodingUTF8, '?', false, nullptr, 0, &size);
    std::string utf8(static_cast<size_t>(size), '\0');
    CFStringGetBytes(string, all, kCFStringEncodingUTF8, '?', false, reinterpret_cast<UInt8*>(utf8.data()), size, nullptr);
    CFRelease(string);
    return utf8;
  }

 private:
  // Declared before the context, so it is initialised before the constructor passes its address
  // on, and it lives as long as the context does.
  std::uint32_t pixel_ = 0;
  CGContextRef context_;
};

std::u16string UnitsOf(CFStringRef string) {
  std::u16string units(static_cast<size_t>(CFStringGetLength(string)), u'\0');
  if (!units.empty()) {
    CFStringGetCharacters(string, CFRange{0, static_cast<CFIndex>(units.size())}, reinterpret_cast<UniChar*>(units.data()));
  }
  return units;
}

// Breaks one paragraph (no line breaks in it) into lines of at most
// `width` pixels, between words where it can.
void WrapParagraph(const Measurer& measurer, const std::u16string& paragraph, double width,
                   std::vector<std::u16string>& lines) {
  std::u16string line;
  size_t at = 0;
  while (at < paragraph.size()) {
    const size_t space = paragraph.find(u' ', at);
    // A word takes the one space after it along, so joining words restores the text: "a  b" is
    // split into "a ", " " and "b".
    const size_t end = space == std::u16string::npos ? paragraph.size() : space + 1;
    const std::u16string word = paragraph.substr(at, end - at);
    at = end;
    // Spaces at the end do not count towards the width, so a word that fits is not moved down
    // because of the space behind it.
    std::u16string trimmed = line + word;
    while (!trimmed.empty() && trimmed.back() == u' ') trimmed.pop_back();
    if (measurer.Width(trimmed) <= width) {
      line += word;
      continue;
    }
    // The word does not fit behind what is already there: that line is finished without its
    // trailing spaces, and the word starts a new one.
    if (!line.empty()) {
      while (!line.empty() && line.back() == u' ') line.pop_back();
      lines.push_back(line);
      line.clear();
    }
    // The word alone: broken between characters where it is too wide.
    for (const char16_t c : word) {
      // A break needs a line that is not empty, so each line gets at least one character even when
      // the width is smaller than that. The word's last piece stays in `line`, and the next word
      // may join it.
      if (!line.empty() && c != u' ' && measurer.Width(line + c) > width) {
        lines.push_back(line);
        line.clear();
      }
      line += c;
    }
  }
  while (!line.empty() && line.back() == u' ') line.pop_back();
  // Added even when empty, so that a blank paragraph still takes up one line.
  lines.push_back(line);
}

// The lines of the text: at every line break, and wrapped when asked.
std::vector<std::u16string> LinesOf(const Measurer& measurer, const std::u16string& text, bool wrap, double width) {
  std::vector<std::u16string> lines;
  size_t start = 0;
  for (;;) {
    size_t end = text.find_first_of(u"\r\n", start);
    const std::u16string paragraph = text.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
    // A width of zero or less cannot be wrapped to, so the paragraph stays whole.
    if (wrap && width > 0) {
      WrapParagraph(measurer, paragraph, width, lines);
    } else {
      lines.push_back(paragraph);
    }
    if (end == std::u16string::npos) break;
    // A carriage return and line feed together are one break: "a\r\nb" gives two lines, not three.
    // A break at the very end gives a last empty line.
    if (text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n') ++end;
    start = end + 1;
  }
  return lines;
}

struct TextBlock {
  std::vector<std::u16string> lines;
  HostFontMetrics metrics;
  // The widest line, not yet rounded.
  double width = 0;

  // Rounded up once for the whole block: four lines of 13.2 make 52.8, so 53, where rounding each
  // line would give 56.
  int Height() const { return static_cast<int>(std::ceil(metrics.lineHeight * static_cast<double>(lines.size()))); }
};

TextBlock Lay(const Measurer& measurer, const std::u16string& text, bool wrap, double width) {
  TextBlock block{LinesOf(measurer, text, wrap, width), measurer.Metrics()};
  for (const std::u16string& line : block.lines) block.width = std::max(block.width, measurer.Width(line));
  return block;
}

// The current port as a flipped context in its local coordinates.
CGContextRef PortContext(CGrafPtr port) {
  CGContextRef context = nullptr;
  // On success the caller has to end the context with QDEndCGContext.
  if (QDBeginCGContext(port, &context) != noErr) return nullptr;
  Rect pixels{};
  GetPixBounds(GetPortPixMap(port), &pixels);
  // Moves the origin to the top edge, turns y to grow downwards, then shifts by the pixel map's
  // bounds. With top -20 and bottom 80, local y -20 becomes 0, is flipped to 0 and lands at 100,
  // the upper edge of the context.
  CGContextTranslateCTM(context, 0, pixels.bottom - pixels.top);
  CGContextScaleCTM(context, 1, -1);
  CGContextTranslateCTM(context, -pixels.left, -pixels.top);
  return context;
}

// Inactive text is grey; active text takes the port's foreground colour
// when drawn into the port, and the context's fill colour otherwise.
void SetTextColour(CGContextRef context, ThemeDrawState state, bool intoPort) {
  if (state == kThemeStateInactive) {
    CGContextSetRGBFillColor(context, 0.5, 0.5, 0.5, 1);
  } else if (intoPort) {
    RGBColor colour{};
    GetForeColor(&colour);
    CGContextSetRGBFillColor(context, colour.red / 65535.0, colour.green / 65535.0, colour.blue / 65535.0, 1);
  }
}

void DrawLines(CGContextRef context, const TextBlock& block, const Measurer& measurer, const Rect& box,
               std::int16_t just) {
  CGContextSaveGState(context);
  // Lines that do not fit the box are cut off here; the saved state takes the clip away again at
  // the end.
  CGContextClipToRect(context, CGRectMake(box.left, box.top, box.right - box.left, box.bottom - box.top));
  // The first baseline lies one ascent below the box's top, and later ones have larger y, so the
  // context must have y growing downwards.
  double baseline = box.top + block.metrics.ascent;
  const int boxWidth = box.right - box.left;
  for (const std::u16string& line : block.lines) {
    // Whole pixels, the halves truncated, as the measured rectangles are.
    const int lineWidth = static_cast<int>(std::ceil(measurer.Width(line)));
    // Both halves are cut separately: a box at 10 of width 101 and a line of 41 give 10 + 50 - 20
    // = 40.
    const int x = just == teCenter       ? box.left + boxWidth / 2 - lineWidth / 2
                  : just == teFlushRight ? box.right - lineWidth
                                         : box.left;
    const std::string utf8 = Measurer::Utf8(line);
    // Only the drawn position is rounded; `baseline` itself keeps its fraction, so rounding errors
    // do not add up over many lines.
    CGContextShowTextAtPoint(context, x, std::round(baseline), utf8.data(), utf8.size());
    baseline += block.metrics.lineHeight;
  }
  CGContextRestoreGState(context);
}

}  // namespace

OSStatus GetThemeTextDimensions(CFStringRef string, ThemeFontID font, ThemeDrawState, Boolean wrapToWidth,
                                Point* ioBounds, std::int16_t* outBaseline) {
  if (string == nullptr || ioBounds == nullptr) return paramErr;
  const std::optional<ThemeFont> themeFont = ThemeFontOf(font);
  if (!themeFont) {
    *ioBounds = Point{0, 0};
    return themeInvalidFontErr;
  }
  const Measurer measurer(*themeFont);
  // On entry `h` is the width to wrap to; the measured size replaces it only after the layout has
  // used it.
  const TextBlock block = Lay(measurer, UnitsOf(string), wrapToWidth, ioBounds->h);
  // Rounded up so that the text fits, and held to the largest value a 16-bit coordinate can take.
  ioBounds->h = static_cast<std::int16_t>(std::min(32767.0, std::ceil(block.width)));
  ioBounds->v = static_cast<std::int16_t>(std::min(32767, block.Height()));
  // Negative, as it is counted upwards from the bottom of the text: a descent of 3.2 gives -4.
  if (outBaseline != nullptr) *outBaseline = static_cast<std::int16_t>(-std::ceil(block.metrics.descent));
  return noErr;
}

OSStatus DrawThemeTextBox(CFStringRef string, ThemeFontID font, ThemeDrawState state, Boolean wrapToWidth,
                          const Rect* inBoundingBox, std::int16_t just, CGContextRef context) {
  if (string == nullptr || inBoundingBox == nullptr) return paramErr;
  const std::optional<ThemeFont> themeFont = ThemeFontOf(font);
  if (!themeFont) return themeInvalidFontErr;
  const Measurer measurer(*themeFont);
  const TextBlock block = Lay(measurer, UnitsOf(string), wrapToWidth, inBoundingBox->right - inBoundingBox->left);
  // Stays null when the caller supplies a context. That later decides where the colour comes from
  // and how the context is ended.
  CGrafPtr port = nullptr;
  if (context == nullptr) {
    GetPort(&port);
    context = PortContext(port);
    if (context == nullptr) return paramErr;
  } else {
    // Balances the release at the end, so the caller's own reference is left as it was.
    CGContextRetain(context);
  }
  CGContextSaveGState(context);
  Select(context, *themeFont);
  SetTextColour(context, state, port != nullptr);
  DrawLines(context, block, measurer, *inBoundingBox, just);
  CGContextRestoreGState(context);
  CGContextFlush(context);
  if (port != nullptr) {
    QDEndCGContext(port, &context);
  } else {
    CGContextRelease(context);
  }
  return noErr;
}

OSStatus TruncateThemeText(CFMutableStringRef string, ThemeFontID font, ThemeDrawState, std::int16_t pixelWidthLimit,
                           TruncCode truncWhere, Boolean* outTruncated) {
  if (string == nullptr) return paramErr;
  const std::optional<ThemeFont> themeFont = ThemeFontOf(font);
  if (!themeFont) return themeInvalidFontErr;
  const Measurer measurer(*themeFont);
  const std::u16string text = UnitsOf(string);
  if (outTruncated != nullptr) *outTruncated = false;
  if (text.empty() || measurer.Width(text) <= pixelWidthLimit) return noErr;
  // The text keeping `kept` characters: the first half before the
  // ellipsis and the rest after it in the middle, all before it at the end.
  const auto shortened = [&](size_t kept) {
    // For "abcdefgh" with 5 kept, the middle form has 3 before and 2 after, "abc…gh"; the other
    // form is "abcde…". Each value but truncMiddle cuts at the end.
    const size_t before = truncWhere == truncMiddle ? (kept + 1) / 2 : kept;
    return text.substr(0, before) + kEllipsis + text.substr(text.size() - (kept - before));
  };
  // The whole text is already known to be too wide, so at most all but one character can stay.
  size_t low = 0, high = text.size() - 1;  // the widest that fits keeps `low`
  while (low < high) {
    // Rounded up so that each pass shrinks the range: with low 3 and high 4, rounding down would
    // try 3 again and never end.
    const size_t kept = (low + high + 1) / 2;
    if (measurer.Width(shortened(kept)) <= pixelWidthLimit) {
      low = kept;
    } else {
      high = kept - 1;
    }
  }
  // Keeping nothing leaves the ellipsis alone; if even that is too wide, the string becomes empty.
  const std::u16string result =
      measurer.Width(shortened(low)) <= pixelWidthLimit ? shortened(low) : std::u16string();
  CFStringRef replacement = CFStringCreateWithCharacters(reinterpret_cast<const UniChar*>(result.data()),
                                                         static_cast<CFIndex>(result.size()));
  CFStringReplaceAll(string, replacement);
  CFRelease(replacement);
  if (outTruncated != nullptr) *outTruncated = true;
  return noErr;
}
