// Drawing primitives into memory DCs over small DIBs of 32 and 8 bits,
// both row orders: pictures compared pixel for pixel, ovals and arcs by
// their properties, gradients by their ends and steps.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "CHRegion.h"
#include "WinDrawing.h"
#include "canvas_test_support.h"

namespace gditest {
namespace {

// The name ends up in the names of the generated tests, so it has to be unique and made of
// letters, digits or underscores.
struct Surface {
  const char* name;
  WORD bitCount;
  bool bottomUp;
};

// GoogleTest finds this by argument lookup and uses it to show the parameter; without it a failure
// would list the structure's raw bytes.
void PrintTo(const Surface& surface, std::ostream* out) { *out << surface.name; }

const Surface kSurfaces[] = {{"Deep32BottomUp", 32, true}, {"Deep32TopDown", 32, false}, {"Indexed8BottomUp", 8, true}};

class DrawingTest : public testing::TestWithParam<Surface> {
 protected:
  // The parameter is set before the fixture is constructed, so a member initialiser may already
  // read it. Each test gets a fresh canvas, 12 wide and 7 high.
  Canvas canvas{12, 7, GetParam().bitCount, GetParam().bottomUp};
};

TEST_P(DrawingTest, RectangleFillsInsideItsFrame) {
  canvas.Fill('R');
  Owned<CHBrush> white(kWhite);
  canvas.context()->SetBrush(white.object);
  // Right and bottom are exclusive: the shape takes columns 2 to 8 and rows 1 to 4. The black
  // pen's frame lies inside that, leaving 5 x 2 pixels for the brush.
  EXPECT_TRUE(Rectangle(canvas.dc(), 2, 1, 9, 5));
  EXPECT_EQ(canvas.Read(), (Picture{
                               "RRRRRRRRRRRR",
                               "RRKKKKKKKRRR",
                               "RRK.....KRRR",
                               "RRK.....KRRR",
                               "RRKKKKKKKRRR",
                               "RRRRRRRRRRRR",
                               "RRRRRRRRRRRR",
                           }));
}

TEST_P(DrawingTest, FillRectCoversExactlyItsRectangleAndTheNullBrushNothing) {
  canvas.Fill('.');
  Owned<CHBrush> red(kRed);
  const RECT rect{1, 2, 4, 5};
  EXPECT_EQ(Wyndle::FillRect(canvas.dc(), &rect, red.handle<HBRUSH>()), 1);
  // This covers the whole canvas, so a null brush that painted anything would wipe out the red
  // block. The call still answers 1.
  const RECT everything{0, 0, 12, 7};
  EXPECT_EQ(Wyndle::FillRect(canvas.dc(), &everything, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH))), 1);
  EXPECT_EQ(canvas.Read(), (Picture{
                               "............",
                               "............",
                               ".RRR........",
                               ".RRR........",
                               ".RRR........",
                               "............",
                               "............",
                           }));
  // The DC's own brush is selected again afterwards.
  EXPECT_EQ(canvas.context()->GetBrush(), CHObject::FromHandle(GetStockObject(BLACK_BRUSH)));
}

TEST_P(DrawingTest, FrameRectIsOnePixelInTheBrushColourWhateverThePen) {
  canvas.Fill('.');
  // The wide pen is there to be ignored: the frame must come out one pixel thick in the brush's
  // colour, and the pen must keep its width of 3.
  Owned<CHPen> wide(PS_SOLID, 3, kBlack);
  canvas.context()->SetPen(wide.object);
  Owned<CHBrush> blue(kBlue);
  const RECT rect{1, 1, 6, 5};
  EXPECT_EQ(Wyndle::FrameRect(canvas.dc(), &rect, blue.handle<HBRUSH>()), 1);
  EXPECT_EQ(canvas.Read(), (Picture{
                               "............",
                               ".BBBBB......",
                               ".B...B......",
                               ".B...B......",
                               ".BBBBB......",
                               "............",
                               "............",
                           }));
  EXPECT_EQ(wide->GetWidth(), 3);
  // Nothing while the null pen is selected.
  canvas.context()->SetPen(static_cast<CHPen*>(CHObject::FromHandle(GetStockObject(NULL_PEN))));
  const RECT other{7, 1, 10, 4};
  Wyndle::FrameRect(canvas.dc(), &other, blue.handle<HBRUSH>());
  EXPECT_EQ(canvas.At(7, 1), kWhite);
}

