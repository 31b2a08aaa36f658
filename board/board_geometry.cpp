/*
 * Turns grid points of the board into window offsets from its centre, and window offsets back into
 * squares. TransformBoardPoint is the forward path: it places a point on a flat board of twice the
 * drawn size, rotates and tilts it, moves it away from the viewer and divides by depth.
 * ComputeSquareBounds runs that path for both ends of the 18 grid lines, and squareFromBoardPoint
 * tests a point against those lines, so no inverse projection is needed. The lines have to be
 * computed again when the view changes.
 */
#include "board_geometry.h"

#include <cstdlib>

#include "chess_sets.h"

// Sine and cosine of every whole degree times 32767, to the nearest
// integer. Where the exact product ends in one half (30, 150, 210 and 330
// degrees of the sine, 60, 120, 240 and 300 of the cosine) the stored value
// is the one the board sets' pictures were drawn with.
const std::int32_t sintbl[360] = {
    0, 572, 1144, 1715, 2286, 2856, 3425, 3993, 4560, 5126, 5690, 6252,
    6813, 7371, 7927, 8481, 9032, 9580, 10126, 10668, 11207, 11743, 12275, 12803,
    13328, 13848, 14364, 14876, 15383, 15886, 16383, 16876, 17364, 17846, 18323, 18794,
    19260, 19720, 20173, 20621, 21062, 21497, 21925, 22347, 22762, 23170, 23571, 23964,
    24351, 24730, 25101, 25465, 25821, 26169, 26509, 26841, 27165, 27481, 27788, 28087,
    28377, 28659, 28932, 29196, 29451, 29697, 29934, 30162, 30381, 30591, 30791, 30982,
    31163, 31335, 31498, 31650, 31794, 31927, 32051, 32165, 32269, 32364, 32448, 32523,
    32587, 32642, 32687, 32722, 32747, 32762, 32767, 32762, 32747, 32722, 32687, 32642,
    32587, 32523, 32448, 32364, 32269, 32165, 32051, 31927, 31794, 31650, 31498, 31335,
    31163, 30982, 30791, 30591, 30381, 30162, 29934, 29697, 29451, 29196, 28932, 28659,
    28377, 28087, 27788, 27481, 27165, 26841, 26509, 26169, 25821, 25465, 25101, 24730,
    24351, 23964, 23571, 23170, 22762, 22347, 21925, 21497, 21062, 20621, 20173, 19720,
    19260, 18794, 18323, 17846, 17364, 16876, 16384, 15886, 15383, 14876, 14364, 13848,
    13328, 12803, 12275, 11743, 11207, 10668, 10126, 9580, 9032, 8481, 7927, 7371,
    6813, 6252, 5690, 5126, 4560, 3993, 3425, 2856, 2286, 1715, 1144, 572,
    0, -572, -1144, -1715, -2286, -2856, -3425, -3993, -4560, -5126, -5690, -6252,
    -6813, -7371, -7927, -8481, -9032, -9580, -10126, -10668, -11207, -11743, -12275, -12803,
    -13328, -13848, -14364, -14876, -15383, -15886, -16383, -16876, -17364, -17846, -18323, -18794,
    -19260, -19720, -20173, -20621, -21062, -21497, -21925, -22347, -22762, -23170, -23571, -23964,
    -24351, -24730, -25101, -25465, -25821, -26169, -26509, -26841, -27165, -27481, -27788, -28087,
    -28377, -28659, -28932, -29196, -29451, -29697, -29934, -30162, -30381, -30591, -30791, -30982,
    -31163, -31335, -31498, -31650, -31794, -31927, -32051, -32165, -32269, -32364, -32448, -32523,
    -32587, -32642, -32687, -32722, -32747, -32762, -32767, -32762, -32747, -32722, -32687, -32642,
    -32587, -32523, -32448, -32364, -32269, -32165, -32051, -31927, -31794, -31650, -31498, -31335,
    -31163, -30982, -30791, -30591, -30381, -30162, -29934, -29697, -29451, -29196, -28932, -28659,
    -28377, -28087, -27788, -27481, -27165, -26841, -26509, -26169, -25821, -25465, -25101, -24730,
    -24351, -23964, -23571, -23170, -22762, -22347, -21925, -21497, -21062, -20621, -20173, -19720,
    -19260, -18794, -18323, -17846, -17364, -16876, -16384, -15886, -15383, -14876, -14364, -13848,
    -13328, -12803, -12275, -11743, -11207, -10668, -10126, -9580, -9032, -8481, -7927, -7371,
    -6813, -6252, -5690, -5126, -4560, -3993, -3425, -2856, -2286, -1715, -1144, -572,
};
// The rounded halves match the sine 90 degrees further on: costbl[60] and sintbl[150] are both
// 16384, costbl[300] and sintbl[30] both 16383.
const std::int32_t costbl[360] = {
    32767, 32762, 32747, 32722, 32687, 32642, 32587, 32523, 32448, 32364, 32269, 32165,
    32051, 31927, 31794, 31650, 31498, 31335, 31163, 30982, 30791, 30591, 30381, 30162,
    29934, 29697, 29451, 29196, 28932, 28659, 28377, 28087, 27788, 27481, 27165, 26841,
    26509, 26169, 25821, 25465, 25101, 24730, 24351, 23964, 23571, 23170, 22762, 22347,
    21925, 21497, 21062, 20621, 20173, 19720, 19260, 18794, 18323, 17846, 17364, 16876,
    16384, 15886, 15383, 14876, 14364, 13848, 13328, 12803, 12275, 11743, 11207, 10668,
    10126, 9580, 9032, 8481, 7927, 7371, 6813, 6252, 5690, 5126, 4560, 3993,
    3425, 2856, 2286, 1715, 1144, 572, 0, -572, -1144, -1715, -2286, -2856,
    -3425, -3993, -4560, -5126, -5690, -6252, -6813, -7371, -7927, -8481, -9032, -9580,
    -10126, -10668, -11207, -11743, -12275, -12803, -13328, -13848, -14364, -14876, -15383, -15886,
    -16383, -16876, -17364, -17846, -18323, -18794, -19260, -19720, -20173, -20621, -21062, -21497,
    -21925, -22347, -22762, -23170, -23571, -23964, -24351, -24730, -25101, -25465, -25821, -26169,
    -26509, -26841, -27165, -27481, -27788, -28087, -28377, -28659, -28932, -29196, -29451, -29697,
    -29934, -30162, -30381, -30591, -30791, -30982, -31163, -31335, -31498, -31650, -31794, -31927,
    -32051, -32165, -32269, -32364, -32448, -32523, -32587, -32642, -32687, -32722, -32747, -32762,
    -32767, -32762, -32747, -32722, -32687, -32642, -32587, -32523, -32448, -32364, -32269, -32165,
    -32051, -31927, -31794, -31650, -31498, -31335, -31163, -30982, -30791, -30591, -30381, -30162,
    -29934, -29697, -29451, -29196, -28932, -28659, -28377, -28087, -27788, -27481, -27165, -26841,
    -26509, -26169, -25821, -25465, -25101, -24730, -24351, -23964, -23571, -23170, -22762, -22347,
    -21925, -21497, -21062, -20621, -20173, -19720, -19260, -18794, -18323, -17846, -17364, -16876,
    -16384, -15886, -15383, -14876, -14364, -13848, -13328, -12803, -12275, -11743, -11207, -10668,
    -10126, -9580, -9032, -8481, -7927, -7371, -6813, -6252, -5690, -5126, -4560, -3993,
    -3425, -2856, -2286, -1715, -1144, -572, 0, 572, 1144, 1715, 2286, 2856,
    3425, 3993, 4560, 5126, 5690, 6252, 6813, 7371, 7927, 8481, 9032, 9580,
    10126, 10668, 11207, 11743, 12275, 12803, 13328, 13848, 14364, 14876, 15383, 15886,
    16383, 16876, 17364, 17846, 18323, 18794, 19260, 19720, 20173, 20621, 21062, 21497,
    21925, 22347, 22762, 23170, 23571, 23964, 24351, 24730, 25101, 25465, 25821, 26169,
    26509, 26841, 27165, 27481, 27788, 28087, 28377, 28659, 28932, 29196, 29451, 29697,
    29934, 30162, 30381, 30591, 30791, 30982, 31163, 31335, 31498, 31650, 31794, 31927,
    32051, 32165, 32269, 32364, 32448, 32523, 32587, 32642, 32687, 32722, 32747, 32762,
};

