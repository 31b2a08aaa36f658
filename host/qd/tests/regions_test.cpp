/*
 * Checks region arithmetic by comparing the exact rectangle lists and bounds left behind, not just
 * the area covered. The helpers build the inputs, one from a single rectangle and the other by
 * folding a list into a union, and their results dispose of the region when they go out of scope.
 * The expected lists run by top and then by left, so a change in how regions are stored breaks
 * these tests even where the shape stays right.
 */
#include <gtest/gtest.h>

#include <memory>

#include "QDRegions.h"

namespace {

struct RgnDeleter {
  void operator()(RgnHandle region) const { DisposeRgn(region); }
};
using Region = std::unique_ptr<OpaqueRgnHandle, RgnDeleter>;

// Takes left, top, right, bottom, while a braced Rect runs top, left, bottom, right: MakeRect(10,
// 5, 20, 10) is Rect{5, 10, 10, 20}.
Region MakeRect(int16_t left, int16_t top, int16_t right, int16_t bottom) {
  Region region(NewRgn());
  SetRectRgn(region.get(), left, top, right, bottom);
  return region;
}

Region UnionOf(std::initializer_list<Rect> rects) {
  Region region(NewRgn());
  Region part(NewRgn());
  for (const Rect& r : rects) {
    RectRgn(part.get(), &r);
    // The running union is source and destination at once, so every caller also depends on
    // UnionRgn working in place.
    UnionRgn(region.get(), part.get(), region.get());
  }
  return region;
}

TEST(Regions, UnionOfOverlappingRectanglesIsBandedAndMerged) {
  // Two 10 x 10 squares overlapping by 5 in both directions.
  Region region = UnionOf({Rect{0, 0, 10, 10}, Rect{5, 5, 15, 15}});
  // Rows 0 to 5 hold columns 0 to 10, rows 5 to 10 hold both squares as one span 0 to 15, and rows
  // 10 to 15 hold 5 to 15.
  std::vector<Rect> expected{{0, 0, 5, 10}, {5, 0, 10, 15}, {10, 5, 15, 15}};
  EXPECT_EQ(region->rects, expected);
  EXPECT_EQ(region->bounds, (Rect{0, 0, 15, 15}));
}

TEST(Regions, TouchingRectanglesMergeIntoOne) {
  Region sideBySide = UnionOf({Rect{0, 0, 10, 5}, Rect{0, 5, 10, 10}});
  EXPECT_TRUE(IsRegionRectangular(sideBySide.get()));
  // The first pair joins within one band; this one needs two bands with equal columns to join at
  // row 5.
  Region stacked = UnionOf({Rect{0, 0, 5, 10}, Rect{5, 0, 10, 10}});
  EXPECT_TRUE(IsRegionRectangular(stacked.get()));
  EXPECT_EQ(stacked->rects.front(), (Rect{0, 0, 10, 10}));
}

TEST(Regions, SameAreaBuiltTwoWaysIsEqual) {
  // An L: a full-width top row and the lower left, once cut across and
  // once cut down.
  Region a = UnionOf({Rect{0, 0, 10, 20}, Rect{10, 0, 20, 10}});
  Region b = UnionOf({Rect{0, 0, 20, 10}, Rect{0, 10, 10, 20}});
  EXPECT_TRUE(EqualRgn(a.get(), b.get()));
}

TEST(Regions, IntersectionDifferenceAndXor) {
  Region a = MakeRect(0, 0, 10, 10);
  Region b = MakeRect(5, 5, 15, 15);
  Region result(NewRgn());

  SectRgn(a.get(), b.get(), result.get());
  EXPECT_EQ(result->rects, (std::vector<Rect>{{5, 5, 10, 10}}));

  DiffRgn(a.get(), b.get(), result.get());
  EXPECT_EQ(result->rects, (std::vector<Rect>{{0, 0, 5, 10}, {5, 0, 10, 5}}));

  XorRgn(a.get(), b.get(), result.get());
  // The middle band keeps two spans, 0 to 5 and 10 to 15; the gap between them is the shared
  // square.
  EXPECT_EQ(result->rects, (std::vector<Rect>{{0, 0, 5, 10}, {5, 0, 10, 5}, {5, 10, 10, 15}, {10, 5, 15, 15}}));
}

// Clipping to a rectangle, the common case, in place and to nothing, and a
// rectangle against a region of several bands.
TEST(Regions, RectanglesIntersectInPlaceToNothingAndAcrossBands) {
  Region a = MakeRect(0, 0, 10, 10);
  Region b = MakeRect(5, 5, 15, 15);
  SectRgn(a.get(), b.get(), a.get());
  EXPECT_EQ(a->rects, (std::vector<Rect>{{5, 5, 10, 10}}));
  EXPECT_EQ(a->bounds, (Rect{5, 5, 10, 10}));

  Region touching = MakeRect(10, 5, 20, 10);
  // Starts non-empty, so the checks show that old rectangles and bounds are replaced.
  Region result = MakeRect(1, 1, 2, 2);
  SectRgn(a.get(), touching.get(), result.get());
  EXPECT_TRUE(EmptyRgn(result.get()));
  EXPECT_EQ(result->bounds, (Rect{}));

  Region empty(NewRgn());
  // Here the destination is the second operand, where the first case used the first.
  SectRgn(empty.get(), b.get(), b.get());
  EXPECT_TRUE(EmptyRgn(b.get()));

  Region shape = UnionOf({Rect{0, 0, 10, 20}, Rect{10, 0, 20, 10}});
  Region window = MakeRect(5, 5, 15, 15);
  SectRgn(shape.get(), window.get(), result.get());
  EXPECT_EQ(result->rects, (std::vector<Rect>{{5, 5, 10, 15}, {10, 5, 15, 10}}));
  EXPECT_EQ(result->bounds, (Rect{5, 5, 15, 15}));
}

TEST(Regions, HoleInTheMiddle) {
  Region frame = MakeRect(0, 0, 30, 30);
  Region hole = MakeRect(10, 10, 20, 20);
  DiffRgn(frame.get(), hole.get(), frame.get());
  // A full band above the hole, one piece on each side of it and a full band below.
  EXPECT_EQ(frame->rects.size(), 4u);
  EXPECT_FALSE(PtInRgn(Point{15, 15}, frame.get()));
  // Points are row first: row 15, column 9 lies just left of the hole.
  EXPECT_TRUE(PtInRgn(Point{15, 9}, frame.get()));
  Rect insideHole{11, 11, 19, 19};
  Rect acrossEdge{5, 5, 15, 15};
  EXPECT_FALSE(RectInRgn(&insideHole, frame.get()));
  EXPECT_TRUE(RectInRgn(&acrossEdge, frame.get()));
}

TEST(Regions, PointTestIsHalfOpen) {
  Region r = MakeRect(2, 3, 6, 8);  // left 2, top 3, right 6, bottom 8
  EXPECT_TRUE(PtInRgn(Point{3, 2}, r.get()));
  EXPECT_TRUE(PtInRgn(Point{7, 5}, r.get()));
  EXPECT_FALSE(PtInRgn(Point{8, 5}, r.get()));
  EXPECT_FALSE(PtInRgn(Point{5, 6}, r.get()));
  EXPECT_FALSE(PtInRgn(Point{2, 2}, r.get()));
}

TEST(Regions, OffsetMovesAndClipsAtTheCoordinateRange) {
  Region r = UnionOf({Rect{0, 0, 10, 10}, Rect{20, 20, 30, 30}});
  OffsetRgn(r.get(), 5, -5);
  EXPECT_EQ(r->rects, (std::vector<Rect>{{-5, 5, 5, 15}, {15, 25, 25, 35}}));

  Region far = MakeRect(32000, 0, 32700, 10);
  OffsetRgn(far.get(), 700, 0);
  // The right edge would reach 33400 and stops at 32767; the next move takes the left edge to
  // 32800, so nothing remains.
  EXPECT_EQ(far->rects, (std::vector<Rect>{{0, 32700, 10, 32767}}));
  OffsetRgn(far.get(), 100, 0);
  EXPECT_TRUE(EmptyRgn(far.get()));
}

TEST(Regions, EmptyRectanglesAndNullHandles) {
  Region r(NewRgn());
  Rect inverted{10, 10, 5, 20};
  RectRgn(r.get(), &inverted);
  EXPECT_TRUE(EmptyRgn(r.get()));
  // Non-zero at first, so the comparison proves that the call writes the bounds.
  Rect bounds{1, 1, 1, 1};
  GetRegionBounds(r.get(), &bounds);
  EXPECT_EQ(bounds, Rect{});
  UnionRgn(nullptr, r.get(), r.get());
  EXPECT_TRUE(EmptyRgn(nullptr));
  EXPECT_FALSE(PtInRgn(Point{}, nullptr));
}

}  // namespace