TEST_P(DrawingTest, ExclusiveOrDrawingTwiceRestores) {
  // Colours whose complements the 8-bit colour table holds as well.
  canvas.Write(Picture{
      "KKKKKKKKKKKK",
      "KYYYYYYYYYYK",
      "KYBBBBBBBBYK",
      "KYB......BYK",
      "KYBBBBBBBBYK",
      "KYYYYYYYYYYK",
      "KKKKKKKKKKKK",
  });
  const Picture before = canvas.Read();
  Owned<CHBrush> white(kWhite);
  canvas.context()->SetBrush(white.object);
  // PATINVERT combines the pixels with the brush by exclusive or, and white flips all colour bits:
  // yellow 0xFFFF00 becomes blue 0x0000FF. Doing it again flips them back.
  EXPECT_EQ(PatBlt(canvas.dc(), 1, 1, 6, 4, PATINVERT), 1);
  EXPECT_NE(canvas.Read(), before);
  EXPECT_EQ(canvas.At(1, 1), kBlue);  // yellow complemented
  PatBlt(canvas.dc(), 1, 1, 6, 4, PATINVERT);
  EXPECT_EQ(canvas.Read(), before);

  const RECT focus{0, 0, 12, 7};
  EXPECT_EQ(DrawFocusRect(canvas.dc(), &focus), 1);
  const Picture dotted = canvas.Read();
  EXPECT_NE(dotted, before);
  // Row 3 without its first and last columns is inside the focus frame and must not change.
  EXPECT_EQ(dotted[3].substr(1, 10), before[3].substr(1, 10)) << "the inside stays";
  int changed = 0;
  // Counts the changed pixels of the top row. Some but not all may differ, which proves the dots
  // without fixing where they start.
  for (int x = 0; x < 12; ++x) changed += dotted[0][x] != before[0][x];
  EXPECT_GT(changed, 2);
  EXPECT_LT(changed, 12) << "dotted, not solid";
  DrawFocusRect(canvas.dc(), &focus);
  EXPECT_EQ(canvas.Read(), before);
}

TEST_P(DrawingTest, PatBltPaintsWithTheSelectedBrushForOtherOperations) {
  canvas.Fill('.');
  Owned<CHBrush> green(kGreen);
  canvas.context()->SetBrush(green.object);
  // Any operation but the inverting one is expected to paint with the selected brush, so BLACKNESS
  // gives green here and not black.
  PatBlt(canvas.dc(), 10, 5, 2, 2, BLACKNESS);
  EXPECT_EQ(canvas.At(10, 5), kGreen);
  EXPECT_EQ(canvas.At(11, 6), kGreen);
  EXPECT_EQ(canvas.At(9, 5), kWhite);
}

TEST_P(DrawingTest, InvertRectComplementsItsPixels) {
  canvas.Fill('.');
  const RECT rect{0, 0, 2, 1};
  EXPECT_EQ(Wyndle::InvertRect(canvas.dc(), &rect), 1);
  EXPECT_EQ(canvas.Read()[0], "KK..........");
}

TEST_P(DrawingTest, LinesRunFromThePenPositionWithAWidePen) {
  canvas.Fill('.');
  Owned<CHPen> red(PS_SOLID, 2, kRed);
  canvas.context()->SetPen(red.object);
  MoveToEx(canvas.dc(), 1, 1, nullptr);
  // The pen hangs down and to the right of its position and the end point is drawn too: x from 1
  // to 5 with a pen 2 wide fills columns 1 to 6, on rows 1 and 2.
  EXPECT_EQ(Wyndle::LineTo(canvas.dc(), 5, 1), 1);
  canvas.context()->SetPen(static_cast<CHPen*>(CHObject::FromHandle(GetStockObject(NULL_PEN))));
  Wyndle::LineTo(canvas.dc(), 5, 5);
  EXPECT_EQ(canvas.context()->GetPenPosition().y, 5) << "the null pen moves without drawing";
  EXPECT_EQ(canvas.Read(), (Picture{
                               "............",
                               ".RRRRRR.....",
                               ".RRRRRR.....",
                               "............",
                               "............",
                               "............",
                               "............",
                           }));
}

TEST_P(DrawingTest, GetPixelAnswersColourWordsAndNothingOutside) {
  canvas.Fill('.');
  Owned<CHBrush> red(kRed);
  const RECT rect{3, 4, 4, 5};
  Wyndle::FillRect(canvas.dc(), &rect, red.handle<HBRUSH>());
  // Red is in the third byte, the same 0xRRGGBB order that the brushes take.
  EXPECT_EQ(Wyndle::GetPixel(canvas.dc(), 3, 4), 0x00FF0000u);
  EXPECT_EQ(Wyndle::GetPixel(canvas.dc(), 0, 0), 0x00FFFFFFu);
  // Column 12 is the first past the right edge. A point off the bitmap and a missing DC get the
  // same answer, CLR_INVALID.
  EXPECT_EQ(Wyndle::GetPixel(canvas.dc(), 12, 0), CLR_INVALID);
  EXPECT_EQ(Wyndle::GetPixel(canvas.dc(), 0, -1), CLR_INVALID);
  EXPECT_EQ(Wyndle::GetPixel(nullptr, 0, 0), CLR_INVALID);
}

