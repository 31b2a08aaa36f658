// Drawing image-list images into memory DCs, and small fills, which turn
// over and convert only the rows they touch.
#include <gtest/gtest.h>

#include <utility>

#include "WinDrawing.h"
#include "WinGDIObjects.h"
#include "canvas_test_support.h"

namespace gditest {
namespace {

// Draws small pictures into memory canvases, through image lists or as solid fills, and reads the
// result back as rows of letters, one per pixel, to compare with the rows expected. The
// parameterised test varies the image's depth and row order and the destination's depth, while the
// expected picture stays the same. The other tests cover refused draws, an entry without a bitmap,
// fills cut at the canvas edges and a shifted window origin. Pixels outside the drawn area are
// part of each comparison, so stray writes show up too.
struct Depths {
  const char* name;
  WORD imageBits;
  bool imageBottomUp;
  WORD destinationBits;
};

// GoogleTest finds this through the parameter's namespace, so it has to stay beside Depths;
// without it a failure would print the structure's raw bytes.
void PrintTo(const Depths& depths, std::ostream* out) { *out << depths.name; }

class ImageListDrawTest : public testing::TestWithParam<Depths> {};

TEST_P(ImageListDrawTest, CopiesTheWholeImageAtThePoint) {
  Canvas image(3, 2, GetParam().imageBits, GetParam().imageBottomUp);
  image.Write({"RGB", "YKR"});
  Canvas screen(6, 4, GetParam().destinationBits);
  screen.Fill('.');
  // The list's image size matches the 3 by 2 canvas, so the whole bitmap becomes one image, at
  // index 0.
  const HIMAGELIST list = ImageList_Create(3, 2, 0, 1, 1);
  ASSERT_EQ(ImageList_Add(list, static_cast<HBITMAP>(image.bitmap()->GetHandle()), nullptr), 0);

  EXPECT_TRUE(ImageList_Draw(list, 0, screen.dc(), 2, 1, 0));
  EXPECT_EQ(screen.Read(), (Picture{"......", "..RGB.", "..YKR.", "......"}));
  // Cut at the bitmap's edge.
  EXPECT_TRUE(ImageList_Draw(list, 0, screen.dc(), 4, 3, 0));
  // Drawn at column 4 of row 3, only the first two pixels of the top row fit. The earlier copy
  // must survive.
  EXPECT_EQ(screen.Read(), (Picture{"......", "..RGB.", "..YKR.", "....RG"}));
  ImageList_Destroy(list);
}

INSTANTIATE_TEST_SUITE_P(Depths, ImageListDrawTest,
                         testing::Values(Depths{"BottomUp32Into32", 32, true, 32},
                                         Depths{"TopDown32Into32", 32, false, 32},
                                         Depths{"Indexed8Into32", 8, true, 32},
                                         Depths{"BottomUp32Into8", 32, true, 8}),
                         [](const testing::TestParamInfo<Depths>& info) { return std::string(info.param.name); });

TEST(ImageListDraw, RefusesIndicesOutsideTheListAndDrawsNothingWithoutAnImage) {
  Canvas screen(4, 4);
  screen.Fill('.');
  const HIMAGELIST list = ImageList_Create(2, 2, 0, 1, 1);
  // The list is still empty, so even index 0 is out of range.
  EXPECT_FALSE(ImageList_Draw(list, 0, screen.dc(), 0, 0, 0));
  // Adding no bitmap still takes up index 0. Drawing that entry therefore succeeds but leaves the
  // canvas as it was.
  ASSERT_EQ(ImageList_Add(list, nullptr, nullptr), 0);
  EXPECT_TRUE(ImageList_Draw(list, 0, screen.dc(), 0, 0, 0));
  EXPECT_FALSE(ImageList_Draw(list, 1, screen.dc(), 0, 0, 0));
  EXPECT_FALSE(ImageList_Draw(list, -1, screen.dc(), 0, 0, 0));
  EXPECT_FALSE(ImageList_Draw(nullptr, 0, screen.dc(), 0, 0, 0));
  EXPECT_EQ(screen.Read(), Picture(4, "...."));
  ImageList_Destroy(list);
  EXPECT_FALSE(ImageList_Draw(list, 0, screen.dc(), 0, 0, 0));
}

// A fill turns over and converts only the rows it spans; the others keep
// their pixels and their places.
TEST(SmallFill, LeavesEveryRowOutsideTheFillAsItWas) {
  for (const auto& [bitCount, bottomUp] : {std::pair<WORD, bool>{8, true}, {8, false}, {32, true}, {16, true}}) {
    SCOPED_TRACE(testing::Message() << bitCount << (bottomUp ? " bits bottom-up" : " bits top-down"));
    Canvas screen(5, 5, bitCount, bottomUp);
    screen.Write({"RGBYK", "K....", ".....", "....Y", "BBBBB"});
    Owned<CHBrush> green(kGreen);
    // Right and bottom are exclusive: columns 1 to 3 of rows 1 to 3 turn green, while the K at the
    // left of row 1 and the Y at the right of row 3 stay.
    const RECT rect{1, 1, 4, 4};
    Wyndle::FillRect(screen.dc(), &rect, green.handle<HBRUSH>());
    EXPECT_EQ(screen.Read(), (Picture{"RGBYK", "KGGG.", ".GGG.", ".GGGY", "BBBBB"}));
    // Ends above the canvas, so it must paint nothing; the final comparison would show any green
    // it left.
    const RECT outside{-5, -9, 9, -1};
    Wyndle::FillRect(screen.dc(), &outside, green.handle<HBRUSH>());
    // Reaches past the left, right and bottom edges; clipped, it is exactly row 4.
    const RECT below{-5, 4, 9, 40};
    Owned<CHBrush> red(kRed);
    Wyndle::FillRect(screen.dc(), &below, red.handle<HBRUSH>());
    EXPECT_EQ(screen.Read(), (Picture{"RGBYK", "KGGG.", ".GGG.", ".GGGY", "RRRRR"}));
  }
}

TEST(SmallFill, MovesWithTheWindowOrigin) {
  Canvas screen(4, 4, 8);
  screen.Fill('.');
  // Logical row 2 now falls on device row 0, so the rectangle from 2 to 4 paints the top two rows.
  // With the origin ignored it would paint the bottom two.
  ASSERT_TRUE(SetWindowOrgEx(screen.dc(), 0, 2, nullptr));
  Owned<CHBrush> blue(kBlue);
  const RECT rect{0, 2, 2, 4};
  Wyndle::FillRect(screen.dc(), &rect, blue.handle<HBRUSH>());
  EXPECT_EQ(screen.Read(), (Picture{"BB..", "BB..", "....", "...."}));
}

}  // namespace
}  // namespace gditest
