// Push-like buttons that wear a chess piece: the chess font's figure drawn
// into the skin's faces of the button.
#pragma once

#include "WinTypes.h"

// Draws the figure (a chess font code) into the button's normal, checked
// and disabled faces; the faces are then the caller's, to be freed with
// freeFigureFaces before the button goes.
void setFigureFaces(HWND button, unsigned char figure);
void freeFigureFaces(HWND button);