TEST_P(DrawingTest, SetPixelPaintsOnePixelAndAnswersTheColourItHolds) {
  canvas.Fill('.');
  EXPECT_EQ(SetPixel(canvas.dc(), 1, 0, kRed), kRed);
  EXPECT_EQ(SetPixel(canvas.dc(), 11, 6, 0xFF000000u | kBlue), kBlue) << "the top byte is not a colour";
  // A colour the bitmap cannot hold: an indexed pixel keeps its colour.
  const COLORREF grey = 0x123456;
  // The answer is the colour the pixel ends up with, not the one asked for. The 8-bit table has no
  // such grey, so there the pixel stays white from the fill and white is answered.
  EXPECT_EQ(SetPixel(canvas.dc(), 0, 6, grey), GetParam().bitCount == 8 ? kWhite : grey);
  for (const POINT outside : {POINT{12, 0}, POINT{0, 7}, POINT{-1, 3}}) {
    EXPECT_EQ(SetPixel(canvas.dc(), outside.x, outside.y, kRed), CLR_INVALID);
  }
  Owned<CHRegion> clip(RECT{0, 0, 6, 3});
  canvas.context()->SetClipRegion(clip.object);
  EXPECT_EQ(SetPixel(canvas.dc(), 7, 1, kRed), CLR_INVALID) << "outside the clip";
  // (5, 2) is the last pixel inside the clip, whose right and bottom edges are exclusive.
  EXPECT_EQ(SetPixel(canvas.dc(), 5, 2, kGreen), kGreen);
  EXPECT_EQ(SetPixel(nullptr, 0, 0, kRed), CLR_INVALID);
  Picture expected(7, "............");
  expected[0][1] = 'R';
  expected[2][5] = 'G';
  expected[6][11] = 'B';
  // The picture shows a question mark for a colour that has no letter of its own.
  if (GetParam().bitCount == 32) expected[6][0] = '?';
  EXPECT_EQ(canvas.Read(), expected);
}

TEST_P(DrawingTest, RegionsFillAndFrameWithTheBrush) {
  canvas.Fill('.');
  Owned<CHRegion> region(RECT{1, 1, 8, 6});
  Owned<CHBrush> yellow(kYellow), blue(kBlue);
  EXPECT_EQ(Wyndle::FillRgn(canvas.dc(), region.handle<HRGN>(), yellow.handle<HBRUSH>()), 1);
  // The region is 7 x 5, and a frame 2 thick on every side, drawn inwards, leaves a 3 x 1 strip of
  // yellow: columns 3 to 5 of row 3.
  EXPECT_EQ(Wyndle::FrameRgn(canvas.dc(), region.handle<HRGN>(), blue.handle<HBRUSH>(), 2, 2), 1);
  EXPECT_EQ(canvas.Read(), (Picture{
                               "............",
                               ".BBBBBBB....",
                               ".BBBBBBB....",
                               ".BBYYYBB....",
                               ".BBBBBBB....",
                               ".BBBBBBB....",
                               "............",
                           }));
}

TEST_P(DrawingTest, DrawingKeepsToTheClipRegion) {
  canvas.Fill('.');
  Owned<CHRegion> clip(RECT{0, 0, 6, 3});
  canvas.context()->SetClipRegion(clip.object);
  Owned<CHBrush> red(kRed);
  // Cut to the clip, (4, 2) to (8, 4) becomes (4, 2) to (6, 3): two pixels of row 2 and none of
  // row 3.
  const RECT rect{4, 2, 8, 4};
  Wyndle::FillRect(canvas.dc(), &rect, red.handle<HBRUSH>());
  EXPECT_EQ(canvas.Read()[2], "....RR......");
  EXPECT_EQ(canvas.Read()[3], "............");
}

INSTANTIATE_TEST_SUITE_P(Surfaces, DrawingTest, testing::ValuesIn(kSurfaces),
                         [](const testing::TestParamInfo<Surface>& info) { return std::string(info.param.name); });

