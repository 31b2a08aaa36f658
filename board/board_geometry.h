// The integer perspective model of the 2D board: an 8 x 8 board of size S
// turned by R degrees about the viewing axis, tilted by T degrees away from
// the viewer (360 flat), seen from D percent of its size and projected.
// Fixed point with the scale 32767; every division truncates toward zero,
// since square corners, piece places and hit tests all derive from it.
#pragma once

#include <cstdint>

struct tag_BOARD;

// Window offsets from the board centre after projection (x, y), and the
// depth before projection (z; more negative is farther away).
struct BoardPoint {
  std::int32_t x;
  std::int32_t y;
  std::int32_t z;
};

// The view a board set describes.
struct BoardView {
  std::int32_t rotation;  // R, degrees
  std::int32_t tilt;      // T, degrees; 360 flat
  std::int32_t distance;  // D, percent of the board size
  std::int32_t size;      // S, the eight squares' width seen flat
};
BoardView boardViewOf(const tag_BOARD& set);

// Nine row lines (grid (i, 0) to (i, 8)) and nine file lines ((0, j) to
// (8, j)), each two points relative to the board centre.
struct BoardLine {
  std::int32_t x0, y0, x1, y1;
};
struct BoardLines {
  BoardLine rows[9];
  BoardLine files[9];
};

// sin and cos of whole degrees 0-359 times 32767.
extern const std::int32_t sintbl[360];
extern const std::int32_t costbl[360];

void z3dRotate(int* x, int* y, int* z, int angle);
void x3dRotate(int* x, int* y, int* z, int angle);
void Translate(int* x, int* y, int* z, int dx, int dy, int dz);
// Perspective division for the distance d; z becomes 0. A distance at or
// below 0 is taken as 1.
void Project(int* x, int* y, int* z, int d);

// The viewing distance in pixels: trunc(D × S / 100). A set without a
// distance (every user set) is seen from 0; it is drawn flat instead.
int boardViewDistance(const BoardView& view);
// Grid point (a, b) (row boundary a, file boundary b, both 0-8 in screen
// order), or the centre of the square whose top-left grid point it is.
BoardPoint TransformBoardPoint(const BoardView& view, int a, int b, bool centre);
BoardLines ComputeSquareBounds(const BoardView& view);
// The square under a point relative to the board centre: 0x88 square (row
// × 16 + file), flipped for black on bottom; 255 off the board when
// offBoard is set, else the nearest edge square.
unsigned char squareFromBoardPoint(const BoardLines& lines, int px, int py, bool offBoard, bool blackOnBottom);
// The image variant of a perspective piece set for screen row a and file b:
// 1 to 16 over the 2 x 2 blocks, row by row from the top left.
int perspectiveVariant(int a, int b);
