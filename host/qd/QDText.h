// The text state of QuickDraw ports: the font family, size and style that
// text is drawn and measured in. A new port has family 0 (the system
// font), size 0 (the family's usual size) and the plain style. The setters
// change the current port (nothing without one); the getters answer 0 for
// a port that is not live.
#pragma once

#include <cstdint>

#include "QuickDraw.h"

using Style = std::uint8_t;
// Bits of a Style.
enum : Style { normal = 0, bold = 1, italic = 2, underline = 4 };

void TextFont(int16_t family);
void TextSize(int16_t size);
void TextFace(Style face);
int16_t GetPortTextFont(CGrafPtr port);
int16_t GetPortTextSize(CGrafPtr port);
Style GetPortTextFace(CGrafPtr port);