// Ovals and arcs, checked by properties on a larger canvas.
class ShapesTest : public testing::Test {
 protected:
  ShapesTest() { canvas.Fill('.'); }
  // Counts pixels of any colour but white, right and bottom excluded. It relies on the white fill
  // in the constructor, so a test that draws twice has to fill again in between.
  int Count(int left, int top, int right, int bottom) const {
    int count = 0;
    for (int y = top; y < bottom; ++y) {
      for (int x = left; x < right; ++x) count += canvas.At(x, y) != kWhite;
    }
    return count;
  }
  Canvas canvas{64, 48};
};

TEST_F(ShapesTest, AnEllipseFillsItsBoxMovedOnePixelSymmetricallyWithItsArea) {
  Owned<CHBrush> red(kRed);
  canvas.context()->SetBrush(red.object);
  EXPECT_EQ(Ellipse(canvas.dc(), 10, 8, 50, 38), 1);  // drawn in (11, 9) to (51, 39)
  // The four strips around the expected box must be empty, which shows both the shift by one pixel
  // and that nothing spills over.
  EXPECT_EQ(Count(0, 0, 64, 9) + Count(0, 39, 64, 48) + Count(0, 0, 11, 48) + Count(51, 0, 64, 48), 0);
  for (int y = 9; y < 39; ++y) {
    for (int x = 11; x < 51; ++x) {
      // Columns 11 to 50 mirror as 61 - x and rows 9 to 38 as 47 - y, each constant being the sum
      // of the first and last index.
      ASSERT_EQ(canvas.At(x, y), canvas.At(61 - x, y)) << x << "," << y;
      ASSERT_EQ(canvas.At(x, y), canvas.At(x, 47 - y)) << x << "," << y;
    }
  }
  // Half the box's sides are 20 and 15, so the area is about 942 pixels, and the 2 % allowed is
  // about 19 of them for the stepped edge.
  const double area = 3.14159265 * 20 * 15;
  EXPECT_NEAR(Count(0, 0, 64, 48), area, area * 0.02);
  EXPECT_EQ(canvas.At(11, 23), kBlack) << "framed in the pen";
  EXPECT_EQ(canvas.At(31, 23), kRed);
}

TEST_F(ShapesTest, AQuarterArcStaysInItsQuadrantAndAFullOneGoesRound) {
  // From three o'clock counter-clockwise to twelve: the upper-right quarter.
  EXPECT_EQ(Arc(canvas.dc(), 0, 0, 40, 40, 40, 20, 20, 0), 1);
  EXPECT_GT(Count(20, 0, 40, 20), 20);
  // The lower strip starts at row 21, not 20, because the arc begins at height 20 and its pen may
  // mark that row.
  EXPECT_EQ(Count(0, 0, 20, 48) + Count(20, 21, 64, 48), 0);

  canvas.Fill('.');
  // Equal start and end points mean the whole way round, not an empty arc.
  Arc(canvas.dc(), 0, 0, 40, 40, 40, 20, 40, 20);
  for (const auto& [left, top] : {std::pair{0, 0}, {20, 0}, {0, 20}, {20, 20}}) {
    EXPECT_GT(Count(left, top, left + 20, top + 20), 20) << left << "," << top;
  }
  EXPECT_EQ(canvas.At(20, 20), kWhite) << "only the outline";
}

// Lines and arcs of the null pen draw nothing.
TEST_F(ShapesTest, TheNullPenDrawsNoLinesOrArcs) {
  canvas.context()->SetPen(static_cast<CHPen*>(CHObject::FromHandle(GetStockObject(NULL_PEN))));
  Arc(canvas.dc(), 0, 0, 40, 40, 40, 20, 40, 20);
  Wyndle::LineTo(canvas.dc(), 30, 30);
  EXPECT_EQ(Count(0, 0, 64, 48), 0);
}

