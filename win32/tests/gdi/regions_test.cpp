// Rectangle arithmetic and regions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CHRegion.h"
#include "WinRegions.h"

// Comparing and printing rectangles in the expectations (found by
// argument-dependent lookup, so in the records' own namespace).
static bool operator==(const RECT& a, const RECT& b) {
  // All four edges must agree, so two empty rectangles with different coordinates count as
  // unequal. The expectations therefore pin down the exact rectangle a call stores, not just its
  // emptiness.
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Prints in the order left, top, right, bottom, which is also the order of the initialisers below.
static std::ostream& operator<<(std::ostream& out, const RECT& r) {
  return out << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace {

enum class Call { Intersect, Union, Subtract };

// One call on the operands a and b, with the rectangle it must store and the BOOL it must return.
// In the table below the return value is TRUE exactly where the expected rectangle has an area.
struct RectCase {
  const char* name;
  Call call;
  RECT a;
  RECT b;
  RECT expected;
  BOOL result;
};

TEST(Rectangles, IntersectUnionAndSubtract) {
  const RECT square{0, 0, 10, 10};
  // Subtraction can trim only when b spans the whole height or width of a and reaches one of its
  // sides, because the result has to be a single rectangle. Taking {5, -2, 12, 12} from the square
  // leaves {0, 0, 5, 10}. Taking the corner {5, 5, 15, 15} would leave an L shape, so the square
  // comes back whole, as it does for a middle column, a middle row or a hole.
  const RectCase cases[] = {
      {"overlap", Call::Intersect, square, {5, 5, 15, 15}, {5, 5, 10, 10}, TRUE},
      {"touching edges only", Call::Intersect, square, {10, 0, 20, 10}, {0, 0, 0, 0}, FALSE},
      {"empty operand", Call::Intersect, square, {3, 3, 3, 8}, {0, 0, 0, 0}, FALSE},
      {"union with an empty rectangle", Call::Union, {0, 0, 0, 0}, {1, 1, 5, 5}, {1, 1, 5, 5}, TRUE},
      {"union of two empty rectangles", Call::Union, {4, 4, 2, 2}, {0, 0, 0, 0}, {0, 0, 0, 0}, FALSE},
      {"union around both", Call::Union, {0, 0, 2, 2}, {5, 6, 7, 8}, {0, 0, 7, 8}, TRUE},
      {"subtract from an empty rectangle", Call::Subtract, {5, 5, 5, 9}, square, {0, 0, 0, 0}, FALSE},
      {"subtract what does not meet", Call::Subtract, square, {20, 20, 30, 30}, square, TRUE},
      {"subtract everything", Call::Subtract, square, {-1, -1, 11, 11}, {0, 0, 0, 0}, FALSE},
      {"subtract the left part", Call::Subtract, square, {0, 0, 5, 10}, {5, 0, 10, 10}, TRUE},
      {"subtract the right part", Call::Subtract, square, {5, -2, 12, 12}, {0, 0, 5, 10}, TRUE},
      {"subtract the top part", Call::Subtract, square, {0, 0, 10, 4}, {0, 4, 10, 10}, TRUE},
      {"subtract the bottom part", Call::Subtract, square, {-5, 6, 15, 10}, {0, 0, 10, 6}, TRUE},
      {"subtract a middle column", Call::Subtract, square, {3, 0, 6, 10}, square, TRUE},
      {"subtract a middle row", Call::Subtract, square, {0, 3, 10, 6}, square, TRUE},
      {"subtract a hole", Call::Subtract, square, {2, 2, 5, 5}, square, TRUE},
      {"subtract a corner", Call::Subtract, square, {5, 5, 15, 15}, square, TRUE},
  };
  for (const RectCase& test : cases) {
    SCOPED_TRACE(test.name);
    // No case expects -7, so a call that leaves the rectangle unwritten fails, even where {0, 0,
    // 0, 0} is the expected answer.
    RECT result{-7, -7, -7, -7};
    BOOL answer = FALSE;
    switch (test.call) {
      case Call::Intersect: answer = IntersectRect(&result, &test.a, &test.b); break;
      case Call::Union: answer = Wyndle::UnionRect(&result, &test.a, &test.b); break;
      case Call::Subtract: answer = SubtractRect(&result, &test.a, &test.b); break;
    }
    EXPECT_EQ(result, test.expected);
    EXPECT_EQ(answer, test.result);
  }
}

TEST(Rectangles, PointsEdgesAndSmallCalls) {
  const RECT rect{1, 2, 5, 6};
  // The left and top edges belong to the rectangle, the right and bottom ones do not: (1, 2) is
  // inside, while x = 5 and y = 6 are already outside.
  EXPECT_TRUE(Wyndle::PtInRect(&rect, POINT{1, 2}));
  EXPECT_FALSE(Wyndle::PtInRect(&rect, POINT{5, 3}));
  EXPECT_FALSE(Wyndle::PtInRect(&rect, POINT{3, 6}));
  // With left greater than right no point can satisfy both bounds, so even (3, 3), which lies
  // between the corners, is outside.
  const RECT inverted{5, 6, 1, 2};
  EXPECT_FALSE(Wyndle::PtInRect(&inverted, POINT{3, 3}));
  RECT changed = rect;
  // Each amount moves both edges of its axis outward, and a negative one moves them inward: left 1
  // - 1 = 0, right 5 + 1 = 6, top 2 + 1 = 3, bottom 6 - 1 = 5.
  InflateRect(&changed, 1, -1);
  EXPECT_EQ(changed, (RECT{0, 3, 6, 5}));
  Wyndle::OffsetRect(&changed, -2, 3);
  EXPECT_EQ(changed, (RECT{-2, 6, 4, 8}));
  EXPECT_TRUE(IsRectEmpty(&inverted));
  EXPECT_FALSE(IsRectEmpty(&rect));
  SetRectEmpty(&changed);
  EXPECT_EQ(changed, (RECT{0, 0, 0, 0}));
  // The edges are stored as given, without being put in order, and copying a rectangle onto itself
  // must keep them.
  Wyndle::SetRect(&changed, 9, 8, 7, 6);
  CopyRect(&changed, &changed);
  EXPECT_EQ(changed, (RECT{9, 8, 7, 6}));
  EXPECT_TRUE(Wyndle::EqualRect(&changed, &changed));
  EXPECT_FALSE(Wyndle::EqualRect(&changed, &rect));
}

// A region handle that deletes its region.
struct Region {
  // Takes over the caller's reference to the region, so a handle belongs in one Region only: a
  // second one would release it again.
  explicit Region(HRGN handle) : handle(handle) {}
  ~Region() {
    // A handle that resolves to no object is skipped.
    if (CHObject* object = CHObject::FromHandle(handle)) object->Release();
  }
  HRGN handle;
};

// The region's bounding box. The region type that GetRgnBox returns is dropped; tests that need it
// take it from CombineRgn.
RECT Box(HRGN region) {
  RECT box{};
  GetRgnBox(region, &box);
  return box;
}

TEST(Regions, CombineModes) {
  Region a(CreateRectRgn(0, 0, 10, 10));
  Region b(CreateRectRgn(5, 0, 15, 10));
  // The destination has to exist before CombineRgn, which replaces its contents. All the modes
  // share this one, so each must overwrite what the previous mode left.
  Region result(CreateRectRgn(0, 0, 0, 0));
  // The operands cover columns 0 to 10 and 5 to 15. Exclusive or leaves 0 to 5 and 10 to 15, two
  // separate pieces, hence COMPLEXREGION although the box still runs from 0 to 15. The difference
  // is a without b, columns 0 to 5.
  const struct {
    const char* name;
    int mode;
    int type;
    RECT box;
  } cases[] = {
      {"and", RGN_AND, SIMPLEREGION, {5, 0, 10, 10}},   {"or", RGN_OR, SIMPLEREGION, {0, 0, 15, 10}},
      {"xor", RGN_XOR, COMPLEXREGION, {0, 0, 15, 10}},  {"diff", RGN_DIFF, SIMPLEREGION, {0, 0, 5, 10}},
      {"copy", RGN_COPY, SIMPLEREGION, {0, 0, 10, 10}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(CombineRgn(result.handle, a.handle, b.handle, test.mode), test.type);
    EXPECT_EQ(Box(result.handle), test.box);
  }
  EXPECT_EQ(CombineRgn(result.handle, a.handle, nullptr, RGN_COPY), SIMPLEREGION) << "copy ignores b";
  // Passing b twice makes a wrongly performed combination visible: its box starts at 5, whereas
  // the result still holds the copy of a, which starts at 0.
  EXPECT_EQ(CombineRgn(result.handle, b.handle, b.handle, 9), SIMPLEREGION) << "an unknown mode changes nothing";
  EXPECT_EQ(Box(result.handle), (RECT{0, 0, 10, 10}));
  EXPECT_EQ(CombineRgn(result.handle, a.handle, a.handle, RGN_DIFF), NULLREGION);
  EXPECT_EQ(Box(result.handle), (RECT{0, 0, 0, 0}));
  EXPECT_EQ(CombineRgn(nullptr, a.handle, b.handle, RGN_OR), ERROR);
}

TEST(Regions, CoordinatesAreSixteenBits) {
  // Coordinates keep their low 16 bits: 70000 - 65536 = 4464 and 70010 - 65536 = 4474.
  Region far(CreateRectRgn(70000, 0, 70010, 10));
  EXPECT_EQ(Box(far.handle), (RECT{4464, 0, 4474, 10}));
  // The offset wraps in the same way, so 65536 + 6 moves the region by 6, from 4464 to 4470.
  EXPECT_EQ(Wyndle::OffsetRgn(far.handle, 65536 + 6, -5), SIMPLEREGION);
  EXPECT_EQ(Box(far.handle), (RECT{4470, -5, 4480, 5}));
  EXPECT_TRUE(Wyndle::SetRectRgn(far.handle, 1, 2, 3, 4));
  EXPECT_EQ(Box(far.handle), (RECT{1, 2, 3, 4}));
  const RECT source{2, 3, 4, 5};
  Region indirect(CreateRectRgnIndirect(&source));
  EXPECT_EQ(Box(indirect.handle), source);
}

// The region's pixels in the rectangle (0, 0, width, height), a row of
// characters a line: '#' inside, '.' outside.
std::vector<std::string> Pixels(HRGN handle, int width, int height) {
  // The handle must name a region, since the pointer is used without a check.
  auto* region = static_cast<CHRegion*>(CHObject::FromHandle(handle, kHandleRegion));
  // The caller owns this region handle, hence the DisposeRgn after the last pixel is read.
  RgnHandle copy = region->GetRegion();
  std::vector<std::string> rows;
  for (int y = 0; y < height; ++y) {
    std::string row;
    for (int x = 0; x < width; ++x) {
      // Point takes the vertical coordinate first, so y comes before x.
      row += PtInRgn(Point{static_cast<int16_t>(y), static_cast<int16_t>(x)}, copy) ? '#' : '.';
    }
    rows.push_back(row);
  }
  DisposeRgn(copy);
  return rows;
}

TEST(Regions, PolygonCoversThePixelsWhoseCentresLieInside) {
  const POINT triangle[] = {{0, 0}, {10, 0}, {0, 10}};
  Region region(CreatePolygonRgn(triangle, 3, ALTERNATE));
  // A pixel is inside when its centre is: x + 0.5 + y + 0.5 < 10, that is x + y < 9. Row 0
  // therefore has nine pixels, not ten, and row 8 has one. The extra row and column would show
  // anything spilling past the polygon's corners.
  EXPECT_EQ(Pixels(region.handle, 11, 11), (std::vector<std::string>{
                                               "#########..",
                                               "########...",
                                               "#######....",
                                               "######.....",
                                               "#####......",
                                               "####.......",
                                               "###........",
                                               "##.........",
                                               "#..........",
                                               "...........",
                                               "...........",
                                           }));
  EXPECT_EQ(GetRgnBox(region.handle, nullptr), ERROR);
  // The box follows the covered pixels and not the vertices, so it ends at 9 rather than 10.
  EXPECT_EQ(Box(region.handle), (RECT{0, 0, 9, 9}));
}

TEST(Regions, SelfCrossingPolygonUsesTheEvenOddRule) {
  // A bow tie: two triangles, pointing at each other, that meet at (4, 3).
  const POINT bowTie[] = {{0, 0}, {8, 6}, {8, 0}, {0, 6}};
  Region region(CreatePolygonRgn(bowTie, 4, WINDING));
  // In row 1 the centres lie at y = 1.5, where the diagonals pass x = 2 and x = 6. Columns 0 and 1
  // fall in the left triangle, 6 and 7 in the right one, and the gap between them stays outside.
  EXPECT_EQ(Pixels(region.handle, 8, 7), (std::vector<std::string>{
                                             "#......#",
                                             "##....##",
                                             "###..###",
                                             "###..###",
                                             "##....##",
                                             "#......#",
                                             "........",
                                         }));
}

TEST(Regions, DegeneratePolygonsAreEmpty) {
  // All three points lie on the line x = y, so no number of them encloses an area.
  const POINT points[] = {{3, 3}, {9, 9}, {6, 6}};
  const struct {
    const char* name;
    const POINT* points;
    int count;
  } cases[] = {
      {"no points", points, 0}, {"negative count", points, -4}, {"null points", nullptr, 3},
      {"one point", points, 1}, {"a line", points, 2},          {"collinear points", points, 3},
  };
  for (const auto& test : cases) {
    Region region(CreatePolygonRgn(test.points, test.count, ALTERNATE));
    // Bad input still has to yield a real, empty region and not a null handle.
    ASSERT_NE(region.handle, nullptr) << test.name;
    EXPECT_EQ(Box(region.handle), (RECT{0, 0, 0, 0})) << test.name;
    // Copying the region onto itself changes nothing and is used here to learn its type.
    EXPECT_EQ(CombineRgn(region.handle, region.handle, nullptr, RGN_COPY), NULLREGION) << test.name;
  }
}

TEST(Regions, BuildingAPolygonKeepsTheCurrentPort) {
  GWorldPtr world = nullptr;
  const Rect bounds{0, 0, 4, 4};
  ASSERT_EQ(NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0), 0);
  // Makes a port of the test's own current, so that a polygon built without restoring the port
  // would be noticed below.
  SetGWorld(world, nullptr);
  const POINT square[] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
  Region region(CreatePolygonRgn(square, 4, ALTERNATE));
  CGrafPtr current = nullptr;
  GetGWorld(&current, nullptr);
  EXPECT_EQ(current, world);
  EXPECT_EQ(Box(region.handle), (RECT{0, 0, 4, 4}));
  // Four sides along the axes must come out as one plain rectangle, not as a complex region.
  EXPECT_EQ(CombineRgn(region.handle, region.handle, nullptr, RGN_COPY), SIMPLEREGION);
  DisposeGWorld(world);
}

}  // namespace
