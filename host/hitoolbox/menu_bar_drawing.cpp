// The menu bar along the top of the screen.
#include "MenuBar.h"
#include "Menus.h"
#include "window_system_internal.h"

namespace {

void MenuBarChanged() {
  const Rect bounds = wshost::ScreenBounds();
  wshost::DamageGlobal(
      Rect{bounds.top, bounds.left, static_cast<int16_t>(bounds.top + wshost::kMenuBarHeight), bounds.right});
}

// DrawMenuBar reaches the screen through the Menu Manager's hook.
const bool kHooked = (carbonhost::SetMenuBarChangedProc(&MenuBarChanged), true);

std::string TitleOf(MenuRef menu) {
  CFStringRef title = nullptr;
  if (CopyMenuTitleAsCFString(menu, &title) != noErr) return {};
  std::string text = wshost::Utf8Of(title);
  CFRelease(title);
  return text;
}

}  // namespace

bool wshost::MenuBarShown() { return IsMenuBarVisible() && !carbonhost::MenuBarMenus().empty(); }

void wshost::DrawMenuBar(std::uint32_t* pixels, std::size_t rowWords, int width) {
  (void)kHooked;
  CGContextRef context = cghost::CreateFlippedContext(pixels, static_cast<size_t>(width), kMenuBarHeight, rowWords * 4,
                                                      kCGImageAlphaNoneSkipFirst);
  CGContextSetRGBFillColor(context, 0.95f, 0.95f, 0.95f, 1);
  CGContextFillRect(context, CGRectMake(0, 0, static_cast<float>(width), kMenuBarHeight));
  CGContextSetRGBFillColor(context, 0.6f, 0.6f, 0.6f, 1);
  CGContextFillRect(context, CGRectMake(0, kMenuBarHeight - 1, static_cast<float>(width), 1));
  CGContextSelectFont(context, "Liberation Sans", 14, kCGEncodingMacRoman);
  float left = 14;
  for (MenuRef menu : carbonhost::MenuBarMenus()) {
    const std::string title = TitleOf(menu);
    const bool enabled = IsMenuItemEnabled(menu, 0);
    CGContextSetRGBFillColor(context, enabled ? 0.05f : 0.55f, enabled ? 0.05f : 0.55f, enabled ? 0.05f : 0.55f, 1);
    CGContextShowTextAtPoint(context, left, 16, title.data(), title.size());
    left += HostTextWidth(context, title.data(), title.size()) + 20;
  }
  CGContextRelease(context);
}
