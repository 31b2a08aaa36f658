// The Appearance theme's fonts: the window system's control font and its
// smaller and emphasised forms.
#include <cstring>

#include "Fonts.h"
#include "SystemFont.h"

namespace {

struct ThemeFont {
  const char* family;
  int16_t size;
  Style style;
};

// The control font of the window system is Liberation Sans in the system
// font's size.
const ThemeFont* ThemeFontOf(ThemeFontID font) {
  static const ThemeFont kFonts[] = {
      {"Liberation Sans", fonthost::kSystemFontSize, normal},  // system
      {"Liberation Sans", 10, normal},  // small system
      {"Liberation Sans", 10, bold},  // small emphasised system
      {"Liberation Sans", 12, normal},  // views
      {"Liberation Sans", fonthost::kSystemFontSize, bold},  // emphasised system
      {"DejaVu Sans", 12, normal},  // application
      {"Liberation Sans", 10, normal},  // labels
  };
  // The fonts of menus, titles and controls, from kThemeMenuTitleFont on.
  static const ThemeFont kElementFonts[] = {
      {"Liberation Sans", 12, normal},  // menu titles
      {"Liberation Sans", 12, normal},  // menu items
      {"Liberation Sans", 12, normal},  // menu item marks
      {"Liberation Sans", 12, normal},  // menu item command keys
      {"Liberation Sans", fonthost::kSystemFontSize, normal},  // window titles
      {"Liberation Sans", fonthost::kSystemFontSize, normal},  // push buttons
      {"Liberation Sans", 10, normal},  // utility window titles
      {"Liberation Sans", fonthost::kSystemFontSize, bold},  // alert headers
      {"Liberation Sans", 10, normal},  // toolbars
      {"Liberation Sans", 9, normal},  // mini system
  };
  if (font < std::size(kFonts)) return &kFonts[font];
  const std::size_t element = static_cast<std::size_t>(font) - kThemeMenuTitleFont;
  if (font >= kThemeMenuTitleFont && element < std::size(kElementFonts)) return &kElementFonts[element];
  return nullptr;
}

}  // namespace

OSStatus GetThemeFont(ThemeFontID font, ScriptCode, unsigned char* name, int16_t* size, Style* style) {
  const ThemeFont* theme = ThemeFontOf(font);
  if (theme == nullptr) return paramErr;
  if (name != nullptr) {
    name[0] = static_cast<unsigned char>(std::strlen(theme->family));
    std::memcpy(name + 1, theme->family, name[0]);
  }
  if (size != nullptr) *size = theme->size;
  if (style != nullptr) *style = theme->style;
  return noErr;
}

OSStatus UseThemeFont(ThemeFontID font, ScriptCode script) {
  Str255 name;
  int16_t size = 0;
  Style style = normal;
  if (const OSStatus error = GetThemeFont(font, script, name, &size, &style); error != noErr) return error;
  TextFont(FMGetFontFamilyFromName(name));
  TextSize(size);
  TextFace(style);
  return noErr;
}
