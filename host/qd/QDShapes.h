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
// A 1 x 1 pen painting solid in patCopy mode.
void PenNormal();
void GetPen(Point* location);
// The port's pen size (h: width, v: height); 0 x 0 for a port that is not live.
Point* GetPortPenSize(CGrafPtr port, Point* size);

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

// How the pen paints (PaintRect, lines, frames, ovals, arcs, regions).
// patCopy paints the pattern's set bits in the foreground colour and its
// clear bits in the background colour; patXor complements the red, green
// and blue of the pixels under the pattern's set bits and leaves the rest
// (so painting twice restores them). Other modes paint as patCopy. The
// pattern is aligned to the port's (0, 0): pixel (h, v) takes bit
// 7 - (h & 7) of row v & 7.
enum : int16_t { patCopy = 8, patOr = 9, patXor = 10, patBic = 11 };
void PenMode(int16_t mode);
void PenPat(const Pattern* pattern);
// The standard patterns: all set, and the dark grey of alternate rows
// 0x77 and 0xDD.
Pattern* GetQDGlobalsBlack(Pattern* pattern);
Pattern* GetQDGlobalsDarkGray(Pattern* pattern);

// Ovals inside the rectangle: a pixel belongs to the oval when its centre
// lies inside the ellipse the rectangle bounds; ovals are symmetric about
// both axes of the rectangle. The frame is the oval less the oval of the
// rectangle inset by the pen's width and height.
void PaintOval(const Rect* rect);
void FrameOval(const Rect* rect);
// The part of the oval's frame from startAngle over arcAngle degrees:
// angles run clockwise from twelve o'clock and are measured against the
// rectangle (45 degrees points at its upper-right corner); a negative arc
// runs counter-clockwise, 360 or more is the whole frame.
void FrameArc(const Rect* rect, int16_t startAngle, int16_t arcAngle);
// The region painted with the pen; its outline, the pen's width and
// height deep inside the region.
void PaintRgn(RgnHandle region);
void FrameRgn(RgnHandle region);

// The colour of the current port's pixel at (h, v); white outside its
// pixels or with no port.
void GetCPixel(int16_t h, int16_t v, RGBColor* colour);
