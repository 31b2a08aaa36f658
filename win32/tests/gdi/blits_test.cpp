// Blits between memory DCs over small DIBs: copies in every row order,
// the pixel-combining operations, masks, StretchDIBits from packed DIBs,
// indexed destinations, clipping to both bitmaps and the DC's clip, and
// window DCs as source and destination.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "CHRegion.h"
#include "CWindowManager.h"
#include "WinDrawing.h"
#include "WindowSystem.h"
#include "canvas_test_support.h"
#include "window_test_support.h"

namespace gditest {
namespace {

// Each picture test follows the same path: write or fill small canvases by legend characters, run
// a blit between their DCs, and compare the destination read back as a picture. Canvases read and
// write from the top row down whatever their memory order, so one expected picture serves both row
// orders. Copies are repeated over row orders and depths, and combinations over raster operations.
// Window DCs have no canvas to read, so those tests blit the window back into one and compare
// that. The four colours of this sprite make a swapped row or column visible.
const Picture kSprite{
    "RRGG",
    "RRGG",
    "BBYY",
    "BBYY",
};

struct Orientation {
  const char* name;
  bool sourceBottomUp;
  bool destinationBottomUp;
  // The default lets the first four rows of the table leave the depth out; the last four set 24.
  WORD destinationBits = 32;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to show the parameter;
// without it a failure would print the raw bytes of the struct.
void PrintTo(const Orientation& orientation, std::ostream* out) { *out << orientation.name; }

const Orientation kOrientations[] = {{"BottomUpToBottomUp", true, true},
                                     {"TopDownToBottomUp", false, true},
                                     {"BottomUpToTopDown", true, false},
                                     {"TopDownToTopDown", false, false},
                                     // 24-bit pixels are drawn through a 32-bit copy of the
                                     // area the copy and the clip cover.
                                     {"BottomUpToBottomUp24", true, true, 24},
                                     {"TopDownToBottomUp24", false, true, 24},
                                     {"BottomUpToTopDown24", true, false, 24},
                                     {"TopDownToTopDown24", false, false, 24}};

class CopyTest : public testing::TestWithParam<Orientation> {
 protected:
  CopyTest() {
    source.Write(kSprite);
    destination.Fill('.');
  }
  // GoogleTest sets the parameter before it constructs the fixture, so GetParam can be used in
  // these initialisers, which run before the constructor body paints the canvases.
  Canvas source{4, 4, 32, GetParam().sourceBottomUp};
  // Larger than the sprite and not square, so pixels written outside the copied area are seen.
  Canvas destination{6, 5, GetParam().destinationBits, GetParam().destinationBottomUp};
};

TEST_P(CopyTest, CopiesTheSameWayUpWholeAndABand) {
  EXPECT_TRUE(BitBlt(destination.dc(), 1, 1, 4, 4, source.dc(), 0, 0, SRCCOPY));
  EXPECT_EQ(destination.Read(), (Picture{
                                    "......",
                                    ".RRGG.",
                                    ".RRGG.",
                                    ".BBYY.",
                                    ".BBYY.",
                                }));
  destination.Fill('.');
  // The band of rows 1 and 2, three wide, at the top left.
  EXPECT_TRUE(BitBlt(destination.dc(), 0, 0, 3, 2, source.dc(), 1, 1, SRCCOPY));
  // The sprite's rows 1 and 2 from column 1 are "RGG" and "BYY"; as they differ, a band taken in
  // the wrong row order fails here.
  EXPECT_EQ(destination.Read(), (Picture{
                                    "RGG...",
                                    "BYY...",
                                    "......",
                                    "......",
                                    "......",
                                }));
}

// A sprite half off the bitmap writes only inside it, and only inside the
// DC's clip.
TEST_P(CopyTest, KeepsInsideBothBitmapsAndTheClip) {
  // Only the sprite's right half and top two rows fall inside, which puts "GG" at the lower left.
  // The next blit keeps the left half and bottom two rows, "BB" at the upper right, and its AND
  // with white leaves the source as it is.
  EXPECT_TRUE(BitBlt(destination.dc(), -2, 3, 4, 4, source.dc(), 0, 0, SRCCOPY));
  EXPECT_TRUE(BitBlt(destination.dc(), 4, -2, 4, 4, source.dc(), 0, 0, SRCAND));
  EXPECT_EQ(destination.Read(), (Picture{
                                    "....BB",
                                    "....BB",
                                    "......",
                                    "GG....",
                                    "GG....",
                                }));
  destination.Fill('.');
  // The clip is the top two rows over the full width, so the lower half of both blits below must
  // vanish.
  Owned<CHRegion> clip(RECT{0, 0, 6, 2});
  destination.context()->SetClipRegion(clip.object);
  BitBlt(destination.dc(), 0, 0, 4, 4, source.dc(), 0, 0, SRCCOPY);
  // Columns 2 and 3 already hold green, and green AND red is black; columns 4 and 5 are white and
  // take the green. That gives "RRKKGG".
  BitBlt(destination.dc(), 2, 0, 4, 4, source.dc(), 0, 0, SRCAND);
  EXPECT_EQ(destination.Read(), (Picture{
                                    "RRKKGG",
                                    "RRKKGG",
                                    "......",
                                    "......",
                                    "......",
                                }));
}

// The last argument turns the name field into the test's name, so names in the table must be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Orientations, CopyTest, testing::ValuesIn(kOrientations),
                         [](const testing::TestParamInfo<Orientation>& info) { return std::string(info.param.name); });

struct Combination {
  const char* name;
  DWORD rop;
  char source;
  // A '?' here stands for a result outside the legend's six colours.
  Picture expected;
};

void PrintTo(const Combination& combination, std::ostream* out) { *out << combination.name; }

// One pixel of each legend colour, so a single blit tries an operation on all of them.
const Picture kBackground{"RGBYK."};

// Two traces: yellow AND red is 0xFFFF00 & 0xFF0000, which is red, and yellow OR blue is white.
// Red OR blue is 0xFF00FF, which the legend lacks, so it reads as '?'.
const Combination kCombinations[] = {
    {"AndWithWhiteLeaves", SRCAND, '.', kBackground},
    {"PaintWithBlackLeaves", SRCPAINT, 'K', kBackground},
    {"AndNotWhiteMakesBlack", 0x220326, '.', Picture{"KKKKKK"}},
    {"AndWithRed", SRCAND, 'R', Picture{"RKKRKR"}},
    {"PaintWithBlue", SRCPAINT, 'B', Picture{"??B.B."}},
    {"CopyReplaces", SRCCOPY, 'G', Picture{"GGGGGG"}},
};

class CombineTest : public testing::TestWithParam<Combination> {};

TEST_P(CombineTest, CombinesWordByWordIn32And8Bits) {
  for (WORD depth : {32, 8}) {
    Canvas destination(6, 1, depth);
    destination.Write(kBackground);
    Canvas source(6, 1, 32, false);
    source.Fill(GetParam().source);
    EXPECT_TRUE(BitBlt(destination.dc(), 0, 0, 6, 1, source.dc(), 0, 0, GetParam().rop));
    Picture expected = GetParam().expected;
    if (depth == 8) {
      // Colours the table lacks keep the pixel's index.
      for (size_t i = 0; i < expected[0].size(); ++i) {
        if (expected[0][i] == '?') expected[0][i] = kBackground[0][i];
      }
    }
    EXPECT_EQ(destination.Read(), expected) << depth << " bits";
  }
}

INSTANTIATE_TEST_SUITE_P(Operations, CombineTest, testing::ValuesIn(kCombinations),
                         [](const testing::TestParamInfo<Combination>& info) { return std::string(info.param.name); });

TEST(MaskTest, AColourCopyIntoOneBitMakesTheMaskByTheBackgroundColour) {
  Canvas source(4, 4);
  source.Write(kSprite);
  SetBkColor(source.dc(), kGreen);
  Canvas mask(4, 4, 1);
  mask.Fill('.');
  EXPECT_TRUE(BitBlt(mask.dc(), 0, 0, 4, 4, source.dc(), 0, 0, SRCCOPY));
  // Pixels equal to the source DC's background colour, here green, become set bits, which a
  // one-bit canvas reads as black; other colours read as white.
  EXPECT_EQ(mask.Read(), (Picture{
                             "..KK",
                             "..KK",
                             "....",
                             "....",
                         }));
  // The mask colour read back with GetPixel is the very pixel's.
  SetBkColor(source.dc(), Wyndle::GetPixel(source.dc(), 3, 3));
  BitBlt(mask.dc(), 0, 0, 4, 4, source.dc(), 0, 0, SRCAND);
  // Row 3 was all white after the first blit, so the black pair can come only from the yellow now
  // set as the background colour.
  EXPECT_EQ(mask.Read()[3], "..KK");
}

// A packed DIB of 32-bit pixels, rows in the given order.
struct PackedDIB {
  PackedDIB(int width, int height, const Picture& topDown) : info(width, height, 32) {
    for (int row = 0; row < std::abs(height); ++row) {
      // With height 2 the first row in memory is picture row 1, the bottom one; with -2 it is
      // picture row 0. Rows of 32-bit pixels need no padding, so the words can simply follow each
      // other.
      const std::string& line = topDown[height > 0 ? std::abs(height) - 1 - row : row];
      for (char c : line) pixels.push_back(ColourOf(c));
    }
  }
  BitmapInfo info;
  std::vector<uint32_t> pixels;
};

TEST(StretchDIBitsTest, ScalesCopiesAndCombinesWithoutScaling) {
  PackedDIB dib(2, 2, Picture{"RG", "BY"});
  Canvas canvas(6, 4);
  canvas.Fill('.');
  EXPECT_EQ(StretchDIBits(canvas.dc(), 0, 0, 4, 4, 0, 0, 2, 2, dib.pixels.data(), dib.info.Get(), DIB_RGB_COLORS,
                          SRCCOPY),
            4);
  EXPECT_EQ(canvas.Read(), (Picture{
                               "RRGG..",
                               "RRGG..",
                               "BBYY..",
                               "BBYY..",
                           }));
  canvas.Fill('K');
  // Unlike the copy above, a combining operation does not scale: the 2 x 2 source lands at its own
  // size in the top left corner. The answer is still the requested height of 4.
  EXPECT_EQ(StretchDIBits(canvas.dc(), 0, 0, 4, 4, 0, 0, 2, 2, dib.pixels.data(), dib.info.Get(), DIB_RGB_COLORS,
                          SRCPAINT),
            4);
  EXPECT_EQ(canvas.Read(), (Picture{
                               "RGKKKK",
                               "BYKKKK",
                               "KKKKKK",
                               "KKKKKK",
                           }));
}

TEST(StretchDIBitsTest, BottomUpSourceRowsCountFromTheBottom) {
  PackedDIB bottomUp(2, 2, Picture{"RG", "BY"});
  PackedDIB topDown(2, -2, Picture{"RG", "BY"});
  for (PackedDIB* dib : {&bottomUp, &topDown}) {
    Canvas canvas(2, 1);
    // Source row 0 is the first row in memory, so the same call takes the bottom of the picture
    // from one DIB and the top from the other.
    StretchDIBits(canvas.dc(), 0, 0, 2, 1, 0, 0, 2, 1, dib->pixels.data(), dib->info.Get(), DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(canvas.Read()[0], dib == &bottomUp ? "BY" : "RG");
  }
}

TEST(StretchDIBitsTest, AnswersTheDestinationHeightAndRefusesBadHeaders) {
  PackedDIB dib(2, 2, Picture{"RG", "BY"});
  Canvas canvas(4, 4);
  // The answer is the absolute value of the height asked for, even though the canvas has only four
  // rows.
  EXPECT_EQ(StretchDIBits(canvas.dc(), 0, 0, 4, -8, 0, 0, 2, 2, dib.pixels.data(), dib.info.Get(), DIB_RGB_COLORS,
                          SRCCOPY),
            8);
  BitmapInfo bad(0, 2, 32);
  EXPECT_EQ(StretchDIBits(canvas.dc(), 0, 0, 4, 4, 0, 0, 2, 2, dib.pixels.data(), bad.Get(), DIB_RGB_COLORS, SRCCOPY),
            0);
  EXPECT_EQ(StretchDIBits(canvas.dc(), 0, 0, 4, 4, 0, 0, 2, 2, nullptr, dib.info.Get(), DIB_RGB_COLORS, SRCCOPY), 0);
  // Rectangles wholly outside, and zero or negative sizes, draw nothing.
  canvas.Fill('.');
  // The RECTs just carry four numbers: right and bottom are used as width and height, not as
  // edges. Each is tried first as the destination of a copy, then as the source of a combination.
  for (const RECT& r : {RECT{-10, 0, 4, 4}, RECT{0, 40, 4, 4}, RECT{0, 0, 0, 4}, RECT{0, 0, -4, 4}}) {
    StretchDIBits(canvas.dc(), r.left, r.top, r.right, r.bottom, 0, 0, 2, 2, dib.pixels.data(), dib.info.Get(),
                  DIB_RGB_COLORS, SRCCOPY);
    StretchDIBits(canvas.dc(), 0, 0, 4, 4, r.left, r.top, r.right, r.bottom, dib.pixels.data(), dib.info.Get(),
                  DIB_RGB_COLORS, SRCAND);
  }
  EXPECT_EQ(canvas.Read(), Picture(4, "...."));
}

// A 2 x 2 source of four colours.
class StretchBltTest : public testing::Test {
 protected:
  StretchBltTest() { source.Write(Picture{"RG", "BY"}); }
  Canvas source{2, 2};
};

// Each row fills a 6 x 4 canvas and stretches the source (or its top row)
// onto it once or twice.
TEST_F(StretchBltTest, CopiesScaleAndCombinationsCombineTheScaledSource) {
  struct Blit {
    // The source rectangle starts at 0, 0 and is two wide in each blit, so only its height varies.
    int x, y, width, height, sourceHeight;
    DWORD rop;
  };
  struct Row {
    const char* name;
    char fill;
    std::vector<Blit> blits;
    Picture expected;
  };
  // Here a combination does scale, unlike in StretchDIBits; starting at x 1 it leaves a black
  // column on each side. In the last row two pixels, red and green, shrink to one red pixel, so
  // one is picked and the colours are not blended.
  const Row rows[] = {
      {"a copy doubled", '.', {{0, 0, 4, 4, 2, SRCCOPY}}, {"RRGG..", "RRGG..", "BBYY..", "BBYY.."}},
      {"a combination of the doubled source", 'K', {{1, 0, 4, 4, 2, SRCPAINT}},
       {"KRRGGK", "KRRGGK", "KBBYYK", "KBBYYK"}},
      {"shrunk to the nearest pixel, and at its own size a plain blit", '.',
       {{0, 0, 1, 1, 1, SRCCOPY}, {4, 2, 2, 2, 2, SRCAND}},
       {"R.....", "......", "....RG", "....BY"}},
  };
  for (const Row& row : rows) {
    Canvas canvas(6, 4);
    canvas.Fill(row.fill);
    // The blits of a row build on each other, and the canvas is read once after the last.
    for (const Blit& b : row.blits) {
      EXPECT_TRUE(StretchBlt(canvas.dc(), b.x, b.y, b.width, b.height, source.dc(), 0, 0, 2, b.sourceHeight, b.rop));
    }
    EXPECT_EQ(canvas.Read(), row.expected) << row.name;
  }
}

// The mask is made from the doubled source: the green pixel becomes a 2 x 2 black block and the
// other three colours become white.
TEST_F(StretchBltTest, AColourSourceIntoOneBitMakesTheMaskAtTheNewSize) {
  SetBkColor(source.dc(), kGreen);
  Canvas mask(4, 4, 1);
  mask.Fill('.');
  EXPECT_TRUE(StretchBlt(mask.dc(), 0, 0, 4, 4, source.dc(), 0, 0, 2, 2, SRCCOPY));
  EXPECT_EQ(mask.Read(), (Picture{
                             "..KK",
                             "..KK",
                             "....",
                             "....",
                         }));
}

TEST_F(StretchBltTest, NegativeOrEmptySizesDrawNothing) {
  Canvas canvas(4, 4);
  canvas.Fill('.');
  // A negative size does not mirror the picture, and it still answers true, so callers cannot tell
  // from the result that nothing was drawn.
  EXPECT_TRUE(StretchBlt(canvas.dc(), 3, 0, -2, 2, source.dc(), 0, 0, 2, 2, SRCCOPY));
  EXPECT_TRUE(StretchBlt(canvas.dc(), 0, 0, 2, 2, source.dc(), 0, 1, 2, -1, SRCAND));
  EXPECT_TRUE(StretchBlt(canvas.dc(), 0, 0, 0, 2, source.dc(), 0, 0, 2, 2, SRCCOPY));
  EXPECT_EQ(canvas.Read(), Picture(4, "...."));
}

TEST(BitBltTest, StaleContextsAnswerFalseToBothBlits) {
  Canvas canvas(2, 2);
  // The handle is real but its context has been deleted, which is a different case from a null
  // handle. Both blits are tried with it as source and as destination.
  const HDC stale = CreateCompatibleDC(nullptr);
  DeleteDC(stale);
  EXPECT_FALSE(BitBlt(canvas.dc(), 0, 0, 2, 2, stale, 0, 0, SRCCOPY));
  EXPECT_FALSE(BitBlt(stale, 0, 0, 2, 2, canvas.dc(), 0, 0, SRCCOPY));
  EXPECT_FALSE(StretchBlt(canvas.dc(), 0, 0, 2, 2, stale, 0, 0, 1, 1, SRCCOPY));
  EXPECT_FALSE(StretchBlt(stale, 0, 0, 2, 2, canvas.dc(), 0, 0, 1, 1, SRCCOPY));
}

}  // namespace
}  // namespace gditest

namespace win32test {
namespace {

using gditest::Canvas;
using gditest::Picture;

class WindowBlitsTest : public WindowsTest {
 protected:
  void SetUp() override {
    WindowsTest::SetUp();
    // The root must be visible before anything is blitted, since drawing on a hidden window has no
    // effect, as the last test shows for a child.
    root_->SetVisible(true);
    wshost::UpdateNow();
  }
};

TEST_F(WindowBlitsTest, AWindowDCIsASnapshotSourceAndACombiningDestination) {
  const HDC window = GetDC(rootHandle());
  Canvas canvas(4, 4);
  canvas.Write(gditest::kSprite);
  ASSERT_TRUE(BitBlt(window, 10, 10, 4, 4, canvas.dc(), 0, 0, SRCCOPY));
  // Wiping the canvas first means the sprite compared below can have come only from the window.
  // The same is done before the second read back.
  canvas.Fill('.');
  ASSERT_TRUE(BitBlt(canvas.dc(), 0, 0, 4, 4, window, 10, 10, SRCCOPY));
  EXPECT_EQ(canvas.Read(), gditest::kSprite);

  // Combining works on the window's own pixels.
  canvas.Fill('K');
  // Black AND any colour is black, so the result is known whatever the window held.
  BitBlt(window, 10, 10, 4, 4, canvas.dc(), 0, 0, SRCAND);
  canvas.Fill('.');
  BitBlt(canvas.dc(), 0, 0, 4, 4, window, 10, 10, SRCCOPY);
  EXPECT_EQ(canvas.Read(), Picture(4, "KKKK"));

  // A sprite half off the window changes nothing outside it.
  canvas.Fill('.');
  EXPECT_TRUE(BitBlt(window, -2, -2, 4, 4, canvas.dc(), 0, 0, SRCPAINT));
  EXPECT_TRUE(BitBlt(window, 398, 298, 4, 4, canvas.dc(), 0, 0, 0x220326));
  ReleaseDC(rootHandle(), window);
}

TEST_F(WindowBlitsTest, TheSnapshotFollowsTheWindowsSize) {
  const HDC window = GetDC(rootHandle());
  Canvas canvas(1, 1);
  ASSERT_TRUE(BitBlt(canvas.dc(), 0, 0, 1, 1, window, 0, 0, SRCCOPY));
  // The pointer is used without a Release, so the test treats it as borrowed from the context.
  CHBitmap* first = CHDeviceContext::FromHandle(window)->GetBitmap(true);
  ASSERT_NE(first, nullptr);
  CGRect frame{};
  root_->GetFrame(frame, true);
  // The bitmap covers the window's whole frame, although the blit above asked for a single pixel.
  EXPECT_EQ(first->GetWidth(), static_cast<uint32_t>(frame.size.width));
  EXPECT_EQ(first->GetHeight(), static_cast<uint32_t>(frame.size.height));

  CHWindow* child = MakeChild(root_, 5, 5, 30, 20);
  const HDC childDC = GetDC(child->GetHWND());
  CHBitmap* second = CHDeviceContext::FromHandle(childDC)->GetBitmap(true);
  ASSERT_NE(second, nullptr);
  // The child's DC has a bitmap of the child's size, not of the root's, so the size goes with the
  // window each DC was taken from.
  EXPECT_EQ(second->GetWidth(), 30u);
  EXPECT_EQ(second->GetHeight(), 20u);
  ReleaseDC(child->GetHWND(), childDC);
  ReleaseDC(rootHandle(), window);
}

TEST_F(WindowBlitsTest, AHiddenWindowDrawsNothingAndKeepsThePenPosition) {
  CHWindow* child = MakeChild(root_, 5, 5, 30, 20);
  const HDC dc = GetDC(child->GetHWND());
  // The DC was taken while the child was still visible, so visibility has to be checked when
  // drawing, not just when the DC is handed out.
  child->SetVisible(false);
  MoveToEx(dc, 1, 1, nullptr);
  Wyndle::LineTo(dc, 10, 10);
  // MoveToEx still sets the position to 1, 1 on the hidden window; a line that was drawn would
  // have moved it on to 10.
  EXPECT_EQ(CHDeviceContext::FromHandle(dc)->GetPenPosition().x, 1);
  ReleaseDC(child->GetHWND(), dc);
}

}  // namespace
}  // namespace win32test
