// QuickDraw's pen, lines, framed rectangles, round rectangles and the
// mapping of rectangles, drawn in the current port's foreground colour
// within its clip. Each port has its own pen (location and size; a new
// port's pen is 1 x 1 at (0, 0)). A line paints the pen's rectangle at
// every point from the pen's location to the end point, which becomes the
// pen's location.
#pragma once

#include "QuickDraw.h"

void MoveTo(int16_t h, int16_t v);
void LineTo(int16_t h, int16_t v);
void PenSize(int16_t width, int16_t height);
// A 1 x 1 pen.
void PenNormal();
void GetPen(Point* location);

// Recording a region: after OpenRgn the lines drawn in the current port
// (LineTo) are not painted but kept as an outline; CloseRgn stores in the
// region the area the outline encloses and ends the recording. A pixel
// belongs to the area when its centre lies inside the outline by the
// even-odd rule (crossing an odd number of lines to reach it). OpenRgn
// while a region is open starts it again; CloseRgn without one, or without
// a current port, empties the region.
void OpenRgn();
void CloseRgn(RgnHandle region);

// The rectangle's outline, one pen wide (the pen's width and height).
void FrameRect(const Rect* rect);
// Round rectangles with corners of the oval's width and height.
void PaintRoundRect(const Rect* rect, int16_t ovalWidth, int16_t ovalHeight);
void FrameRoundRect(const Rect* rect, int16_t ovalWidth, int16_t ovalHeight);

// Maps the rectangle from the source rectangle's space to the destination's
// (scaled, truncated toward zero); nothing for an empty source.
void MapRect(Rect* rect, const Rect* source, const Rect* destination);