namespace {

// The fixed-point 1.0, equal to the largest table entry, so a rotation by 0 degrees leaves a point
// exactly where it was.
constexpr std::int32_t kOne = 32767;

using Matrix = std::int32_t[4][4];

void Identity(Matrix m) {
  for (int i = 0; i < 4; ++i) {
    for (int k = 0; k < 4; ++k) m[i][k] = i == k ? kOne : 0;
  }
}

// Each product divided on its own, truncating toward zero.
void Multiply(int* x, int* y, int* z, const Matrix m) {
  // Row vector times matrix; the fourth component, 1, picks up the offsets in row m[3]. The inputs
  // are copied first because the outputs overwrite them, and 64 bits hold products beyond the int
  // range.
  const std::int64_t v[4] = {*x, *y, *z, 1};
  std::int64_t out[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    for (int k = 0; k < 4; ++k) out[i] += v[k] * m[k][i] / kOne;
  }
  *x = static_cast<int>(out[0]);
  *y = static_cast<int>(out[1]);
  *z = static_cast<int>(out[2]);
}

// 450 reads entry 90, and 360, the flat tilt, reads entry 0. The remainder of a negative angle is
// negative in C++, so abs keeps the index from falling below 0.
int TableIndex(int angle) { return std::abs(angle % 360); }

}  // namespace