TEST_F(ShapesTest, GradientsRunFromTheFirstVertexColourToTheSecond) {
  // Colour channels are 16 bits wide with the visible part in the high byte, so 0xFF00 is full
  // strength. The vertices are red at (0, 0), blue at (16, 48) and green at (64, 48).
  TRIVERTEX vertices[3] = {{0, 0, 0xFF00, 0, 0, 0}, {16, 48, 0, 0, 0xFF00, 0}, {64, 48, 0, 0xFF00, 0, 0}};
  // Each entry names two vertices as opposite corners. The first spans (0, 0) to (16, 48); the
  // second would reach column 64, which is why white at (16, 10) proves it was left out.
  GRADIENT_RECT rects[2] = {{0, 1}, {0, 2}};
  EXPECT_TRUE(GradientFill(canvas.dc(), vertices, 3, rects, 2, GRADIENT_FILL_RECT_V));
  const auto red = [&](int x, int y) { return static_cast<int>(canvas.At(x, y) >> 16); };
  const auto blue = [&](int x, int y) { return static_cast<int>(canvas.At(x, y) & 0xFF); };
  // The ends get some tolerance, since with 48 rows the last one is still a step short of the
  // second colour.
  EXPECT_GE(red(5, 0), 0xF0);
  EXPECT_LE(blue(5, 0), 0x0F);
  EXPECT_LE(red(5, 47), 0x0F);
  EXPECT_GE(blue(5, 47), 0xF0);
  for (int y = 1; y < 48; ++y) {
    ASSERT_LE(red(5, y), red(5, y - 1)) << y;
    ASSERT_GE(blue(5, y), blue(5, y - 1)) << y;
    ASSERT_EQ(canvas.At(5, y), canvas.At(15, y)) << "rows are even";
  }
  EXPECT_EQ(canvas.At(16, 10), kWhite) << "the second rectangle is not drawn";

  canvas.Fill('.');
  EXPECT_TRUE(GradientFill(canvas.dc(), vertices, 3, rects, 1, GRADIENT_FILL_RECT_H));
  EXPECT_GE(red(0, 5), 0xF0);
  // Only 16 columns make up this gradient, so the last one may be a sixteenth short of full blue:
  // 255 * 15 / 16 is about 239, or 0xEF, hence the looser bound.
  EXPECT_GE(blue(15, 5), 0xE0);
  for (int x = 1; x < 16; ++x) ASSERT_LE(red(x, 5), red(x - 1, 5)) << x;

  // Vertex indices past the count are refused.
  GRADIENT_RECT outside{0, 3};
  EXPECT_FALSE(GradientFill(canvas.dc(), vertices, 3, &outside, 1, GRADIENT_FILL_RECT_V));
  EXPECT_FALSE(GradientFill(canvas.dc(), vertices, 3, rects, 0, GRADIENT_FILL_RECT_V));
}

TEST(DrawingBadInput, HugeShapesDrawOnlyWhatTheBitmapShows) {
  Canvas canvas(8, 8);
  canvas.Fill('.');
  // Each coordinate fits into 16 bits, but the box is 64000 wide, which does not. The frame takes
  // 30000 from each side and leaves about -2000 to 2000 for the brush, so the canvas lies wholly
  // in the red.
  Owned<CHPen> wide(PS_SOLID, 30000, kBlack);
  canvas.context()->SetPen(wide.object);
  Owned<CHBrush> red(kRed);
  canvas.context()->SetBrush(red.object);
  EXPECT_EQ(Ellipse(canvas.dc(), -32000, -32000, 32000, 32000), 1);
  EXPECT_EQ(Arc(canvas.dc(), -32000, -32000, 32000, 32000, 0, 0, 0, 0), 1);
  EXPECT_TRUE(Rectangle(canvas.dc(), -32000, -32000, 32000, 32000));
  EXPECT_EQ(canvas.At(4, 4), kRed) << "filled inside the wide frames";
}

TEST(DrawingBadInput, FourBitBitmapsAndStaleContextsDrawNothing) {
  Canvas canvas(8, 2, 4);
  // At 4 bits a pixel, 8 pixels take 4 bytes, so two rows make the 8 bytes copied here and
  // compared afterwards.
  const std::vector<uint8_t> before(static_cast<const uint8_t*>(canvas.bitmap()->GetImageBuffer().GetData()),
                                    static_cast<const uint8_t*>(canvas.bitmap()->GetImageBuffer().GetData()) + 8);
  Owned<CHBrush> red(kRed);
  const RECT rect{0, 0, 8, 2};
  // The calls report success even where nothing can be drawn: on a 4-bit bitmap, on a deleted DC
  // and without a rectangle.
  EXPECT_EQ(Wyndle::FillRect(canvas.dc(), &rect, red.handle<HBRUSH>()), 1);
  EXPECT_TRUE(Rectangle(canvas.dc(), 0, 0, 8, 2));
  const auto* after = static_cast<const uint8_t*>(canvas.bitmap()->GetImageBuffer().GetData());
  EXPECT_EQ(std::vector<uint8_t>(after, after + 8), before);

  const HDC stale = CreateCompatibleDC(nullptr);
  DeleteDC(stale);
  EXPECT_EQ(Wyndle::FillRect(stale, &rect, red.handle<HBRUSH>()), 1);
  EXPECT_EQ(Wyndle::LineTo(stale, 3, 3), 1);
  EXPECT_EQ(Wyndle::FillRect(canvas.dc(), nullptr, red.handle<HBRUSH>()), 1);
}

}  // namespace
}  // namespace gditest
