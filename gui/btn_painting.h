// How the skinned buttons look: the images a button makes for itself from
// the skin (push-button faces with their captions, shared check-box and
// radio images) and the painting of each button type.
#pragma once

#include "bmp_button.h"

// Makes the images of states 0-2 (and 3 when the style has 0x80000) for a
// button of the size, style and caption; push buttons take the height of
// the skin's middle piece.
void MakeDefaultBitmaps(HWND window, BUTTONRECORD* record, int width, int height, LONG style, const char* text);
// Paints the button into the context.
void btnPaint(HWND window, HDC dc, BUTTONRECORD* record, const RECT& paintRect);