// x' = x cos - y sin, y' = x sin + y cos. With y growing downwards a positive angle turns
// clockwise on the screen: 90 degrees sends (100, 0) to (0, 100).
void z3dRotate(int* x, int* y, int* z, int angle) {
  Matrix m;
  Identity(m);
  const int i = TableIndex(angle);
  m[0][0] = costbl[i];
  m[0][1] = sintbl[i];
  m[1][0] = -sintbl[i];
  m[1][1] = costbl[i];
  Multiply(x, y, z, m);
}

// y' = y cos + z sin, z' = z cos - y sin. At tilt 330 a top edge at y = -400 goes to y = -346, z =
// -200, so it recedes while the bottom edge comes nearer.
void x3dRotate(int* x, int* y, int* z, int angle) {
  Matrix m;
  Identity(m);
  const int i = TableIndex(angle);
  m[1][1] = costbl[i];
  m[1][2] = -sintbl[i];
  m[2][1] = sintbl[i];
  m[2][2] = costbl[i];
  Multiply(x, y, z, m);
}

void Translate(int* x, int* y, int* z, int dx, int dy, int dz) {
  Matrix m;
  Identity(m);
  // Scaled up so that Multiply's division gives the offset back unchanged. The product is a 32-bit
  // int, so an offset must stay within 65538 either way.
  m[3][0] = dx * kOne;
  m[3][1] = dy * kOne;
  m[3][2] = dz * kOne;
  Multiply(x, y, z, m);
}

void Project(int* x, int* y, int* z, int d) {
  if (d <= 0) d = 1;
  // Kept because Multiply, with m[2][2] at 0, wipes z before the divisor is worked out.
  const std::int64_t before = *z;
  Matrix m;
  Identity(m);
  m[2][2] = 0;
  m[2][3] = kOne / d;
  Multiply(x, y, z, m);
  // The divisor is 1 - z / d in fixed point. A flat board lies at z = -d and gets 65534, which
  // halves it; with d = 400 a point at z = -600 gets 81917, so x = -400 becomes -160. At z = d it
  // would be 0, hence the replacement by 1.
  std::int64_t q = kOne + (-static_cast<std::int64_t>(kOne) * before) / d;
  if (q == 0) q = 1;
  *x = static_cast<int>(static_cast<std::int64_t>(*x) * kOne / q);
  *y = static_cast<int>(static_cast<std::int64_t>(*y) * kOne / q);
  *z = 0;
}

