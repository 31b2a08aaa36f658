// What the X server shows of an SDL window, for tests that must not see
// Xlib's names (they clash with the Mac ones).
#pragma once

#include <SDL.h>

#include <cstdint>

namespace sdltest {

// The colour (0xRRGGBB) the X server shows at a point of the window;
// 0xFFFFFFFF when it cannot be read.
std::uint32_t ShownPixel(SDL_Window* window, int x, int y);

}  // namespace sdltest
