// The face the current QuickDraw port's text state stands for, so that text
// laid out elsewhere (the theme text over CoreGraphics) uses the port's
// font: its fontconfig family, its size in pixels and its style.
#pragma once

#include <string>

#include "QDText.h"

namespace fonthost {

struct PortFontFace {
  std::string family;
  double size = 12;
  Style style = normal;
};

// The current port's family, size (12 for size 0) and style; the
// application font at 12 pixels when no port is current.
PortFontFace CurrentPortFontFace();

}  // namespace fonthost