BoardView boardViewOf(const tag_BOARD& set) {
  BoardView view{set.rotation, set.tilt, set.distance, set.boardSize};
  if (view.distance <= 0) {
    // No viewing distance (user sets carry no view keys): seen flat.
    view.tilt = 360;
    // Makes the distance in pixels equal to the board size, which is positive for a visible board,
    // as Project needs.
    view.distance = 100;
  }
  return view;
}

int boardViewDistance(const BoardView& view) {
  return static_cast<int>(static_cast<std::int64_t>(view.distance) * view.size / 100);
}

BoardPoint TransformBoardPoint(const BoardView& view, int a, int b, bool centre) {
  const std::int64_t c = centre ? 1 : 0;
  const std::int64_t s = view.size;
  // Coordinates run from -S to S because Project halves a flat board. With S = 400, file boundary
  // 0 gives -400 and ends at -200; with centre set it gives -350 and ends at -175, the middle of a
  // 50 pixel square.
  int x = static_cast<int>(((c + 2 * b) * 2 * s - 16 * s) / 16);
  int y = static_cast<int>(((c + 2 * a) * 2 * s - 16 * s) / 16);
  int z = 0;
  const int d = boardViewDistance(view);
  z3dRotate(&x, &y, &z, view.rotation);
  x3dRotate(&x, &y, &z, view.tilt);
  Translate(&x, &y, &z, 0, 0, -d);
  // Read here because Project sets z to 0.
  const int depth = z;
  Project(&x, &y, &z, d);
  return BoardPoint{x, y, depth};
}

// Direction matters: rows run left to right and files top down, and squareFromBoardPoint relies on
// the signs that follow from it.
BoardLines ComputeSquareBounds(const BoardView& view) {
  BoardLines lines{};
  for (int i = 0; i <= 8; ++i) {
    const BoardPoint rowStart = TransformBoardPoint(view, i, 0, false);
    const BoardPoint rowEnd = TransformBoardPoint(view, i, 8, false);
    lines.rows[i] = BoardLine{rowStart.x, rowStart.y, rowEnd.x, rowEnd.y};
    const BoardPoint fileStart = TransformBoardPoint(view, 0, i, false);
    const BoardPoint fileEnd = TransformBoardPoint(view, 8, i, false);
    lines.files[i] = BoardLine{fileStart.x, fileStart.y, fileEnd.x, fileEnd.y};
  }
  return lines;
}

namespace {

// The sign of the cross product: <= 0 when the point lies on or above a row
// line (left to right), > 0 when it lies left of a file line (top down).
std::int64_t Side(const BoardLine& line, int px, int py) {
  return static_cast<std::int64_t>(line.x1 - line.x0) * (py - line.y0) -
         static_cast<std::int64_t>(px - line.x0) * (line.y1 - line.y0);
}

}  // namespace

unsigned char squareFromBoardPoint(const BoardLines& lines, int px, int py, bool offBoard, bool blackOnBottom) {
  int row = -1;
  int file = -1;
  for (int i = 0; i <= 8; ++i) {
    if (row == -1 && Side(lines.rows[i], px, py) <= 0) row = i;
    if (file == -1 && Side(lines.files[i], px, py) > 0) file = i;
  }
  if (!offBoard) {
    // Points beyond an edge snap to the edge row or file, after which both numbers are 1 to 8 and
    // 255 can no longer be returned.
    if (row == 0) row = 1;
    if (file == 0) file = 1;
    if (row == -1) row = 8;
    if (file == -1) file = 8;
  }
  if (row < 1 || file < 1) return 255;
  if (blackOnBottom) return static_cast<unsigned char>((8 - row) * 16 + (8 - file));
  return static_cast<unsigned char>((row - 1) * 16 + (file - 1));
}

// Integer halves pick the block: row 2, file 5 gives 2 + 1 x 4 + 1 = 7, and row 7, file 7 gives
// 16.
int perspectiveVariant(int a, int b) { return b / 2 + (a / 2) * 4 + 1; }
