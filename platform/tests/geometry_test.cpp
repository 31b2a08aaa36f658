// CRect, CSize, CGraphicsUtilities and CMathUtilities.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "CGraphicsUtilities.h"
#include "CMathUtilities.h"
#include "CRect.h"

namespace {

// Holds the edges as left, top, right, bottom, while a Rect literal runs top, left, bottom, right.
// Expected values in this file follow the Edges order, so Rect{1, 2, 3, 4} corresponds to Edges{2,
// 1, 4, 3}.
struct Edges {
  short left, top, right, bottom;
  bool operator==(const Edges&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// Edges. Without it a failed comparison prints raw bytes.
void PrintTo(const Edges& e, std::ostream* out) {
  *out << "(" << e.left << ", " << e.top << ", " << e.right << ", " << e.bottom << ")";
}

// Reorders by field name. A CRect can be passed too, since it converts to its Rect base.
Edges Of(const Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

TEST(CRect, StoresWin32OrderAsQuickDraw) {
  // The constructor takes left, top, right, bottom, which is not the order of the Rect fields it
  // fills.
  const CRect rect(10, 20, 30, 60);
  EXPECT_EQ(rect.left, 10);
  EXPECT_EQ(rect.top, 20);
  EXPECT_EQ(rect.right, 30);
  EXPECT_EQ(rect.bottom, 60);
  EXPECT_EQ(Of(CRect()), (Edges{0, 0, 0, 0}));
  // Here top is 1 and left is 2. Copying from a Rect goes field by field, with no swap to the
  // constructor's order.
  const Rect plain{1, 2, 3, 4};
  EXPECT_EQ(Of(CRect(plain)), (Edges{2, 1, 4, 3}));
}

// The steps build on each other, so changing one shifts every expectation after it. Moves keep the
// size of 20 by 40, resizing keeps the top left corner, and Inset takes its amount off both sides:
// 5 to 16 inset by 2 becomes 7 to 14.
TEST(CRect, MovesAndResizes) {
  CRect rect(10, 20, 30, 60);
  rect.OffsetTo(0, 0);
  EXPECT_EQ(Of(rect), (Edges{0, 0, 20, 40}));
  rect.OffsetBy(5, -5);
  EXPECT_EQ(Of(rect), (Edges{5, -5, 25, 35}));
  rect.ResizeTo(10, 10);
  EXPECT_EQ(Of(rect), (Edges{5, -5, 15, 5}));
  rect.ResizeBy(1, 2);
  EXPECT_EQ(Of(rect), (Edges{5, -5, 16, 7}));
  rect.Inset(2, 3);
  EXPECT_EQ(Of(rect), (Edges{7, -2, 14, 4}));
  // 7 + 32767 is 32774, which wraps to -32762 as a short.
  rect.OffsetBy(32767, 0);  // the fields keep their low 16 bits
  EXPECT_EQ(rect.left, static_cast<short>(7 + 32767));
}

TEST(CRect, ScaleToFitKeepsTheAspectRatio) {
  CRect wide(0, 0, 200, 50);
  // The smaller of the two ratios wins: 100 / 200 gives 0.5 and 100 / 50 gives 2, so both sides
  // are halved to 100 by 25.
  wide.ScaleToFit(100, 100);
  EXPECT_EQ(Of(wide), (Edges{0, 0, 100, 25}));
  CRect tall(3, 4, 53, 204);
  // A size of 50 by 200 is halved to 25 by 100, and the top left corner stays at (3, 4).
  tall.ScaleToFit(100, 100);
  EXPECT_EQ(Of(tall), (Edges{3, 4, 28, 104}));
  CRect empty(0, 0, 0, 10);
  empty.ScaleToFit(100, 100);  // a zero width divides by nothing
  EXPECT_EQ(empty.right, 100);
}

TEST(CRect, CentresAndAligns) {
  CRect rect(0, 0, 10, 10);
  // The spare 5 units are halved as integers, so the offset is 2 and the odd unit ends up on the
  // right and at the bottom.
  rect.CentreInRect(CRect(0, 0, 15, 15));
  EXPECT_EQ(Of(rect), (Edges{2, 2, 12, 12}));
  const CRect outer(0, 0, 100, 50);
  // The expected edges show how the value splits: the low two bits place the rectangle vertically
  // (1 centre, 2 top, 3 bottom), the next two horizontally (4 centre, 8 left, 12 right). An axis
  // whose bits are zero keeps its position, which is why 1 alone leaves left at 2.
  const struct {
    short how;
    Edges expected;
  } cases[] = {{0, {2, 2, 12, 12}},          {3 | 12, {90, 40, 100, 50}}, {2 | 8, {0, 0, 10, 10}},
               {1 | 4, {45, 20, 55, 30}},    {1, {2, 20, 12, 30}},        {12, {90, 2, 100, 12}}};
  for (const auto& c : cases) {
    // Each case starts from a fresh copy at (2, 2, 12, 12), so no case depends on the one before.
    CRect moved(rect);
    moved.AlignInRect(outer, c.how);
    EXPECT_EQ(Of(moved), c.expected) << c.how;
  }
}

TEST(CSize, Assigns) {
  CSize size(3, 4);
  CSize other;
  other = size;
  EXPECT_EQ(other.width, 3);
  EXPECT_EQ(other.height, 4);
}

TEST(CGraphicsUtilities, FloatRectangles) {
  CGRect rect;
  CGraphicsUtilities::SetRect(rect, 1, 2, 3, 4);
  EXPECT_TRUE(CGraphicsUtilities::EqualRect(rect, CGRect{{1, 2}, {3, 4}}));
  // The overload with two numbers sets the size and puts the origin back to zero.
  CGraphicsUtilities::SetRect(rect, 5, 6);
  EXPECT_TRUE(CGraphicsUtilities::EqualRect(rect, CGRect{{0, 0}, {5, 6}}));
  // The far edges count as inside, unlike a half-open test: (5, 6) is in a rectangle of 5 by 6 at
  // the origin.
  EXPECT_TRUE(CGraphicsUtilities::IsInside(CGPoint{5, 6}, rect));
  EXPECT_TRUE(CGraphicsUtilities::IsInside(CGPoint{0, 0}, rect));
  EXPECT_FALSE(CGraphicsUtilities::IsInside(CGPoint{5.01f, 3}, rect));
  // The inset is taken from both sides, so 5 by 6 shrinks to 5 - 2 = 3 by 6 - 4 = 2.
  CGraphicsUtilities::InsetRect(rect, 1, 2);
  EXPECT_TRUE(CGraphicsUtilities::EqualRect(rect, CGRect{{1, 2}, {3, 2}}));
  CGPoint point;
  CGraphicsUtilities::AddPoint(point, CGPoint{1, 2}, CGPoint{3, 4});
  EXPECT_EQ(point.x, 4);
  CGraphicsUtilities::SubtractPoint(point, CGPoint{1, 2}, CGPoint{3, 5});
  EXPECT_EQ(point.y, -3);
  CGSize size;
  CGraphicsUtilities::SetSize(size, 7, 8);
  EXPECT_EQ(size.height, 8);
  CGraphicsUtilities::SetPoint(point, 9, 10);
  EXPECT_EQ(point.x, 9);
}

TEST(CGraphicsUtilities, UnionIgnoresEmptyRectangles) {
  // One zero side is enough to make a rectangle empty, whatever the other side is.
  const CGRect empty{{0, 0}, {0, 10}};
  const CGRect box{{5, 5}, {10, 10}};
  EXPECT_TRUE(CGraphicsUtilities::EqualRect(CGraphicsUtilities::UnionRect(empty, box), box));
  EXPECT_TRUE(CGraphicsUtilities::EqualRect(CGraphicsUtilities::UnionRect(box, empty), box));
  // Two empty rectangles give the zero rectangle, not the position of either.
  EXPECT_TRUE(CGraphicsUtilities::EqualRect(CGraphicsUtilities::UnionRect(empty, CGRect{{3, 3}, {4, 0}}),
                                            CGRect{{0, 0}, {0, 0}}));
  // The box ends at (15, 15) and the other at (1, 27), so the union runs from (-1, 5) to (15, 27),
  // which is 16 by 22.
  EXPECT_TRUE(CGraphicsUtilities::EqualRect(CGraphicsUtilities::UnionRect(box, CGRect{{-1, 7}, {2, 20}}),
                                            CGRect{{-1, 5}, {16, 22}}));
}

TEST(CGraphicsUtilities, ConvertsRectanglesAndPoints) {
  tagRECT win;
  // Edges are added up before the fraction is dropped: right is 1.9 + 2 = 3.9, cut to 3, and
  // bottom is 0.1, cut to 0. Cutting goes toward zero, so -1.9 becomes -1.
  CGraphicsUtilities::ConvertRect(CGRect{{1.9f, -1.9f}, {2.0f, 2.0f}}, win);
  EXPECT_EQ(win.left, 1);
  EXPECT_EQ(win.top, -1);
  EXPECT_EQ(win.right, 3);
  EXPECT_EQ(win.bottom, 0);
  CGraphicsUtilities::ConvertRect(CGRect{{3e10f, -3e10f}, {1, 1}}, win);  // saturated
  EXPECT_EQ(win.left, INT32_MAX);
  EXPECT_EQ(win.top, INT32_MIN);
  // A NaN has no integer value, so the result is pinned to the minimum.
  CGraphicsUtilities::ConvertRect(CGRect{{std::nanf(""), 0}, {1, 1}}, win);
  EXPECT_EQ(win.left, INT32_MIN);

  CGRect cg;
  CGraphicsUtilities::ConvertRect(tagRECT{10, 20, 30, 60}, cg);
  EXPECT_TRUE(CGraphicsUtilities::EqualRect(cg, CGRect{{10, 20}, {20, 40}}));
  CGraphicsUtilities::ConvertRect(Rect{20, 10, 60, 30}, cg);
  EXPECT_TRUE(CGraphicsUtilities::EqualRect(cg, CGRect{{10, 20}, {20, 40}}));

  Rect qd;
  // Narrowing to short keeps the low 16 bits rather than saturating: 70000 becomes 4464.
  CGraphicsUtilities::ConvertRect(tagRECT{70000, -1, 5, 6}, qd);
  EXPECT_EQ(Of(qd), (Edges{static_cast<short>(70000), -1, 5, 6}));
  // Right is 1.5 + 65536 = 65537.5, cut to 65537, whose low 16 bits are 1.
  CGraphicsUtilities::ConvertRect(CGRect{{1.5f, 2.5f}, {65536.0f, 1.0f}}, qd);
  EXPECT_EQ(Of(qd), (Edges{1, 2, 1, 3}));
  CGraphicsUtilities::ConvertRect(Rect{-2, -1, 3, 4}, win);
  EXPECT_EQ(win.left, -1);
  EXPECT_EQ(win.top, -2);

  CGPoint cgPoint;
  CGraphicsUtilities::ConvertPoint(tagPOINT{3, 4}, cgPoint);
  EXPECT_EQ(cgPoint.y, 4);
  // Point lists v before h, so 6 is the horizontal value and becomes x.
  CGraphicsUtilities::ConvertPoint(Point{5, 6}, cgPoint);
  EXPECT_EQ(cgPoint.x, 6);
  tagPOINT winPoint;
  CGraphicsUtilities::ConvertPoint(Point{-5, 6}, winPoint);
  EXPECT_EQ(winPoint.y, -5);
  Point qdPoint;
  CGraphicsUtilities::ConvertPoint(CGPoint{-1.7f, 2.9f}, qdPoint);
  EXPECT_EQ(qdPoint.h, -1);
  EXPECT_EQ(qdPoint.v, 2);
}

TEST(CGraphicsUtilities, ConvertsColours) {
  RGBColor colour;
  // Each 8-bit channel is repeated to fill 16 bits, so 0x80 becomes 0x8080 and 0xFF reaches the
  // full 0xFFFF.
  CGraphicsUtilities::ConvertColour(0x00FF8000u, colour);
  EXPECT_EQ(colour.red, 0xFFFF);
  EXPECT_EQ(colour.green, 0x8080);
  EXPECT_EQ(colour.blue, 0);
  UInt32 packed = 0;
  CGraphicsUtilities::ConvertColour(colour, packed);
  // The top byte was 0 on the way in and comes back as 0xFF, so the round trip keeps the colour
  // but not that byte.
  EXPECT_EQ(packed, 0xFFFF8000u);
  RGBColor highlight{1, 1, 1};
  CGraphicsUtilities::GetTextHighlightColour(highlight);
  EXPECT_EQ(highlight.blue, 0xFFFF);  // the theme's light blue
  EXPECT_LT(highlight.red, 0xFFFF);
}

TEST(CGraphicsUtilities, PositionsRectangles) {
  const Rect outer{0, 0, 100, 200};  // 200 wide, 100 high
  Rect inner{0, 0, 10, 20};
  CGraphicsUtilities::PositionRect(inner, outer, kRectPositionCentred);
  EXPECT_EQ(Of(inner), (Edges{90, 45, 110, 55}));
  CGraphicsUtilities::PositionRect(inner, outer, kRectPositionAlert);
  EXPECT_EQ(Of(inner), (Edges{90, 20, 110, 30}));
  // A rectangle of 150 in an outer height of 100 starts at the outer top. Plain centring would
  // have put it at -25.
  Rect tall{0, 0, 150, 20};
  CGraphicsUtilities::PositionRect(tall, outer, kRectPositionAlert);
  EXPECT_EQ(Of(tall), (Edges{90, 0, 110, 150}));
  // A position outside the known ones leaves the rectangle where it was.
  CGraphicsUtilities::PositionRect(tall, outer, static_cast<RectPosition>(7));
  EXPECT_EQ(Of(tall), (Edges{90, 0, 110, 150}));
}

TEST(CMathUtilities, MulDivRoundsHalfUpTowardZero) {
  EXPECT_EQ(CMathUtilities::MulDiv(7, 3, 2), 11);
  // The exact value is -2.5 and the result -2, so negative halves do not round away from zero as
  // the positive 10.5 above does.
  EXPECT_EQ(CMathUtilities::MulDiv(-5, 1, 2), -2);
  EXPECT_EQ(CMathUtilities::MulDiv(5, 1, -2), -2);
  EXPECT_EQ(CMathUtilities::MulDiv(100000, 100000, 100000), 100000);  // needs the 64-bit product
  // A zero divisor is answered with -1 instead of trapping.
  EXPECT_EQ(CMathUtilities::MulDiv(5, 7, 0), -1);
  EXPECT_EQ(CMathUtilities::MulDiv(INT32_MIN, -1, 1), INT32_MIN);  // cut to 32 bits
}

TEST(CMathUtilities, PowersOfTwo) {
  EXPECT_EQ(CMathUtilities::NextPowerOf2(0), 0u);
  EXPECT_EQ(CMathUtilities::NextPowerOf2(1), 1u);
  EXPECT_EQ(CMathUtilities::NextPowerOf2(5), 8u);
  EXPECT_EQ(CMathUtilities::NextPowerOf2(64), 64u);
  EXPECT_EQ(CMathUtilities::NextPowerOf2(0x80000000u), 0x80000000u);
  // The next power would be 2 to the 32nd, which does not fit in 32 bits, so the result is 0.
  EXPECT_EQ(CMathUtilities::NextPowerOf2(0x80000001u), 0u);
  EXPECT_FALSE(CMathUtilities::IsPowerOf2(0));
  EXPECT_TRUE(CMathUtilities::IsPowerOf2(1));
  EXPECT_FALSE(CMathUtilities::IsPowerOf2(6));
  EXPECT_EQ(CMathUtilities::GetFloat(1.5f), 1.5f);
}

TEST(CMathUtilities, MatricesTransformRowVectors) {
  TQ3Matrix4x4 translate, scale, product;
  CMathUtilities::Q3Matrix4x4_SetTranslate(&translate, 1, 2, 3);
  // Points are row vectors, so the translation sits in the last row, not the last column.
  EXPECT_EQ(translate.value[3][2], 3.0f);
  CMathUtilities::Q3Matrix4x4_SetIdentity(&scale);
  scale.value[0][0] = scale.value[1][1] = scale.value[2][2] = 2.0f;
  // Scale first, then translate.
  EXPECT_EQ(CMathUtilities::Q3Matrix4x4_Multiply(&scale, &translate, &product), &product);
  TQ3Point3D point{1, 1, 1};
  // Input and output are the same point, so the transform must read all three coordinates before
  // it writes. Each becomes 1 * 2 plus its translation: 3, 4, 5.
  CMathUtilities::Q3Point3D_Transform(&point, &product, &point);
  EXPECT_FLOAT_EQ(point.x, 3);
  EXPECT_FLOAT_EQ(point.y, 4);
  EXPECT_FLOAT_EQ(point.z, 5);
  // The product may overwrite an operand.
  CMathUtilities::Q3Matrix4x4_Multiply(&translate, &scale, &translate);
  // With the operands the other way round the scale also acts on the translation, so 1 becomes 2.
  EXPECT_FLOAT_EQ(translate.value[3][0], 2);
  TQ3Matrix4x4 halve;
  CMathUtilities::Q3Matrix4x4_SetIdentity(&halve);
  // The result is divided by w, so (4, 6, 8) comes out halved.
  halve.value[3][3] = 2.0f;  // w = 2
  TQ3Point3D halved;
  const TQ3Point3D original{4, 6, 8};
  CMathUtilities::Q3Point3D_Transform(&original, &halve, &halved);
  EXPECT_FLOAT_EQ(halved.x, 2);
  EXPECT_FLOAT_EQ(halved.z, 4);
}

TEST(CMathUtilities, SphericalPointsToVectors) {
  const TQ3SphericalPoint up{2, 0, 0};
  TQ3Vector3D vector;
  CMathUtilities::Q3SphericalPoint_ToVector3D(&up, &vector);
  EXPECT_FLOAT_EQ(vector.z, 2);
  // The float nearest to half of pi is not exact, so its cosine is tiny but not zero. That is why
  // the checks below use a tolerance.
  const TQ3SphericalPoint side{1, static_cast<float>(M_PI / 2), static_cast<float>(M_PI / 2)};
  CMathUtilities::Q3SphericalPoint_ToVector3D(&side, &vector);
  EXPECT_NEAR(vector.x, 0, 1e-6);
  EXPECT_NEAR(vector.y, 1, 1e-6);
  EXPECT_NEAR(vector.z, 0, 1e-6);
}

}  // namespace
