// The system font's size, which the Appearance Manager's theme fonts (the
// Win32 emulation's stock fonts among them) and the theme text drawn in them
// share, so that text is measured in the size it is drawn in.
#pragma once

#include <cstdint>

namespace fonthost {

// The window system's control font: 12 points.
constexpr std::int16_t kSystemFontSize = 12;

}  // namespace fonthost
