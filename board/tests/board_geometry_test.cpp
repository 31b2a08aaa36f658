// The 2D board's integer perspective: worked points to the pixel, the
// stored half-way sine and cosine entries, and the hit test over every
// square of a flat and a tilted board.
#include <gtest/gtest.h>

#include "board_geometry.h"
#include "chess_sets.h"

namespace {

// Checks the integer projection of an 8 by 8 grid and its inverse, the hit test, on plain values
// without a window or renderer. TransformBoardPoint takes a view and a grid position and gives x,
// y and a depth. ComputeSquareBounds turns the same view into grid lines, and squareFromBoardPoint
// looks a point up in those lines. The last two parts are tested against the first: a projected
// square centre must lead back to its own square.
constexpr BoardView kFlat{0, 360, 200, 400};
constexpr BoardView kTilted{0, 330, 200, 400};

TEST(BoardGeometryTest, WorkedPointsComeOutToThePixel) {
  const struct {
    BoardView view;
    int a;
    int b;
    // True asks for the middle of square a, b; false for the crossing of grid lines a and b, which
    // is why those run up to 8. On the flat board 0, 0 gives -175 for the middle and -200 for the
    // corner.
    bool centre;
    BoardPoint expected;
  } cases[] = {
      {kFlat, 0, 0, true, {-175, -175, -800}},   {kFlat, 0, 0, false, {-200, -200, -800}},
      {kFlat, 8, 8, false, {200, 200, -800}},    {kTilted, 0, 0, false, {-177, -153, -1000}},
      {kTilted, 8, 8, false, {228, 197, -600}},  {kTilted, 0, 8, false, {177, -153, -1000}},
      {kTilted, 8, 0, false, {-228, 197, -600}}, {kTilted, 3, 4, true, {24, -21, -825}},
      {{0, 320, 250, 480}, 0, 0, false, {-212, -162, -1508}},
      {{0, 320, 250, 480}, 8, 8, false, {275, 210, -892}},
      {{0, 0, 200, 400}, 8, 8, false, {200, 200, -800}},  // 0 and 360 degrees are one angle
  };
  for (const auto& c : cases) {
    // Fractions are cut towards zero, not rounded: for the tilted corner 8, 8 the exact x is 200 *
    // 800 / 700 = 228.57 and 228 is expected, while at 0, 0 it is -177.78 and -177 is expected.
    const BoardPoint p = TransformBoardPoint(c.view, c.a, c.b, c.centre);
    EXPECT_EQ(p.x, c.expected.x) << "tilt " << c.view.tilt << " grid " << c.a << "," << c.b << " centre " << c.centre;
    EXPECT_EQ(p.y, c.expected.y) << "tilt " << c.view.tilt << " grid " << c.a << "," << c.b;
    EXPECT_EQ(p.z, c.expected.z) << "tilt " << c.view.tilt << " grid " << c.a << "," << c.b;
  }
  for (int a = 0; a < 8; ++a)
    for (int b = 0; b < 8; ++b) EXPECT_EQ(TransformBoardPoint(kFlat, a, b, true).z, -800);
}

// Full scale is 32767, so one half would be 16383.5 and each entry falls to one side. Sine 30 and
// sine 150 are equal in mathematics but stored one apart, so a table rebuilt by symmetry would
// fail here.
TEST(BoardGeometryTest, HalfwayTableEntriesAreTheStoredOnes) {
  const struct {
    const std::int32_t* table;
    int degree;
    int value;
  } cases[] = {{sintbl, 30, 16383},  {sintbl, 150, 16384}, {sintbl, 210, -16383}, {sintbl, 330, -16384},
               {costbl, 60, 16384},  {costbl, 120, -16383}, {costbl, 240, -16384}, {costbl, 300, 16383},
               {costbl, 0, 32767},   {sintbl, 90, 32767},  {costbl, 90, 0},       {sintbl, 270, -32767}};
  for (const auto& c : cases) EXPECT_EQ(c.table[c.degree], c.value) << (c.table == sintbl ? "sin " : "cos ") << c.degree;
}

TEST(BoardGeometryTest, EverySquaresCentreAnswersItsSquare) {
  for (const BoardView& view : {kFlat, kTilted, BoardView{0, 320, 250, 480}}) {
    const BoardLines lines = ComputeSquareBounds(view);
    for (bool flipped : {false, true}) {
      for (int a = 0; a < 8; ++a) {
        for (int b = 0; b < 8; ++b) {
          const BoardPoint p = TransformBoardPoint(view, a, b, true);
          // Turning the board mirrors both row and file: grid 0, 0 is square 0x00 unflipped and 7
          // * 16 + 7 = 0x77 flipped.
          const int square = flipped ? (7 - a) * 16 + (7 - b) : a * 16 + b;
          EXPECT_EQ(squareFromBoardPoint(lines, p.x, p.y, true, flipped), square)
              << "tilt " << view.tilt << " flipped " << flipped << " grid " << a << "," << b;
        }
      }
    }
  }
}

TEST(BoardGeometryTest, PointsOnLinesAndOffTheBoard) {
  const BoardLines lines = ComputeSquareBounds(kFlat);
  // Grid lines of the flat board lie at -200, -150, ... 200.
  const struct {
    const char* what;
    int x;
    int y;
    // True makes a point outside the grid answer 255, which no square uses; false moves it to the
    // nearest edge square, so -230, 175 lands in the bottom row's first file, 0x70.
    bool offBoard;
    bool flipped;
    int square;
  } cases[] = {
      {"on a row line: the square above", -175, -150, true, false, 0x00},
      {"on a file line: the square to the right", -150, -175, true, false, 0x01},
      {"above the board", -175, -230, true, false, 255},
      {"left of the board", -230, -175, true, false, 255},
      {"above the board, clamped", -175, -230, false, false, 0x00},
      {"left of the board, clamped", -230, 175, false, false, 0x70},
      {"below and right, clamped", 300, 300, false, false, 0x77},
      {"below the board", 175, 230, true, false, 255},
      {"top left when flipped is h1", -175, -175, true, true, 0x77},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(squareFromBoardPoint(lines, c.x, c.y, c.offBoard, c.flipped), c.square) << c.what;
  }
}

TEST(BoardGeometryTest, ASetWithoutDistanceIsSeenFlat) {
  // User sets carry no view keys: a distance of 0 must not divide by zero,
  // and such a board is drawn flat.
  tag_BOARD set{};
  // A real tilt is given so that the flat result proves it is ignored; at distance 200 this corner
  // would come out at 228, 197.
  set.tilt = 330;
  set.distance = 0;
  set.boardSize = 400;
  const BoardView view = boardViewOf(set);
  const BoardPoint corner = TransformBoardPoint(view, 8, 8, false);
  EXPECT_EQ(corner.x, 200);
  EXPECT_EQ(corner.y, 200);
  for (int d : {0, -5}) {
    int x = 10;
    int y = 20;
    int z = -3;
    Project(&x, &y, &z, d);
    EXPECT_EQ(z, 0) << "distance " << d;
  }
}

}  // namespace
