// Pixels and straight lines drawn directly into 24-bit packed DIBs: the
// bevels and fills that controls compose into their skin images before
// blitting them.
#pragma once

#include "Win32.h"
#include "WinGDIObjects.h"

// Sets one pixel of a 24-bit image to the colour word (red in bits 16-23),
// laid out as a colour fill lays it; points outside the image and images of
// other depths are left alone.
void dibPutPixel24(BITMAPINFOHEADER* image, int x, int y, COLORREF colour);

// A horizontal, vertical or diagonal line from one point towards another,
// the end point left out, as a pen draws it.
void dibDrawLine24(BITMAPINFOHEADER* image, POINT from, POINT to, COLORREF colour);
