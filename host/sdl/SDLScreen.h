// What the SDL screen tells the display model and how it shows the cursor.
#pragma once

#include <SDL.h>

namespace sdlhost {

// Fills the display model with SDL's displays (their bounds in global
// coordinates); false when SDL's video is not running or has none.
bool DescribeDisplays();

// Shows the cursor on the screen window: hidden and shown with the
// cursor's hide level, drawn from its image, moved by warping the pointer
// in the window, and held in place (relative mouse mode) while the mouse
// does not move it. Null: the cursor is a state only again.
void UseScreenCursor(SDL_Window* screen);

}  // namespace sdlhost
