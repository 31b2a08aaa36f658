// The menu bar along the top of the screen.
#include "MenuBar.h"
#include "Controls.h"
#include "Menus.h"
#include "window_system_internal.h"

namespace {

// Only marks the strip as damaged. SetMenuBarHighlight follows it with UpdateNow so that the
// change shows at once.
void MenuBarChanged() {
  const Rect bounds = wshost::ScreenBounds();
  wshost::DamageGlobal(
      Rect{bounds.top, bounds.left, static_cast<int16_t>(bounds.top + wshost::kMenuBarHeight), bounds.right});
}

// DrawMenuBar reaches the screen through the Menu Manager's hook.
const bool kHooked = (carbonhost::SetMenuBarChangedProc(&MenuBarChanged), true);

// Gives an empty string when the menu's title can't be copied. The copied CFString is owned here,
// hence the release.
std::string TitleOf(MenuRef menu) {
  CFStringRef title = nullptr;
  if (CopyMenuTitleAsCFString(menu, &title) != noErr) return {};
  std::string text = wshost::Utf8Of(title);
  CFRelease(title);
  return text;
}

constexpr float kFirstTitleLeft = 14;
// Half the gap on either side counts as part of a title, so neighbouring spans meet. A first title
// 40 wide starts at 14 and spans 4 to 64; the next starts at 74 and its span begins at 64.
constexpr float kTitleGap = 20;
constexpr float kTitleFontSize = 14;
// Compared by identity while drawing; null when no title is pressed.
MenuRef gHighlighted = nullptr;

float TitleWidth(CGContextRef context, const std::string& title) {
  return HostTextWidth(context, title.data(), title.size());
}

// Runs `each(menu, title, left, width)` for the titles of the bar, left to
// right, measured in the bar's font.
template <typename Each>
void ForEachTitle(CGContextRef context, Each each) {
  float left = kFirstTitleLeft;
  for (MenuRef menu : carbonhost::MenuBarMenus()) {
    const std::string title = TitleOf(menu);
    const float width = TitleWidth(context, title);
    each(menu, title, left, width);
    left += width + kTitleGap;
  }
}

}  // namespace

// Holds one span per menu, in bar order and even for an empty title, because TrackMenuBar pairs
// spans with menus by index.
std::vector<std::pair<int, int>> wshost::MenuBarTitleSpans() {
  // Static because the measuring context below keeps drawing into this pixel's memory across
  // calls.
  static std::uint32_t pixel = 0;
  static CGContextRef measure = [] {
    CGContextRef context = CGBitmapContextCreate(&pixel, 1, 1, 8, 4, nullptr,
                                                 kCGImageAlphaNoneSkipFirst | kCGBitmapByteOrder32Host);
    // Must match the font and size DrawMenuBar selects, or presses would miss the drawn titles.
    CGContextSelectFont(context, wshost::kInterfaceFontName, kTitleFontSize, kCGEncodingMacRoman);
    return context;
  }();
  std::vector<std::pair<int, int>> spans;
  // ForEachTitle counts from the bar's left edge, while the spans are global.
  const int screenLeft = ScreenBounds().left;
  ForEachTitle(measure, [&](MenuRef, const std::string&, float left, float width) {
    spans.emplace_back(screenLeft + static_cast<int>(left - kTitleGap / 2),
                       screenLeft + static_cast<int>(left + width + kTitleGap / 2));
  });
  return spans;
}

void wshost::SetMenuBarHighlight(MenuRef menu) {
  gHighlighted = menu;
  MenuBarChanged();
  UpdateNow();
}

bool wshost::MenuBarShown() { return IsMenuBarVisible() && !carbonhost::MenuBarMenus().empty(); }

short GetMBarHeight() { return wshost::MenuBarShown() ? static_cast<short>(wshost::kMenuBarHeight) : 0; }

void wshost::DrawMenuBar(std::uint32_t* pixels, std::size_t rowWords, int width) {
  (void)kHooked;
  // The row length is passed in bytes, four for each 32-bit word.
  CGContextRef context = cghost::CreateFlippedContext(pixels, static_cast<size_t>(width), kMenuBarHeight, rowWords * 4,
                                                      kCGImageAlphaNoneSkipFirst);
  CGContextSetRGBFillColor(context, 0.95f, 0.95f, 0.95f, 1);
  CGContextFillRect(context, CGRectMake(0, 0, static_cast<float>(width), kMenuBarHeight));
  CGContextSetRGBFillColor(context, 0.6f, 0.6f, 0.6f, 1);
  CGContextFillRect(context, CGRectMake(0, kMenuBarHeight - 1, static_cast<float>(width), 1));
  CGContextSelectFont(context, wshost::kInterfaceFontName, kTitleFontSize, kCGEncodingMacRoman);
  ForEachTitle(context, [&](MenuRef menu, const std::string& title, float left, float width) {
    const bool pressed = menu == gHighlighted;
    if (pressed) {
      CGContextSetRGBFillColor(context, 0.18f, 0.35f, 0.72f, 1);
      // One row short of the bar, so the grey line along its bottom stays visible.
      CGContextFillRect(context, CGRectMake(left - kTitleGap / 2, 0, width + kTitleGap, kMenuBarHeight - 1));
    }
    // Item 0 stands for the menu as a whole.
    const bool enabled = IsMenuItemEnabled(menu, 0);
    const float ink = pressed ? 1.0f : enabled ? 0.05f : 0.55f;
    CGContextSetRGBFillColor(context, ink, ink, ink, 1);
    CGContextShowTextAtPoint(context, left, 16, title.data(), title.size());
  });
  CGContextRelease(context);
}
